// The investor's alert rules, as "alerts.txt" beside the prices file holds them: one rule
// a line, a subject and a condition, "#" starting a comment.
//
//   subject    a share's name, "holdings" (any share in either portfolio), "portfolio1",
//              "portfolio2" or "market" (every listed share)
//   condition  above P | below P            a close above or below P pence ("£1.20" too)
//              crosses-above short|long     the close crosses the short or long average
//              crosses-below short|long
//              averages-cross-up | averages-cross-down   the short average crosses the long
//              falls N%                     a holding closes N % or more below its price paid
//              day-move N%                  a day's change of N % or more either way
//              new-high M | new-low M       the highest or lowest close of the last M months
//              delisted                     the share has left the market
//
// A line that does not read is refused with its number and what was expected; the others
// still count.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::alerts {

enum class Subject { Share, Holdings, Portfolio1, Portfolio2, Market };
enum class Condition {
  Above,
  Below,
  CrossesAbove,
  CrossesBelow,
  AveragesCrossUp,
  AveragesCrossDown,
  Falls,
  DayMove,
  NewHigh,
  NewLow,
  Delisted
};
enum class AverageLine { Short, Long };

struct AlertRule {
  Subject subject = Subject::Market;
  std::string share;  // the name slot (Windows-1252, padded) of a Share subject
  Condition condition = Condition::Above;
  std::uint32_t quarters = 0;             // above, below: the price in quarter pence
  AverageLine line = AverageLine::Short;  // crosses-above, crosses-below
  int percent = 0;                        // falls, day-move: 1..1000
  int months = 0;                         // new-high, new-low: 1..24
  std::string text;                       // the rule as written, without its comment
  int lineNumber = 0;
  friend bool operator==(const AlertRule&, const AlertRule&) = default;
};

struct RuleProblem {
  int lineNumber = 0;
  std::string message;
  friend bool operator==(const RuleProblem&, const RuleProblem&) = default;
};

struct RuleBook {
  std::vector<AlertRule> rules;
  std::vector<RuleProblem> problems;
};

// The text is UTF-8 (a share's name is kept as its Windows-1252 name slot).
RuleBook readAlertRules(std::string_view text);

// "line 3: ..." for a person.
std::string ruleProblemText(const RuleProblem& problem);

}  // namespace tarnwick::alerts
