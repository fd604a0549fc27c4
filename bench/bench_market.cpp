/*
 * Gives the benchmarks one shared generated market and one rebuild of the lists. The store is
 * generated on the first call and kept. Each rebuild works out the penny flags once and hands them
 * to every list it computes.
 */
#include "bench/bench_market.h"

#include <benchmark/benchmark.h>

#include "core/analysis/highs_lows.h"
#include "core/analysis/market_lists.h"
#include "core/analysis/movers.h"
#include "feed/demo/market_generator.h"

namespace tarnwick::bench {

const PriceStore& fiveThousandShares() {
  // The static is initialised only once, so later calls reuse this store instead of generating the
  // market again.
  static const PriceStore store = [] {
    demo::MarketOptions options;
    options.today = {2026, 6, 10};
    options.shareCount = 5000;
    const auto model = demo::generateMarket(options);
    return demo::storeUpTo(model, model.storeEnd);
  }();
  return store;
}

void rebuildLists(const PriceStore& store, const AverageListSettings& averages, int highLowPercent) {
  const auto pennies = pennyFlags(store);
  benchmark::DoNotOptimize(allShareAverage(store, averages.scope, pennies));
  benchmark::DoNotOptimize(namesInScope(store, averages.scope, pennies));
  benchmark::DoNotOptimize(recentIssues(store, 1, averages.scope, pennies));
  benchmark::DoNotOptimize(averagesLists(store, averages, pennies));
  // Movers compare the last stored day with the one before it, the last two columns of the window.
  const MarketDate to = store.DayDates[DayCount - 1], from = store.DayDates[DayCount - 2];
  benchmark::DoNotOptimize(moversLists(store, from, to, averages.scope, pennies));
  benchmark::DoNotOptimize(highLowLists(store, highLowPercent, 24, averages.scope, pennies));
}

}  // namespace tarnwick::bench
