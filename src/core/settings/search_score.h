// The search box's similarity of two names: the Ratcliff/Obershelp pattern-matching
// score as a whole percentage.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// (2 x matched x 1000 div (length of a + length of b) + 5) div 10, where `matched` counts
// the characters of the longest common substring and, recursively, of the longest common
// substrings of the unmatched parts to its left and to its right. A string that is empty
// or longer than 255 characters scores 0.
int similarityScore(std::string_view a, std::string_view b);

// The entry a search text finds: an entry equal to the text (a-z taken as capitals, and
// trailing blanks on either side ignored) wins outright, so a full name always finds its
// share; otherwise, a-z taken as capitals on both sides, the highest score wins, among
// equal scores the entry nearest the end. -1 when no entry scores above 0.
int searchEntries(std::string_view text, const std::vector<std::string>& entries);

}  // namespace tarnwick
