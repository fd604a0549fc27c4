#include <gtest/gtest.h>

#include <cstdlib>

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
  EXPECT_EQ(l.pageControlWidth, 340);  // 249 and three fifths of the 153 pixels past the design width
  EXPECT_EQ(l.graphLeft, 467);
  EXPECT_EQ(l.graphWidth, 517);
  EXPECT_EQ(l.monthsLeft, 609);
  EXPECT_EQ(l.legendTop, 645);
  EXPECT_EQ(l.avg1Left, 767);
  EXPECT_EQ(l.delistedHeight, 241);
  EXPECT_EQ(l.graphHeight, 484);
  EXPECT_EQ(l.recentTop, 298);
  EXPECT_EQ(l.recentDaysTop, 318);
  EXPECT_EQ(l.portfolioButtonsTop, 514);
  EXPECT_EQ(l.parallelTop, 525);
}

// Up to the design width only the graph follows the width; past it the sheets take three
// fifths of the extra width up to their limit, and the graph the rest. At every width the
// Shares list keeps its gaps to the sheets and the graph, the graph its right margin, and
// every sheet's controls stay inside the page.
TEST(FormLayout, SharesTheWidthBetweenTheSheetsAndTheGraph) {
  const struct {
    const char* label;
    int width, pageControlWidth, graphWidth;
  } cases[] = {
      {"the minimum width: the design's sheets, a narrower graph", 726, 249, 334},
      {"the design width", DesignOuterWidth, 249, 455},
      {"five pixels wider: the sheets take three", DesignOuterWidth + 5, 252, 457},
      {"1024 wide", 1024, 355, 526},
      {"1280 wide: the sheets one short of their limit", 1280, 508, 629},
      {"wider still: the sheets at their limit, the graph takes the rest", 1920, 509, 1268},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const FormLayout l = formLayout(c.width, 700);
    EXPECT_EQ(l.pageControlWidth, c.pageControlWidth);
    EXPECT_EQ(l.graphWidth, c.graphWidth);
    const int page = l.pageControlWidth - 8;  // the page control's frame and insets
    const int grown = l.pageControlWidth - 249;
    EXPECT_EQ(l.sharesLeft - (8 + l.pageControlWidth), 15);
    EXPECT_EQ(l.graphLeft - (l.sharesLeft + 89), 15);
    EXPECT_EQ(l.graphLeft + l.graphWidth, c.width - 16);
    EXPECT_EQ(l.monthsLeft + 116, l.graphLeft + l.graphWidth / 2);
    EXPECT_EQ(l.pairRightLeft - (8 + l.pairListWidth), 7);  // the design's gap between the two lists
    EXPECT_LE(l.pairRightLeft + l.pairListWidth, page - 8);
    EXPECT_LE(l.delistedButtonsLeft + 73, page);
    EXPECT_EQ(l.portfolioWidth, 225 + grown);
    // Remove and Add centred under the table, within half a pixel.
    EXPECT_LE(std::abs(l.removeLeft + l.addLeft + 75 - (2 * 8 + l.portfolioWidth)), 1);
  }
}

}  // namespace
}  // namespace tarnwick
