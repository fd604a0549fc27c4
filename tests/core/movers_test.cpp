/*
 * Tests the movers analysis. periodStart turns a to-date and a MoversPeriod into a from-date.
 * moversLists maps both dates onto day columns of a PriceStore and splits the shares priced on
 * both columns into risers and fallers by whole-percent change. moverText formats one entry.
 * Stores come from weekdayStore, whose columns are consecutive weekdays, so columnOf can turn a
 * calendar date back into its column. The lists are checked by slot, by change or by their
 * formatted text.
 */
#include "core/analysis/movers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/store/price_text.h"

namespace tarnwick {
namespace {

namespace chr = std::chrono;

constexpr CalendarDate LastFriday{2024, 6, 7};

// Moves a date by whole calendar days through sys_days, so month, year and leap-day boundaries
// come from chrono.
CalendarDate shifted(const CalendarDate& date, int days) {
  const chr::year_month_day ymd{chr::year{date.year}, chr::month{unsigned(date.month)}, chr::day{unsigned(date.day)}};
  const chr::year_month_day moved{chr::sys_days{ymd} + chr::days{days}};
  return {int(moved.year()), int(unsigned(moved.month())), int(unsigned(moved.day()))};
}

// A store whose day columns are the weekdays up to Friday 7 June 2024, with one slot
// per name and no prices.
PriceStore weekdayStore(const std::vector<std::string>& names) {
  PriceStore store;
  chr::sys_days day{chr::year{LastFriday.year} / LastFriday.month / LastFriday.day};
  for (int column = DayCount - 1; column >= 0; --column) {
    while (chr::weekday{day}.iso_encoding() > 5) day -= chr::days{1};
    const chr::year_month_day ymd{day};
    store.DayDates[column] = makeMarketDate({int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))});
    day -= chr::days{1};
  }
  for (const std::string& name : names) store.addShare(name);
  return store;
}

// Searches linearly for the column with that date. A date without a column fails the test and
// returns 0 so the caller can carry on.
int columnOf(const PriceStore& store, const CalendarDate& date) {
  for (int column = 0; column < DayCount; ++column)
    if (store.DayDates[column] == makeMarketDate(date)) return column;
  ADD_FAILURE() << "no column for " << date.day << "/" << date.month << "/" << date.year;
  return 0;
}

constexpr SharePrice quarters(int whole, int quarter) { return SharePrice(whole | quarter << 14); }

std::vector<std::string> shownTexts(const PriceStore& store, const std::vector<Mover>& movers) {
  std::vector<std::string> texts;
  for (const Mover& mover : movers) texts.push_back(moverText(store, mover));
  return texts;
}

TEST(PeriodStart, StepsBackFromTheToDate) {
  const CalendarDate unrelated{2001, 2, 3};
  struct Case {
    const char* label;
    CalendarDate to;
    MoversPeriod period;
    CalendarDate expected;
  };
  // Month steps keep the day but clamp it to the end of a shorter month. 31 May gives 30 April,
  // and 31 March gives 29 February in 2024 but 28 in 2023. A year back from 29 February 2024 lands
  // on 28 February. AsAbove returns the given from-date untouched.
  const Case cases[] = {
      {"as above keeps the from-date", {2024, 6, 9}, MoversPeriod::AsAbove, unrelated},
      {"day from a Sunday", {2024, 6, 9}, MoversPeriod::Day, {2024, 6, 8}},
      {"day across a year end", {2024, 1, 1}, MoversPeriod::Day, {2023, 12, 31}},
      {"week across a month end", {2024, 3, 5}, MoversPeriod::Week, {2024, 2, 27}},
      {"month into a shorter month", {2024, 5, 31}, MoversPeriod::Month, {2024, 4, 30}},
      {"month into February of a leap year", {2024, 3, 31}, MoversPeriod::Month, {2024, 2, 29}},
      {"month into February of a common year", {2023, 3, 31}, MoversPeriod::Month, {2023, 2, 28}},
      {"month keeps the day", {2024, 3, 15}, MoversPeriod::Month, {2024, 2, 15}},
      {"quarter across a year end", {2024, 2, 15}, MoversPeriod::Quarter, {2023, 11, 15}},
      {"quarter into a shorter month", {2023, 5, 31}, MoversPeriod::Quarter, {2023, 2, 28}},
      {"year from a leap day", {2024, 2, 29}, MoversPeriod::Year, {2023, 2, 28}},
      {"two years", {2024, 1, 31}, MoversPeriod::TwoYears, {2022, 1, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(periodStart(c.to, c.period, unrelated), c.expected);
  }
}

// Each case prices the one share only on the two columns the dates must pick, so any
// other choice meets a missing price and leaves the lists empty.
TEST(MoversLists, PicksTheEndAndStartColumnsByDate) {
  PriceStore base = weekdayStore({"ONE"});
  const CalendarDate oldest = marketDateParts(base.DayDates[0]);
  const CalendarDate secondOldest = marketDateParts(base.DayDates[1]);
  const CalendarDate sunday{2024, 6, 9};
  struct Case {
    const char* label;
    CalendarDate from, to;
    int start, end;
  };
  // The end column is the latest on or before the to-date. The start is the latest on or before
  // the from-date, unless that is not before the end, in which case the column just before the end
  // is used. Sunday with Day gives a from-date of Saturday 8 June, whose latest column is Friday,
  // the end itself, so Thursday starts.
  const Case cases[] = {
      {"Sunday with Day: Thursday to Friday", periodStart(sunday, MoversPeriod::Day, {}), sunday,
       columnOf(base, {2024, 6, 6}), columnOf(base, {2024, 6, 7})},
      {"week", {2024, 5, 31}, {2024, 6, 7}, columnOf(base, {2024, 5, 31}), DayCount - 1},
      {"from equal to to: the day before",
       {2024, 6, 5},
       {2024, 6, 5},
       columnOf(base, {2024, 6, 4}),
       columnOf(base, {2024, 6, 5})},
      {"from after to: the day before",
       {2024, 6, 7},
       {2024, 6, 5},
       columnOf(base, {2024, 6, 4}),
       columnOf(base, {2024, 6, 5})},
      {"to after the latest day", {2024, 6, 10}, {2024, 7, 1}, DayCount - 2, DayCount - 1},
      {"from before the oldest day", shifted(oldest, -30), {2024, 6, 7}, 0, DayCount - 1},
      {"from on the oldest day", oldest, {2024, 6, 7}, 0, DayCount - 1},
      {"to on the second-oldest day", shifted(oldest, -1), secondOldest, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case prices a fresh copy of base, so prices left by an earlier case cannot satisfy a
    // later one.
    PriceStore store = base;
    store.row(0)[c.start] = 100;
    store.row(0)[c.end] = 150;
    const MoversLists lists =
        moversLists(store, makeMarketDate(c.from), makeMarketDate(c.to), Scope::AllShares, {false});
    ASSERT_EQ(lists.risers.size(), 1u);
    // Going from 100 to 150 is a 50% rise.
    EXPECT_EQ(lists.risers[0].change, 50);
    EXPECT_TRUE(lists.fallers.empty());
  }
}

// When the end column is 0 there is no earlier column to start from, and a to-date before the
// oldest column has no end column at all. Both give empty lists although every column is priced.
TEST(MoversLists, ToDateBeforeTheSecondOldestDayGivesEmptyLists) {
  PriceStore store = weekdayStore({"UP", "DOWN"});
  for (int day = 0; day < DayCount; ++day) {
    store.row(0)[day] = SharePrice(100 + day);
    store.row(1)[day] = SharePrice(1000 - day);
  }
  const MarketDate oldest = store.DayDates[0];
  const MarketDate dayBefore = makeMarketDate(shifted(marketDateParts(oldest), -1));
  for (MarketDate to : {oldest, dayBefore}) {
    SCOPED_TRACE(to);
    const MoversLists lists = moversLists(store, dayBefore, to, Scope::AllShares, {false, false});
    EXPECT_TRUE(lists.risers.empty());
    EXPECT_TRUE(lists.fallers.empty());
  }
}

TEST(MoversLists, RoundsTheWholeQuotientHalfToEven) {
  struct Case {
    const char* label;
    SharePrice from, to;
    int change;  // 0: in neither list
  };
  // The change is to × 100 / from, rounded half to even, minus 100. For example, 201 over 200 is
  // 100.5, which rounds to 100, giving 0, and 203 over 200 is 101.5, which rounds to 102, giving
  // 2. A change of 0 or a missing price of 0 puts the share in neither list.
  const Case cases[] = {
      {"100.5 rounds down to even", 200, 201, 0},
      {"101.5 rounds up to even", 200, 203, 2},
      {"99.5 rounds up to even", 200, 199, 0},
      {"98.5 rounds down to even", 200, 197, -2},
      {"117.5 exactly, which a float quotient misses", 40, 47, 18},
      {"a third", 3, 1, -67},
      {"quarter pennies", quarters(1, 2), quarters(2, 1), 50},
      {"down to a quarter penny", 100, quarters(0, 1), -100},
      {"no price at the start", 0, 100, 0},
      {"no price at the end", 100, 0, 0},
      {"a rise beyond four digits", quarters(0, 1), quarters(16383, 3), 6553400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PriceStore store = weekdayStore({"ONE"});
    store.row(0)[DayCount - 2] = c.from;
    store.row(0)[DayCount - 1] = c.to;
    const MoversLists lists =
        moversLists(store, store.DayDates[DayCount - 2], store.DayDates[DayCount - 1], Scope::AllShares, {false});
    // A negative expectation is looked for among the fallers and any other among the risers, and
    // the opposite list must stay empty.
    const std::vector<Mover>& hit = c.change > 0 ? lists.risers : lists.fallers;
    const std::vector<Mover>& other = c.change > 0 ? lists.fallers : lists.risers;
    EXPECT_TRUE(other.empty());
    if (c.change == 0) {
      EXPECT_TRUE(hit.empty());
    } else {
      ASSERT_EQ(hit.size(), 1u);
      EXPECT_EQ(hit[0].change, c.change);
    }
  }
}

TEST(MoversLists, OrdersLargestChangeFirstThenNamesDescending) {
  struct Share {
    const char* name;
    int change;
  };
  const Share shares[] = {
      {"OLDCO", 10},  // slot 0, delisted but priced on both days
      {"alpha", 10}, {"Beta", 10},   {"BIG", 10},     {"gamma", 10}, {"abc", 3},      {"ABC", 3},
      {"zed", 1},    {"four", 1200}, {"five", 12345}, {"fall", -10}, {"plunge", -90}, {"dip", -10},
  };
  std::vector<std::string> names;
  for (const Share& share : shares) names.push_back(share.name);
  PriceStore store = weekdayStore(names);
  store.DelistedCount = 1;
  for (int slot = 0; slot < store.ShareCount(); ++slot) {
    store.row(slot)[DayCount - 2] = 100;
    store.row(slot)[DayCount - 1] = SharePrice(100 + shares[slot].change);
  }
  const MoversLists lists = moversLists(store, store.DayDates[DayCount - 2], store.DayDates[DayCount - 1],
                                        Scope::AllShares, std::vector<bool>(names.size(), false));

  // Ties in change fall in descending name order with case ignored, as these cases pin it: OLDCO,
  // gamma, BIG, Beta, alpha. abc comes before ABC, and the delisted OLDCO still appears. Each text
  // pads the name to ten characters and shows the change without a sign.
  EXPECT_EQ(shownTexts(store, lists.risers), (std::vector<std::string>{
                                                 "five      12345%",
                                                 "four      1200%",
                                                 "OLDCO     10%",
                                                 "gamma     10%",
                                                 "BIG       10%",
                                                 "Beta      10%",
                                                 "alpha     10%",
                                                 "abc       3%",
                                                 "ABC       3%",
                                                 "zed       1%",
                                             }));
  EXPECT_EQ(shownTexts(store, lists.fallers), (std::vector<std::string>{
                                                  "plunge    90%",
                                                  "fall      10%",
                                                  "dip       10%",
                                              }));
  // The text drops the sign, so the largest faller's change is checked here as −90.
  ASSERT_EQ(lists.fallers.size(), 3u);
  EXPECT_EQ(lists.fallers[0].change, -90);
}

TEST(MoversLists, KeepsOnlyTheSharesInScope) {
  PriceStore store = weekdayStore({"PENNY", "SOLID"});
  for (int slot = 0; slot < 2; ++slot) {
    store.row(slot)[DayCount - 2] = 20;
    store.row(slot)[DayCount - 1] = 30;
  }
  const std::vector<bool> pennies{true, false};
  struct Case {
    Scope scope;
    std::vector<int> slots;
  };
  // Both shares rise 50%, so under AllShares the tie puts SOLID ahead of PENNY by descending name.
  const Case cases[] = {{Scope::AllShares, {1, 0}}, {Scope::NoPennies, {1}}, {Scope::OnlyPennies, {0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.scope));
    const MoversLists lists =
        moversLists(store, store.DayDates[DayCount - 2], store.DayDates[DayCount - 1], c.scope, pennies);
    std::vector<int> slots;
    for (const Mover& mover : lists.risers) slots.push_back(mover.slot);
    EXPECT_EQ(slots, c.slots);
  }
}

}  // namespace
}  // namespace tarnwick
