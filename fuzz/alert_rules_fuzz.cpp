// The investor's alert rules as "alerts.txt" holds them: any bytes, read as rules and then
// judged on a small store over its last days, with holdings of its shares.
//
// Every line either gives one rule or one problem, never both, with the line's number;
// a rule read again from its own text is the same rule; judging fires in date order,
// only on shares the store holds and days it has, and with a close unless the share left
// the market that day.

#include <set>
#include <string>
#include <string_view>

#include "core/alerts/alert_evaluation.h"
#include "fuzz_support.h"

using namespace tarnwick;
using namespace tarnwick::alerts;

namespace {

const PriceStore& store() {
  static const PriceStore s = fuzz::sampleStore(2);
  return s;
}

int lineCount(std::string_view text) {
  int lines = 1;
  for (const char c : text) lines += c == '\n';
  return lines;
}

void checkReading(const RuleBook& book, std::string_view text) {
  std::set<int> seen;
  const int lines = lineCount(text);
  for (const AlertRule& rule : book.rules) {
    FUZZ_CHECK(rule.lineNumber >= 1 && rule.lineNumber <= lines);
    FUZZ_CHECK(seen.insert(rule.lineNumber).second);
    const RuleBook again = readAlertRules(rule.text);
    FUZZ_CHECK(again.problems.empty() && again.rules.size() == 1);
    AlertRule reread = again.rules.front();
    reread.lineNumber = rule.lineNumber;
    FUZZ_CHECK(reread == rule);
  }
  for (const RuleProblem& problem : book.problems) {
    FUZZ_CHECK(problem.lineNumber >= 1 && problem.lineNumber <= lines);
    FUZZ_CHECK(seen.insert(problem.lineNumber).second);
    FUZZ_CHECK(!problem.message.empty());
  }
}

void checkJudging(const std::vector<AlertRule>& rules) {
  AlertMarket market{&store(), {3, 7}, AverageType::Simple, {}};
  for (int slot = 0; slot < store().ShareCount(); slot += 2)
    market.holdings.push_back({shareName(store(), slot), store().row(slot)[DayCount - 20], 1 + slot % 4 / 2});
  std::set<std::string> names;
  for (int slot = 0; slot < store().ShareCount(); ++slot) names.insert(shareName(store(), slot));
  MarketDate previous = 0;
  for (const FiredAlert& alert : evaluateAlerts(rules, market, DayCount - 10)) {
    FUZZ_CHECK(names.count(alert.share) == 1);
    FUZZ_CHECK(alert.date >= previous && alert.date >= store().DayDates[DayCount - 10]);
    FUZZ_CHECK(alert.date <= store().DayDates[DayCount - 1]);
    FUZZ_CHECK(alert.close != 0 || alert.detail.starts_with("no price since"));
    previous = alert.date;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const RuleBook book = readAlertRules(text);
  checkReading(book, text);
  checkJudging(book.rules);
  return 0;
}
