// The core work of one full list rebuild on a 5,000-share market, against one plain
// sweep that sums every price of the matrix.
#include <benchmark/benchmark.h>

#include <numeric>

#include "bench/bench_market.h"
#include "core/analysis/averages_lists.h"

namespace {

using namespace tarnwick;

const PriceStore& market() { return bench::fiveThousandShares(); }

void BM_PlainSweep(benchmark::State& state) {
  const PriceStore& store = market();
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (SharePrice price : store.PriceMatrix) sum += price;
    benchmark::DoNotOptimize(sum);
  }
}

void BM_RebuildDefaults(benchmark::State& state) {
  for (auto _ : state) bench::rebuildLists(market(), AverageListSettings{}, 0);
}

void BM_RebuildEveryFilter(benchmark::State& state, AverageType type) {
  AverageListSettings settings;
  settings.type = type;
  settings.scope = Scope::NoPennies;
  settings.crossingDays = 99;
  settings.priceWithin = true;
  settings.percentDiff = 10;
  settings.rising = settings.falling = true;
  for (auto _ : state) bench::rebuildLists(market(), settings, 10);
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
