/*
 * Checks highLowLists. For each share in the chosen scope it compares the latest price with the
 * highest and lowest priced days in a window of recent months, and lists the share's slot in
 * nearHigh or nearLow when the price is within the given percent. whereListed reduces each result
 * to one of three outcomes and fails the test if the one share shows up more than once.
 */
#include "core/analysis/highs_lows.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tarnwick {
namespace {

enum class Listed { Nowhere, High, Low };

Listed whereListed(const HighLowLists& lists) {
  // With only one share, both lists together can hold at most one entry.
  EXPECT_LE(lists.nearHigh.size() + lists.nearLow.size(), 1u);
  if (!lists.nearHigh.empty()) return Listed::High;
  if (!lists.nearLow.empty()) return Listed::Low;
  return Listed::Nowhere;
}

TEST(MonthsWindowStart, ConvertsMonthsToDayColumns) {
  EXPECT_EQ(monthsWindowStart(24), 0);
  // 12 months start at column 250, half of the 500 columns; 1 month covers the last 20.
  EXPECT_EQ(monthsWindowStart(12), 250);
  EXPECT_EQ(monthsWindowStart(1), DayCount - 20);
}

// One share priced only on the given columns.
TEST(HighLowLists, ListsByTheDistanceOfTheLatestPriceFromTheWindowExtremes) {
  struct Case {
    const char* label;
    int percent, months;
    std::vector<std::pair<int, SharePrice>> prices;
    Listed expected;
  };
  const int latest = DayCount - 1;
  // A single priced day is both the high and the low, and Lows wins. A share near both goes to the
  // nearer one. Columns without a price are ignored, so the earlier 120 is the high and the latest
  // 100 is the low.
  const Case cases[] = {
      {"one priced day goes to Lows even at 0%", 0, 24, {{latest, 50}}, Listed::Low},
      {"0%: at the high", 0, 24, {{100, 50}, {latest, 100}}, Listed::High},
      {"0%: at the low", 0, 24, {{100, 150}, {latest, 100}}, Listed::Low},
      {"0%: just below the high", 0, 24, {{100, 50}, {200, 100}, {latest, 99}}, Listed::Nowhere},
      {"0%: a quarter penny below the high",
       0,
       24,
       {{100, 50}, {200, 100 | 3 << 14}, {latest, 100 | 2 << 14}},
       Listed::Nowhere},
      {"10%: 8% below the high", 10, 24, {{100, 100}, {200, 50}, {latest, 92}}, Listed::High},
      {"10%: 8% above the low", 10, 24, {{100, 100}, {200, 50}, {latest, 54}}, Listed::Low},
      {"10%: far from both", 10, 24, {{100, 100}, {200, 50}, {latest, 75}}, Listed::Nowhere},
      {"8%: exactly 8% below the high counts", 8, 24, {{100, 100}, {200, 50}, {latest, 92}}, Listed::High},
      {"close to both, nearer the low", 50, 24, {{100, 100}, {200, 60}, {latest, 70}}, Listed::Low},
      {"close to both, nearer the high", 50, 24, {{100, 100}, {200, 60}, {latest, 90}}, Listed::High},
      {"24 months reach column 0", 10, 24, {{0, 50}, {latest, 100}}, Listed::High},
      {"1 month reaches the 20th latest column", 10, 1, {{latest - 19, 50}, {latest, 100}}, Listed::High},
      {"1 month stops before the 21st latest column", 0, 1, {{latest - 20, 50}, {latest, 100}}, Listed::Low},
      {"days without a price are not a low", 0, 24, {{300, 120}, {latest, 100}}, Listed::Low},
      {"no latest price", 99, 24, {{100, 100}, {latest - 1, 100}}, Listed::Nowhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PriceStore store;
    store.addShare("ONE");
    for (const auto& [day, price] : c.prices) store.row(0)[day] = price;
    EXPECT_EQ(whereListed(highLowLists(store, c.percent, c.months, Scope::AllShares, {false})), c.expected);
  }
}

TEST(HighLowLists, WalksTheSlotsInScopeFromTheLast) {
  PriceStore store;
  for (const char* name : {"A", "B", "C", "D"}) store.row(store.addShare(name))[DayCount - 1] = 10;
  store.row(3)[DayCount - 1] = 0;  // no latest price: never listed
  const std::vector<bool> pennies{false, true, false, false};
  struct Case {
    Scope scope;
    std::vector<int> slots;
  };
  // Slots come out from the last to the first; slot 3 has no latest price, and slot 1 is the only
  // one flagged in pennies.
  const Case cases[] = {{Scope::AllShares, {2, 1, 0}}, {Scope::NoPennies, {2, 0}}, {Scope::OnlyPennies, {1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.scope));
    const HighLowLists lists = highLowLists(store, 5, 24, c.scope, pennies);
    EXPECT_EQ(lists.nearLow, c.slots);
    EXPECT_TRUE(lists.nearHigh.empty());
  }
}

}  // namespace
}  // namespace tarnwick
