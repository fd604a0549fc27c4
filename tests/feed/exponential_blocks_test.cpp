// The exponential averages, on the latest day and on every day, and their crossing
// look-back, worked for many shares side by side, must be bit for bit what one share
// worked alone step after step gives.
#include <gtest/gtest.h>

#include <bit>
#include <numeric>
#include <vector>

#include "core/analysis/averages.h"
#include "core/analysis/exponential_crossing.h"
#include "core/store/price_text.h"
#include "feed/demo/market_generator.h"

namespace tarnwick {
namespace {

int firstPricedDay(const PriceStore& store, int slot) {
  const auto row = store.row(slot);
  int first = 0;
  while (first < DayCount && row[first] == 0) ++first;
  return first;
}

// The definition, one share at a time: an average seeded on its day with the float-summed
// mean of its first `period` days from the first priced day, then one rounded step per
// day; 0 before the seed.
std::vector<float> lineStepByStep(const PriceStore& store, int slot, int period) {
  const auto row = store.row(slot);
  const int first = firstPricedDay(store, slot);
  std::vector<float> line(DayCount, 0.0f);
  float sum = 0;
  for (int day = first; day < first + period; ++day) sum = float(double(sum) + priceValue(row[day]));
  line[std::size_t(first + period - 1)] = float(double(sum) / period);
  const double k = smoothingFactor(period);
  for (int day = first + period; day < DayCount; ++day)
    line[std::size_t(day)] = float((double(priceValue(row[day])) - double(line[std::size_t(day - 1)])) * k +
                                   double(line[std::size_t(day - 1)]));
  return line;
}

// Both averages on the latest day, where the history is long enough.
LatestAverages stepByStep(const PriceStore& store, int slot, AveragePeriods periods) {
  if (firstPricedDay(store, slot) + periods.higher >= DayCount) return {};
  return {lineStepByStep(store, slot, periods.lower).back(), lineStepByStep(store, slot, periods.higher).back(), true};
}

// The definition of the look-back, one share at a time: both averages stepped back from
// their latest values, (v - P x k) / (1 - k) per day, or the price itself for a lower
// period of 1.
bool crossedStepByStep(const PriceStore& store, int slot, const LatestAverages& latest, const ExponentialSettings& e,
                       int oldestDay) {
  const auto row = store.row(slot);
  auto stepBack = [](float value, float price, const Smoothing& smoothing) {
    return float((double(value) - double(price) * smoothing.k) / smoothing.complement);
  };
  const bool below = latest.lower <= latest.higher;
  float lower = latest.lower, higher = latest.higher;
  for (int day = DayCount - 2; day >= oldestDay; --day) {
    const float later = priceValue(row[day + 1]);
    lower = e.lowerIsPrice ? priceValue(row[day]) : stepBack(lower, later, e.lower);
    higher = stepBack(higher, later, e.higher);
    if ((lower <= higher) != below) return true;
  }
  return false;
}

// A 600-share demo market (late listings, a few days without a price), followed by rows
// made from its first shares: a short history, long gaps, the highest price with quarter
// pennies (float sums past 2^22 drop them), a first price just early or just too late for
// each higher period of the table, no price at all, and prices that stop moving.
PriceStore testMarket() {
  const demo::DemoMarket market = demo::generateMarket({.seed = 7, .today = {2026, 6, 10}, .shareCount = 600});
  PriceStore store = demo::storeUpTo(market, market.storeEnd);
  const int demoShares = store.ShareCount();
  int source = 0;
  auto addFrom = [&](auto change) {
    const int slot = store.addShare("ADDED");
    const auto from = store.row(source++ % demoShares);
    const auto row = store.row(slot);
    std::copy(from.begin(), from.end(), row.begin());
    for (int day = 0; day < DayCount; ++day) row[day] = change(day, row[day]);
  };
  for (const int first : {DayCount - 120, DayCount - 89, DayCount - 88, DayCount - 87, DayCount - 4, DayCount - 3,
                          DayCount - 2, 1, DayCount})
    addFrom([first](int day, SharePrice p) { return day < first ? SharePrice(0) : p; });
  for (const int gap : {7, 60})
    addFrom([gap](int day, SharePrice p) { return day % (2 * gap) < gap && day > 0 ? SharePrice(0) : p; });
  const SharePrice highest = SharePrice(3 << 14 | WholePenceMask);
  for (const int step : {1, 3, 5}) addFrom([&](int day, SharePrice p) { return day % step == 0 ? highest : p; });
  // Prices that stop moving: stepped back, both averages stay within a rounding of each
  // other, so that a comparison can turn on the last bit of either.
  for (const int flatFrom : {0, 300, 420, 480})
    for (const SharePrice flat : {SharePrice(1), SharePrice(1 << 14 | 33), SharePrice(999), highest})
      addFrom([=](int day, SharePrice p) { return day >= flatFrom ? flat : p; });
  return store;
}

const AveragePeriods TestPeriods[] = {{1, 1}, {1, 2}, {2, 3}, {28, 87}, {86, 87}, {87, 88}, {1, 499}, {250, 499}};

TEST(LatestExponentialAverages, SideBySideEqualsOneShareStepByStep) {
  const PriceStore store = testMarket();
  std::vector<int> slots(std::size_t(store.ShareCount()));
  std::iota(slots.begin(), slots.end(), 0);
  // Every other slot as well: other neighbours in each block, and a last block part empty.
  std::vector<int> odd;
  for (int slot = 1; slot < store.ShareCount(); slot += 2) odd.push_back(slot);

  for (const AveragePeriods p : TestPeriods) {
    for (const std::vector<int>* chosen : {&slots, &odd}) {
      SCOPED_TRACE(testing::Message() << "periods " << p.lower << "/" << p.higher << ", " << chosen->size()
                                      << " slots");
      std::vector<LatestAverages> latest(chosen->size());
      latestExponentialAverages(store, *chosen, p, latest);
      int computed = 0;
      for (std::size_t i = 0; i < chosen->size(); ++i) {
        const int slot = (*chosen)[i];
        SCOPED_TRACE(slot);
        const LatestAverages expected = stepByStep(store, slot, p);
        ASSERT_EQ(latest[i].ok, expected.ok);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(latest[i].lower), std::bit_cast<std::uint32_t>(expected.lower));
        ASSERT_EQ(std::bit_cast<std::uint32_t>(latest[i].higher), std::bit_cast<std::uint32_t>(expected.higher));
        computed += expected.ok;
      }
      EXPECT_GT(computed, int(chosen->size()) / 2) << "most shares have enough history";
    }
    // One share alone goes through the same blocks, its neighbours empty.
    for (int slot = store.ShareCount() - 20; slot < store.ShareCount(); ++slot) {
      float lower = -1, higher = -1;
      const LatestAverages expected = stepByStep(store, slot, p);
      EXPECT_EQ(latestExponentialAverages(store, slot, p, lower, higher), expected.ok);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(lower), std::bit_cast<std::uint32_t>(expected.lower));
      EXPECT_EQ(std::bit_cast<std::uint32_t>(higher), std::bit_cast<std::uint32_t>(expected.higher));
    }
  }
}

// The first day on which two lines differ in any bit, from `fromDay` on; -1 when none does.
int firstDifference(const float* line, const std::vector<float>& expected, int fromDay) {
  for (int day = fromDay; day < DayCount; ++day)
    if (std::bit_cast<std::uint32_t>(line[day - fromDay]) != std::bit_cast<std::uint32_t>(expected[std::size_t(day)]))
      return day;
  return -1;
}

TEST(ExponentialAverageLines, EveryDaySideBySideEqualsOneShareStepByStep) {
  const PriceStore store = testMarket();
  std::vector<int> slots(std::size_t(store.ShareCount()));
  std::iota(slots.begin(), slots.end(), 0);
  for (const AveragePeriods p : TestPeriods) {
    // Every day column, and the latest few.
    for (const int fromDay : {0, DayCount - 3}) {
      SCOPED_TRACE(testing::Message() << "periods " << p.lower << "/" << p.higher << ", from day " << fromDay);
      const std::size_t days = std::size_t(DayCount - fromDay);
      std::vector<float> lower(slots.size() * days, -1), higher(slots.size() * days, -1);
      std::vector<std::uint8_t> ok(slots.size());
      exponentialAverageLines(store, slots, p, fromDay, lower, higher, ok);
      for (const int slot : slots) {
        SCOPED_TRACE(slot);
        const std::size_t i = std::size_t(slot);
        ASSERT_EQ(ok[i] != 0, stepByStep(store, slot, p).ok);
        if (!ok[i]) continue;
        ASSERT_EQ(firstDifference(&lower[i * days], lineStepByStep(store, slot, p.lower), fromDay), -1);
        ASSERT_EQ(firstDifference(&higher[i * days], lineStepByStep(store, slot, p.higher), fromDay), -1);
      }
    }
  }
}

TEST(ExponentialCrossings, SideBySideEqualsOneShareStepByStep) {
  const PriceStore store = testMarket();
  std::vector<int> all(std::size_t(store.ShareCount()));
  std::iota(all.begin(), all.end(), 0);
  for (const AveragePeriods p : TestPeriods) {
    if (p.lower == p.higher) continue;  // no lists
    std::vector<LatestAverages> latest(all.size());
    latestExponentialAverages(store, all, p, latest);
    std::vector<int> slots;
    std::vector<LatestAverages> averages;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (!latest[i].ok) continue;
      slots.push_back(all[i]);
      averages.push_back(latest[i]);
    }
    const ExponentialSettings e{Smoothing(p.lower), Smoothing(p.higher), p.lower == 1};
    // One day column, the longest look-back of the spin edit, and the whole row.
    for (const int oldestDay : {DayCount - 2, DayCount - 100, 0}) {
      SCOPED_TRACE(testing::Message() << "periods " << p.lower << "/" << p.higher << ", oldest day " << oldestDay);
      std::vector<std::uint8_t> crossed(slots.size());
      exponentialCrossings(store, slots, averages, e, oldestDay, crossed);
      int count = 0;
      for (std::size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE(slots[i]);
        ASSERT_EQ(crossed[i] != 0, crossedStepByStep(store, slots[i], averages[i], e, oldestDay));
        count += crossed[i];
      }
      if (oldestDay == DayCount - 100) {
        EXPECT_GT(count, 0);
        EXPECT_LT(count, int(slots.size()));
      }
    }
  }
}

}  // namespace
}  // namespace tarnwick
