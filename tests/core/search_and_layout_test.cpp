#include <gtest/gtest.h>

#include "core/settings/form_layout.h"
#include "core/settings/search_score.h"

namespace tarnwick {
namespace {

TEST(SimilarityScore, FollowsThePatternMatchingRule) {
  // 2 x 2 x 1000 div (2 + 9) = 363, plus 5, div 10.
  EXPECT_EQ(similarityScore("BP", "BP       "), 36);
  EXPECT_EQ(similarityScore("BP", "ALLSHAREAVG"), 0);
  EXPECT_EQ(similarityScore("BARC", "BARC"), 100);
  EXPECT_EQ(similarityScore("", "BP"), 0);
  EXPECT_EQ(similarityScore(std::string(256, 'A'), "A"), 0);
  // ABC matches, then DEF to its right: 6 of 14 characters.
  EXPECT_EQ(similarityScore("ABCXDEF", "ABCYDEF"), (2 * 6 * 1000 / 14 + 5) / 10);
  // The first longest substring found leads: "AB" at the start of both, not the later "AB".
  EXPECT_EQ(similarityScore("ABXAB", "AB"), (2 * 2 * 1000 / 7 + 5) / 10);
  // Matches to the left of the longest substring count too: "A" then "XYZ".
  EXPECT_EQ(similarityScore("AQXYZ", "AXYZ"), (2 * 4 * 1000 / 9 + 5) / 10);
}

TEST(SearchEntries, TakesCapitalsAndPrefersTheLaterOfEqualScores) {
  const std::vector<std::string> entries = {"AllShareAvg", "BARC     ", "BP       ", "XYZ      "};
  EXPECT_EQ(searchEntries("bp", entries), 2);
  EXPECT_EQ(searchEntries("Barc", entries), 1);
  // BP and BPX both score 20 against "b" (1 of 10 characters): the later entry wins.
  EXPECT_EQ(searchEntries("b", {"BP       ", "BPX      ", "C        "}), 1);
  EXPECT_EQ(searchEntries("qqq", entries), -1);
  EXPECT_EQ(searchEntries("", entries), -1);
}

// A full name finds its share even where another entry scores as high or higher, as the
// padded entries of these scored against the plain text.
TEST(SearchEntries, AnEntryEqualToTheTextWins) {
  const struct {
    const char* text;
    std::vector<std::string> entries;
    int found;
  } cases[] = {
      {"BRACK", {"BRACK    ", "PLIBREACK"}, 0},
      {"kesh", {"KESH     ", "OKESH    "}, 0},
      {"TOCK ", {"TOCK     ", "TOUCK5   "}, 0},
      {"bp", {"BP       ", "BPX      ", "C        "}, 0},
      {"AllShareAvg", {"AllShareAvg", "ALLSHARE "}, 0},
      {"BRAC", {"BRACK    ", "XYZ      "}, 0},  // no entry equal: the scores decide
  };
  for (const auto& c : cases) EXPECT_EQ(searchEntries(c.text, c.entries), c.found) << c.text;
}

TEST(FormLayout, FollowsTheWindowSize) {
  const FormLayout l = formLayout(1000, 700);
  EXPECT_EQ(l.pageControlHeight, 589);
  EXPECT_EQ(l.graphWidth, 608);
  EXPECT_EQ(l.monthsLeft, 564);
  EXPECT_EQ(l.legendTop, 645);
  EXPECT_EQ(l.avg1Left, 722);
  EXPECT_EQ(l.delistedHeight, 241);
  EXPECT_EQ(l.graphHeight, 484);
  EXPECT_EQ(l.recentTop, 298);
  EXPECT_EQ(l.recentDaysTop, 318);
  EXPECT_EQ(l.portfolioButtonsTop, 514);
  EXPECT_EQ(l.parallelTop, 525);
}

}  // namespace
}  // namespace tarnwick
