// A download of 255 market days into a 5,000-share store, from the day files' bytes as
// they arrive to the merged store: the window moved on once, then each day parsed,
// checked and merged. The day files are cut from the demo market in the set-up, and the
// merged store is checked once against the demo's own store of the last day.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/download/day_price_file.h"
#include "feed/demo/market_generator.h"

namespace {

using namespace tarnwick;

constexpr int Days = 255;

struct Download {
  PriceStore before;
  PriceStore expected;
  std::vector<MarketDate> dates;
  std::vector<std::vector<std::uint8_t>> bodies;
};

const Download& download() {
  static const Download setUp = [] {
    const demo::DemoMarket market =
        demo::generateMarket({.seed = 1, .today = {2025, 6, 18}, .shareCount = 5000, .missingDays = Days});
    Download d;
    d.before = demo::storeUpTo(market, market.storeEnd);
    d.expected = demo::storeUpTo(market, int(market.days.size()) - 1);
    for (int day = market.storeEnd + 1; day < int(market.days.size()); ++day) {
      d.dates.push_back(market.days[day]);
      d.bodies.push_back(encodeDayPriceFile(demo::dayContentOf(market, day)));
    }
    return d;
  }();
  return setUp;
}

// The whole download; false when a day is refused.
bool mergeAll(PriceStore& store, const Download& d) {
  const int n = int(d.bodies.size());
  makeRoomForDays(store, n);
  for (int i = 0; i < n; ++i) {
    const auto day = parseDayPriceFile(d.bodies[i], store.ShareCount() - store.DelistedCount);
    if (!day || !fitsStore(*day, store)) return false;
    const int column = DayCount - n + i;
    store.DayDates[column] = d.dates[i];
    processPriceFile(store, *day, column - 1);
  }
  return true;
}

void BM_Merge255Days(benchmark::State& state) {
  const Download& d = download();
  {
    PriceStore store = d.before;
    if (!mergeAll(store, d) || !(store == d.expected)) {
      std::fprintf(stderr, "the merged store is not the demo's store of the last day\n");
      std::abort();
    }
  }
  std::size_t bytes = 0, largest = 0;
  for (const auto& body : d.bodies) {
    bytes += body.size();
    largest = std::max(largest, body.size());
  }
  state.counters["shares"] = d.before.ShareCount();
  state.counters["largest_body"] = double(largest);

  for (auto _ : state) {
    state.PauseTiming();
    PriceStore store = d.before;
    state.ResumeTiming();
    benchmark::DoNotOptimize(mergeAll(store, d));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

BENCHMARK(BM_Merge255Days)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
