#include "core/analysis/averages.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnwick {
namespace {

// The stored form of a price given in pence (a whole number of quarters).
SharePrice stored(double pence) {
  const int quarters = int(pence * 4);
  return SharePrice((quarters % 4) << 14 | quarters / 4);
}

// A store of one share whose row is `prices` (pence, day column 0 first, DayCount values).
PriceStore oneShare(const std::vector<double>& prices) {
  PriceStore store;
  const int slot = store.addShare("ONE");
  for (int day = 0; day < DayCount; ++day) store.row(slot)[day] = stored(prices[std::size_t(day)]);
  return store;
}

TEST(Periods, TheSmallerPeriodIsTheLowerOneWhicheverEditHoldsIt) {
  struct Case {
    int average1, average2, lower, higher;
  };
  for (const Case c : {Case{87, 28, 28, 87}, Case{28, 87, 28, 87}, Case{50, 50, 50, 50}}) {
    SCOPED_TRACE(testing::Message() << c.average1 << "," << c.average2);
    const AveragePeriods periods = periodsOf(c.average1, c.average2);
    EXPECT_EQ(periods.lower, c.lower);
    EXPECT_EQ(periods.higher, c.higher);
  }
}

TEST(SmoothingFactor, IsTwoOverPeriodPlusOne) {
  EXPECT_EQ(smoothingFactor(1), 1.0f);  // a period of 1 follows the price exactly
  EXPECT_EQ(smoothingFactor(3), 0.5f);
  EXPECT_EQ(smoothingFactor(28), float(2.0 / 29.0));
}

TEST(LatestSimpleAverage, SumsTheLatestDaysBackwardsIntoAFloat) {
  struct Case {
    const char* label;
    std::vector<double> prices;
    int n;
    float expected;
  };
  std::vector<double> order(DayCount, 16000);
  // Latest 290 days at 16383 take the sum past 2^22, where a float holds halves only;
  // each of the 10 older quarter pennies then rounds away (ties to even). Summed
  // oldest first they would add up to 2.5 before the large prices came in.
  for (int day = DayCount - 290; day < DayCount; ++day) order[std::size_t(day)] = 16383;
  for (int day = DayCount - 300; day < DayCount - 290; ++day) order[std::size_t(day)] = 0.25;
  std::vector<double> gap(DayCount, 999);
  const double latest[] = {10, 0, 20, 30};  // a day without a price counts as 0
  for (int i = 0; i < 4; ++i) gap[std::size_t(DayCount - 4 + i)] = latest[i];

  const Case cases[] = {
      {"quarter pennies lost when summed latest first", order, 300, float(4751070.0 / 300)},
      {"window of n days, empty day counts as 0", gap, 4, 15.0f},
      {"n = 1 is the latest price", gap, 1, 30.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(latestSimpleAverage(oneShare(c.prices), 0, c.n), c.expected);
  }
  ASSERT_NE(float(4751070.0 / 300), float(4751072.5 / 300)) << "the fixture must tell the orders apart";
}

TEST(LatestExponentialAverages, SeedsFromTheFirstPricedDayThenFollowsTheRecursion) {
  // Unpriced until five days before the end. Period 2 (k = 2/3): seed 15, then 25, 35,
  // 45. Period 3 (k = 1/2): seed 20, then 30, 40.
  std::vector<double> prices(DayCount, 0);
  const double latest[] = {10, 20, 30, 40, 50};
  for (int i = 0; i < 5; ++i) prices[std::size_t(DayCount - 5 + i)] = latest[i];
  float lower = -1, higher = -1;
  ASSERT_TRUE(latestExponentialAverages(oneShare(prices), 0, {2, 3}, lower, higher));
  EXPECT_EQ(lower, 45.0f);
  EXPECT_EQ(higher, 40.0f);
}

TEST(LatestExponentialAverages, NeedsTheHigherPeriodOfHistoryBeforeTheLatestDay) {
  struct Case {
    const char* label;
    int firstPriced;  // DayCount for a share never priced
    bool ok;
    float value;
  };
  const Case cases[] = {
      {"first price HP + 1 days before the end", DayCount - 4, true, 100},
      {"first price HP days before the end", DayCount - 3, false, 0},
      {"priced from day column 0", 0, true, 100},
      {"never priced", DayCount, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<double> prices(DayCount, 0);
    for (int day = c.firstPriced; day < DayCount; ++day) prices[std::size_t(day)] = 100;
    float lower = -1, higher = -1;
    EXPECT_EQ(latestExponentialAverages(oneShare(prices), 0, {2, 3}, lower, higher), c.ok);
    // A seed that took in the unpriced days before the first price would fall short of 100.
    EXPECT_EQ(lower, c.value);
    EXPECT_EQ(higher, c.value);
  }
}

TEST(LatestExponentialAverages, PeriodOneIsTheLatestPrice) {
  std::vector<double> prices(DayCount);
  for (int day = 0; day < DayCount; ++day) prices[std::size_t(day)] = 50 + (day * 37) % 91 + 0.25 * (day % 4);
  float lower = 0, higher = 0;
  ASSERT_TRUE(latestExponentialAverages(oneShare(prices), 0, {1, 20}, lower, higher));
  EXPECT_EQ(lower, float(prices.back()));
}

// A series priced P(d) = d from FirstDataDay on, with a price before it that must never
// be read, and both average slots marked as not written.
GraphSeries rampSeries(int firstData, int firstShown) {
  GraphSeries series;
  series.FirstDataDay = firstData;
  series.FirstShownDay = firstShown;
  for (int day = 0; day < DayCount; ++day) {
    series.days[std::size_t(day)].price = day >= firstData ? float(day) : 1e6f;
    series.days[std::size_t(day)].average[0] = series.days[std::size_t(day)].average[1] = -7;
  }
  return series;
}

TEST(CalcAverage, SeedWindowDecidesTheFirstDayWritten) {
  // With period 3 both types give d - 1 on every written day of a ramp P(d) = d: the mean
  // of d-2..d, and an exponential average seeded at 1 on day 2 with k = 1/2.
  struct Case {
    const char* label;
    AverageType type;
    int firstData, firstShown, slot;
    int firstWritten;  // DayCount when nothing is written
    int startDay;
  };
  const int N = DayCount;
  const Case cases[] = {
      {"simple, history before the shown day", AverageType::Simple, 0, 10, 1, 10, 10},
      {"simple, exactly enough history", AverageType::Simple, 8, 10, 2, 10, 10},
      {"simple, one day short", AverageType::Simple, 9, 10, 1, 11, 11},
      {"exponential runs from the first data day", AverageType::Exponential, 0, 10, 2, 2, 10},
      {"exponential, first data day close to the shown day", AverageType::Exponential, 9, 10, 1, 11, 11},
      {"seed window would end past the last column", AverageType::Simple, N - 2, N - 2, 1, N, N},
      {"seed window ends on the last column", AverageType::Exponential, N - 3, N - 3, 2, N - 1, N - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    GraphSeries series = rampSeries(c.firstData, c.firstShown);
    calcAverage(series, 3, c.slot, c.type);
    EXPECT_EQ(averageStartDay(series, 3), c.startDay);
    const int index = c.slot - 1;
    for (int day = 0; day < DayCount; ++day) {
      SCOPED_TRACE(day);
      const GraphPoint& point = series.days[std::size_t(day)];
      ASSERT_EQ(point.average[1 - index], -7) << "the other slot is left alone";
      ASSERT_EQ(point.average[index], day < c.firstWritten ? -7.0f : float(day - 1));
    }
  }
}

TEST(CalcAverage, SimpleRunningSumRoundsOncePerDay) {
  // Period 300 seeded on columns 0..299 to 4751071, a sum held only to halves. Day 300
  // adds 16383.75 and drops 16383.5: taken in one step that is +0.25, a tie that keeps
  // 4751071; adding first and subtracting after would round to 4751071.5.
  GraphSeries series;
  series.FirstDataDay = 0;
  series.FirstShownDay = 299;
  series.days[0].price = series.days[1].price = 16383.5f;
  for (int day = 2; day < 290; ++day) series.days[std::size_t(day)].price = 16383;
  series.days[300].price = 16383.75f;
  calcAverage(series, 300, 1, AverageType::Simple);
  EXPECT_EQ(series.days[299].average[0], float(4751071.0 / 300));
  EXPECT_EQ(series.days[300].average[0], float(4751071.0 / 300));
  ASSERT_NE(float(4751071.0 / 300), float(4751071.5 / 300));
}

}  // namespace
}  // namespace tarnwick
