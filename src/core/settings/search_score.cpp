#include "core/settings/search_score.h"

namespace tarnwick {

namespace {

// Characters matched by the longest common substring of a and b and, recursively, by
// those of the unmatched parts to its left and to its right. Of several longest common
// substrings the first found wins, scanning start positions in a, then in b, from the left.
int matchedCharacters(std::string_view a, std::string_view b) {
  std::size_t bestLength = 0, bestA = 0, bestB = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) {
      std::size_t length = 0;
      while (i + length < a.size() && j + length < b.size() && a[i + length] == b[j + length]) ++length;
      if (length > bestLength) {
        bestLength = length;
        bestA = i;
        bestB = j;
      }
    }
  }
  if (bestLength == 0) return 0;
  return int(bestLength) + matchedCharacters(a.substr(0, bestA), b.substr(0, bestB)) +
         matchedCharacters(a.substr(bestA + bestLength), b.substr(bestB + bestLength));
}

std::string capitals(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return result;
}

std::string_view withoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

int similarityScore(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty() || a.size() > 255 || b.size() > 255) return 0;
  const int matched = matchedCharacters(a, b);
  return (2 * matched * 1000 / int(a.size() + b.size()) + 5) / 10;
}

int searchEntries(std::string_view text, const std::vector<std::string>& entries) {
  const std::string query = capitals(text);
  const std::string_view name = withoutTrailingBlanks(query);
  if (!name.empty())
    for (std::size_t row = 0; row < entries.size(); ++row)
      if (withoutTrailingBlanks(capitals(entries[row])) == name) return int(row);
  int best = -1, bestScore = 0;
  for (int row = int(entries.size()) - 1; row >= 0; --row) {
    const int score = similarityScore(query, capitals(entries[std::size_t(row)]));
    if (score > bestScore) {
      bestScore = score;
      best = row;
    }
  }
  return best;
}

}  // namespace tarnwick
