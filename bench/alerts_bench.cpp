// Judging the alert rules for one new day on a 5,000-share market: 50 rules, half of them
// on the whole market, the others on single shares and on 20 holdings. To be set beside
// one rebuild of the lists, measured here as well.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_market.h"
#include "core/alerts/alert_evaluation.h"

namespace {

using namespace tarnwick;
using namespace tarnwick::alerts;

const PriceStore& market() { return bench::fiveThousandShares(); }

// Every kind of condition, on the market and on shares and holdings in turn.
std::string fiftyRules(const PriceStore& store) {
  const char* conditions[] = {"above 100",
                              "below 50",
                              "crosses-above short",
                              "crosses-below long",
                              "averages-cross-up",
                              "averages-cross-down",
                              "day-move 5%",
                              "new-high 12",
                              "new-low 12",
                              "delisted",
                              "falls 15%",
                              "day-move 10%",
                              "above 500",
                              "crosses-above long",
                              "new-high 3",
                              "new-low 3",
                              "below 20",
                              "averages-cross-up",
                              "day-move 3%",
                              "falls 25%",
                              "above 1000",
                              "crosses-below short",
                              "new-high 24",
                              "new-low 24",
                              "day-move 20%"};
  std::string rules;
  int share = store.DelistedCount;
  for (const char* condition : conditions) {
    rules += std::string("market ") + condition + "\n";
    std::string name = shareName(store, share++);
    while (name.back() == ' ') name.pop_back();
    rules += (share % 2 ? "holdings " : name + " ") + condition + "\n";
  }
  return rules;
}

void judgeFiftyRulesOneDay(benchmark::State& state, AverageType type) {
  const PriceStore& store = market();
  const std::vector<AlertRule> rules = readAlertRules(fiftyRules(store)).rules;
  AlertMarket judged{&store, {28, 87}, type, {}};
  for (int slot = store.DelistedCount; slot < store.DelistedCount + 20; ++slot)
    judged.holdings.push_back({shareName(store, slot), store.row(slot)[DayCount - 30], 1 + slot % 2});
  std::size_t fired = 0;
  for (auto _ : state) {
    const auto alerts = evaluateAlerts(rules, judged, DayCount - 1);
    fired = alerts.size();
    benchmark::DoNotOptimize(alerts);
  }
  state.counters["rules"] = double(rules.size());
  state.counters["fired"] = double(fired);
}

void BM_FiftyRulesOneDay(benchmark::State& state) { judgeFiftyRulesOneDay(state, AverageType::Simple); }

// The same with exponential averages, which run from each share's first price.
void BM_FiftyRulesOneDayExponential(benchmark::State& state) {
  judgeFiftyRulesOneDay(state, AverageType::Exponential);
}

// The yardstick: one rebuild of the lists with the window's default settings.
void BM_RebuildLists(benchmark::State& state) {
  for (auto _ : state) bench::rebuildLists(market(), AverageListSettings{}, 0);
}

}  // namespace

BENCHMARK(BM_RebuildLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiftyRulesOneDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiftyRulesOneDayExponential)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
