/*
 * Judges the alert rules on newly arrived market days and turns the result into lines for a
 * person. fireEveningAlerts reads alerts.txt, finds the first day column dated after latestBefore,
 * judges the rules from there and appends through appendToAlertLog. It keeps as fired only the
 * alerts the log did not hold; eveningAlertLines formats those, the rule problems and any log
 * error.
 */
#include "core/alerts/evening_alerts.h"

#include "core/store/generation_file.h"
#include "core/store/price_text.h"
#include "core/text/windows1252.h"

namespace tarnwick::alerts {

std::vector<AlertHolding> alertHoldings(const std::vector<PortfolioRow>& rows, int portfolio) {
  std::vector<AlertHolding> holdings;
  for (const PortfolioRow& row : rows)
    holdings.push_back({row[NameColumn], parseKeepablePrice(row[PricePaidColumn]).value_or(0), portfolio});
  return holdings;
}

EveningAlerts fireEveningAlerts(const std::filesystem::path& folder, const PriceStore& store, MarketDate latestBefore,
                                AveragePeriods periods, AverageType type, std::vector<AlertHolding> holdings) {
  EveningAlerts evening;
  std::string rulesText;
  // With no readable alerts.txt nothing is judged and rulesFound stays false.
  if (!readWholeFileInto(folder / AlertRulesFileName, rulesText)) return evening;
  evening.rulesFound = true;
  RuleBook book = readAlertRules(rulesText);
  evening.problems = std::move(book.problems);
  int firstNew = DayCount;
  while (firstNew > 0 && store.DayDates[std::size_t(firstNew - 1)] > latestBefore) --firstNew;
  // Rule problems are still returned when no day is new or no rule reads.
  if (firstNew >= DayCount || book.rules.empty()) return evening;

  const AlertMarket market{&store, periods, type, std::move(holdings)};
  evening.judged = evaluateAlerts(book.rules, market, firstNew);
  // judged keeps everything; fired keeps only what the log lacked, so judging the same days again
  // fires nothing.
  LogAppend logged = appendToAlertLog(folder / AlertLogFileName, evening.judged);
  evening.fired = std::move(logged.added);
  evening.logError = std::move(logged.error);
  return evening;
}

std::string alertLine(const FiredAlert& alert) {
  std::string share = alert.share;
  while (!share.empty() && share.back() == ' ') share.pop_back();
  return marketDateText(alert.date) + " " + share + " " + priceText(alert.close) +
         "p: " + utf8ToWindows1252Substituting(alert.rule, '?') + " (" + alert.detail + ")";
}

std::vector<std::string> eveningAlertLines(const EveningAlerts& alerts) {
  std::vector<std::string> lines;
  if (!alerts.fired.empty()) lines.push_back("Alerts:");
  for (const FiredAlert& alert : alerts.fired) lines.push_back(alertLine(alert));
  for (const RuleProblem& problem : alerts.problems)
    lines.push_back("alerts.txt " + utf8ToWindows1252Substituting(ruleProblemText(problem), '?'));
  if (!alerts.logError.empty()) lines.push_back("The alerts log " + alerts.logError);
  return lines;
}

}  // namespace tarnwick::alerts
