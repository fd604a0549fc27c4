// The evening report of one new day on a 5,000-share market with 20 holdings (ten in each
// portfolio, each with its graph) and the alerts of a few market-wide rules. To be set
// beside one rebuild of the lists, measured here as well: the report works out the same
// lists once more, and words them.
#include <benchmark/benchmark.h>

#include "bench/bench_market.h"
#include "core/alerts/alert_rules.h"
#include "core/alerts/evening_alerts.h"
#include "feed/report/evening_report.h"

namespace {

using namespace tarnwick;

const PriceStore& market() { return bench::fiveThousandShares(); }

report::EveningReportInput eveningOfTheLatestDay(const PriceStore& store) {
  report::EveningReportInput input;
  input.store = &store;
  input.latestBefore = store.DayDates[DayCount - 2];
  for (int slot = store.DelistedCount; slot < store.DelistedCount + 20; ++slot)
    input.portfolios[std::size_t(slot % 2)].push_back(
        holdingCells({shareName(store, slot), store.row(slot)[DayCount - 30], 0, 1000}));
  const auto rules = alerts::readAlertRules("market day-move 10%\nmarket new-high 12\nholdings falls 15%\n").rules;
  alerts::AlertMarket judged{&store, {28, 87}, AverageType::Simple, {}};
  for (int portfolio : {1, 2})
    for (const alerts::AlertHolding& holding :
         alerts::alertHoldings(input.portfolios[std::size_t(portfolio - 1)], portfolio))
      judged.holdings.push_back(holding);
  input.alertRules = true;
  input.alerts = alerts::evaluateAlerts(rules, judged, DayCount - 1);
  return input;
}

void BM_EveningReport(benchmark::State& state) {
  const report::EveningReportInput input = eveningOfTheLatestDay(market());
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string html = report::eveningReportHtml(input);
    bytes = html.size();
    benchmark::DoNotOptimize(html);
  }
  state.counters["alerts"] = double(input.alerts.size());
  state.counters["kB"] = double(bytes) / 1000;
}

// The yardstick: one rebuild of the lists with the window's default settings.
void BM_RebuildLists(benchmark::State& state) {
  for (auto _ : state) bench::rebuildLists(market(), AverageListSettings{}, 0);
}

}  // namespace

BENCHMARK(BM_RebuildLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EveningReport)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
