// A store built from a history shorter than the store's day columns: the earliest columns
// hold no date and no prices. Nothing may read them as market days.

#include <gtest/gtest.h>

#include "core/analysis/market_lists.h"
#include "core/analysis/movers.h"
#include "core/graph/graph_model.h"
#include "core/store/price_text.h"
#include "support/store_fixture.h"

namespace tarnwick {
namespace {

constexpr int Days = ShortHistoryDays;  // market days of history
constexpr int First = DayCount - Days;

TEST(ShortHistory, TheFirstMarketDayIsTheFirstDatedColumn) {
  EXPECT_EQ(firstMarketDay(shortHistory()), First);
  EXPECT_EQ(firstMarketDay(PriceStore{}), DayCount);
  PriceStore full = shortHistory();
  full.DayDates[0] = 1;
  EXPECT_EQ(firstMarketDay(full), 0);
}

TEST(ShortHistory, TheGraphSpreadsTheDatedDaysOverItsWidth) {
  const PriceStore store = shortHistory();
  const std::vector<bool> pennies(2, false);
  const auto average = allShareAverage(store, Scope::AllShares, pennies);
  for (const bool marketAverage : {true, false}) {
    SCOPED_TRACE(marketAverage ? "market average" : "share");
    GraphRequest request;
    request.marketAverage = marketAverage;
    request.periods = periodsOf(2, 4);
    const GraphModel model = calculateGraph(store, average, request);
    EXPECT_EQ(model.GraphSpan, Days);
    EXPECT_EQ(model.rangeStart(), First);
    EXPECT_GE(model.series.FirstDataDay, First);
    // The 4-day average of the last day takes in only priced days: (16+17+18+19)/4 over 100p
    // for the share, and half the sum of both shares for the market average.
    const float expected = marketAverage ? (50.0f + 117.5f) / 2.0f : 117.5f;
    EXPECT_FLOAT_EQ(model.value(2, DayCount - 1), expected);
    EXPECT_GE(model.GraphMin, marketAverage ? 74.0f : 99.0f);  // no day of 0 pulls the range down

    const GraphScale scale(model, 400, 200);
    for (const MonthRun& run : monthRuns(store, model, scale, 24, [](const std::string& s) { return int(s.size()); }))
      EXPECT_NE(run.label, "") << "a month run without a month: a column without a date was drawn";
    const auto tip = graphTip(store, model, 400, 200, GraphLeftMargin, 100);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->day, First);
    EXPECT_EQ(tip->text.substr(0, 11), "16-Nov-2026");
  }
}

TEST(ShortHistory, ThePriceRowLeavesUndatedColumnsBlank) {
  const PriceStore store = shortHistory();
  EXPECT_EQ(priceRowDate(store, First - 1), "");
  EXPECT_EQ(priceRowValue(store, std::vector<float>(DayCount, 0.0f), true, 0, First - 1), "");
  EXPECT_EQ(priceRowValue(store, {}, false, 0, First - 1), "");
  EXPECT_EQ(priceRowDate(store, First), "16/11/26");
  EXPECT_EQ(priceRowValue(store, {}, false, 0, First), "100");
}

TEST(ShortHistory, MoversFromBeforeTheHistoryStartOnItsFirstDay) {
  const PriceStore store = shortHistory();
  const std::vector<bool> pennies(2, false);
  const MarketDate latest = store.DayDates[DayCount - 1];
  const MoversLists sinceLongAgo = moversLists(store, makeMarketDate({2020, 1, 1}), latest, Scope::AllShares, pennies);
  ASSERT_EQ(sinceLongAgo.risers.size(), 1u);
  EXPECT_EQ(sinceLongAgo.risers[0].slot, 0);
  EXPECT_EQ(sinceLongAgo.risers[0].change, 19);  // 100p on the first day to 119p
  const MoversLists beforeAnyDay =
      moversLists(store, makeMarketDate({2020, 1, 1}), makeMarketDate({2021, 1, 1}), Scope::AllShares, pennies);
  EXPECT_TRUE(beforeAnyDay.risers.empty() && beforeAnyDay.fallers.empty());
}

}  // namespace
}  // namespace tarnwick
