/*
 * Runs the alert rules over the stored price days and prints the alerts they fire as CSV. The
 * rules text is read from a file, and its problems are reported without stopping the run. The
 * holdings of both portfolios are gathered into the market the rules are judged against, and
 * evaluation starts at a day column chosen from the --from date.
 */
#include "tools/scan/scan_alerts.h"

#include "core/alerts/alert_log.h"
#include "core/alerts/evening_alerts.h"
#include "core/portfolio/portfolio_file.h"
#include "core/store/generation_file.h"

namespace tarnwick::scan {

namespace {

// The first day column on or after the date; the latest when none is given.
int firstDayJudged(const PriceStore& store, const ScanOptions& options) {
  if (!options.fromGiven) return DayCount - 1;
  const MarketDate from = makeMarketDate(options.from);
  int day = DayCount - 1;
  while (day > 1 && store.DayDates[std::size_t(day - 1)] >= from) --day;
  return day;
}

}  // namespace

int printAlerts(const PriceStore& store, const ScanOptions& options, std::ostream& out, std::ostream& err) {
  const std::filesystem::path rules =
      options.rulesFile.empty() ? options.folder / alerts::AlertRulesFileName : options.rulesFile;
  std::string text;
  if (!readWholeFileInto(rules, text)) {
    err << "tarnwick-scan: the alert rules \"" << rules.string() << "\" cannot be read\n";
    return 1;
  }
  const alerts::RuleBook book = alerts::readAlertRules(text);
  // A rule line that does not read is named here, but the rules that did read are still evaluated.
  for (const alerts::RuleProblem& problem : book.problems)
    err << "tarnwick-scan: " << rules.filename().string() << " " << alerts::ruleProblemText(problem) << '\n';
  alerts::AlertMarket market{&store, periodsOf(options.average1, options.average2), options.averageType, {}};
  for (const int portfolio : {1, 2}) {
    const PortfolioLoad load = loadPortfolio(options.folder, portfolioBaseName(portfolio), store);
    for (alerts::AlertHolding& holding : alerts::alertHoldings(load.portfolio.rows, portfolio))
      market.holdings.push_back(std::move(holding));
  }
  out << alerts::AlertLogHeader;
  for (const alerts::FiredAlert& alert : alerts::evaluateAlerts(book.rules, market, firstDayJudged(store, options)))
    out << alerts::alertLogLine(alert);
  return 0;
}

}  // namespace tarnwick::scan
