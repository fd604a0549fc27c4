// The core work of one full list rebuild on a 5,000-share market, against one plain
// sweep that sums every price of the matrix.
#include <benchmark/benchmark.h>

#include <numeric>

#include "core/analysis/averages_lists.h"
#include "core/analysis/highs_lows.h"
#include "core/analysis/market_lists.h"
#include "core/analysis/movers.h"
#include "feed/demo/market_generator.h"

namespace {

using namespace tarnwick;

const PriceStore& market() {
  static const PriceStore store = [] {
    demo::MarketOptions options;
    options.today = {2026, 6, 10};
    options.shareCount = 5000;
    const auto model = demo::generateMarket(options);
    return demo::storeUpTo(model, model.storeEnd);
  }();
  return store;
}

void BM_PlainSweep(benchmark::State& state) {
  const PriceStore& store = market();
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (SharePrice price : store.PriceMatrix) sum += price;
    benchmark::DoNotOptimize(sum);
  }
}

// Everything one rebuild computes: the penny test, the market average, the Shares list
// and every analysis list.
void rebuild(const PriceStore& store, const AverageListSettings& averages, int highLowPercent) {
  const auto pennies = pennyFlags(store);
  benchmark::DoNotOptimize(allShareAverage(store, averages.scope, pennies));
  benchmark::DoNotOptimize(namesInScope(store, averages.scope, pennies));
  benchmark::DoNotOptimize(recentIssues(store, 1, averages.scope, pennies));
  benchmark::DoNotOptimize(averagesLists(store, averages, pennies));
  const MarketDate to = store.DayDates[DayCount - 1], from = store.DayDates[DayCount - 2];
  benchmark::DoNotOptimize(moversLists(store, from, to, averages.scope, pennies));
  benchmark::DoNotOptimize(highLowLists(store, highLowPercent, 24, averages.scope, pennies));
}

void BM_RebuildDefaults(benchmark::State& state) {
  for (auto _ : state) rebuild(market(), AverageListSettings{}, 0);
}

void BM_RebuildEveryFilter(benchmark::State& state, AverageType type) {
  AverageListSettings settings;
  settings.type = type;
  settings.scope = Scope::NoPennies;
  settings.crossingDays = 99;
  settings.priceWithin = true;
  settings.percentDiff = 10;
  settings.rising = settings.falling = true;
  for (auto _ : state) rebuild(market(), settings, 10);
}

// The part of the exponential lists that steps through every day of every row: the
// latest averages of all listed shares, worked side by side.
void BM_LatestExponentialAverages(benchmark::State& state) {
  const PriceStore& store = market();
  std::vector<int> slots(std::size_t(store.ShareCount() - store.DelistedCount));
  std::iota(slots.begin(), slots.end(), store.DelistedCount);
  std::vector<LatestAverages> latest(slots.size());
  for (auto _ : state) {
    latestExponentialAverages(store, slots, AveragePeriods{}, latest);
    benchmark::DoNotOptimize(latest.data());
  }
}

BENCHMARK(BM_PlainSweep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RebuildDefaults)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RebuildEveryFilter, simple, AverageType::Simple)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RebuildEveryFilter, exponential, AverageType::Exponential)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LatestExponentialAverages)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
