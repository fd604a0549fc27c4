/*
 * Turns the UTF-8 text of alerts.txt into rules plus numbered problems. readAlertRules drops a
 * leading byte-order mark, cuts each line at "#", splits it into words and reads the first word as
 * the subject. It then hands the remaining words to readCondition, which fills the condition and
 * its argument into the same AlertRule or returns a message. A line that fails adds a RuleProblem
 * with its number and is skipped, so later lines still count.
 */
#include "core/alerts/alert_rules.h"

#include <optional>

#include "core/store/price_store.h"
#include "core/store/price_text.h"
#include "core/text/windows1252.h"

namespace tarnwick::alerts {

namespace {

constexpr const char* Conditions =
    "above P, below P, crosses-above short|long, crosses-below short|long, averages-cross-up, "
    "averages-cross-down, falls N%, day-move N%, new-high M, new-low M or delisted";

// Words are split on spaces, tabs and carriage returns, so a "\r\n" line end leaves no "\r" on the
// last word, and runs of blanks give no empty words.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> found;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t\r", at);
    if (at == std::string_view::npos) return found;
    const std::size_t end = line.find_first_of(" \t\r", at);
    found.push_back(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) return found;
    at = end;
  }
}

// A price in pence ("60", "60.25") or pounds ("£1.20"), to the quarter penny.
std::optional<std::uint32_t> quartersOf(std::string_view text) {
  bool pounds = false;
  // A leading UTF-8 pound sign switches to pounds; a trailing "p" is taken off only when there is
  // no pound sign.
  if (text.starts_with("\xC2\xA3")) {
    pounds = true;
    text.remove_prefix(2);
  }
  if (text.ends_with("p") && !pounds) text.remove_suffix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // At most seven whole digits keep the sums below far inside 64 bits; a point must have one or
  // two digits after it.
  if (whole.empty() || whole.size() > 7 || whole.find_first_not_of("0123456789") != std::string_view::npos ||
      fraction.size() > 2 || fraction.find_first_not_of("0123456789") != std::string_view::npos ||
      (point != std::string_view::npos && fraction.empty()))
    return std::nullopt;
  // The value is first worked in hundredths of the unit: "60.25" gives 6000 + 25 = 6025, which is
  // 241 quarters; "£1.20" gives 120, times 100 = 12000, which is 480 quarters; "60.1" gives 6010,
  // not a multiple of 25, so it is refused.
  std::uint64_t hundredths = 0;  // of a penny, or of a pound
  for (const char digit : whole) hundredths = hundredths * 10 + std::uint64_t(digit - '0');
  hundredths *= 100;
  if (!fraction.empty())
    hundredths += std::uint64_t(std::stoi(std::string(fraction))) * (fraction.size() == 1 ? 10 : 1);
  if (pounds) hundredths *= 100;
  if (hundredths % 25 != 0) return std::nullopt;
  const std::uint64_t quarters = hundredths / 25;
  // Zero is refused, and the top is the mask's whole pence plus three quarters.
  if (quarters == 0 || quarters > std::uint64_t(WholePenceMask) * 4 + 3) return std::nullopt;
  return std::uint32_t(quarters);
}

// "15%" as 15, from 1 to 1000.
std::optional<int> percentOf(std::string_view text) {
  if (!text.ends_with('%')) return std::nullopt;
  text.remove_suffix(1);
  const auto value = parseWholeNumber(text);
  // The digit check refuses any text holding more than digits before the "%", so "15%" reads as 15
  // but "+15%" does not.
  if (!value || *value < 1 || *value > 1000 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  return *value;
}

// Reads the condition's words into the rule; the problem when they are no condition.
std::string readCondition(const std::vector<std::string_view>& words, AlertRule& rule) {
  // words[0] is always there, because readAlertRules calls this only for lines of two or more
  // words. The condition is set before its arguments are checked, so a refused rule is left half
  // filled; the caller drops it.
  const std::string_view name = words[0];
  const std::size_t arguments = words.size() - 1;
  // Empty when exactly one argument follows the name; otherwise the message saying what the name
  // wants.
  const auto wantsOne = [&](const char* what) -> std::string {
    return arguments == 1 ? "" : "\"" + std::string(name) + "\" wants " + what;
  };
  if (name == "above" || name == "below") {
    rule.condition = name == "above" ? Condition::Above : Condition::Below;
    if (auto problem = wantsOne("a price, such as 60 or \xC2\xA3"
                                "1.20");
        !problem.empty())
      return problem;
    const auto quarters = quartersOf(words[1]);
    if (!quarters)
      return "\"" + std::string(words[1]) +
             "\" is not a price: pence to the quarter penny, such as 60 or 60.25, or pounds, such as \xC2\xA3"
             "1.20";
    rule.quarters = *quarters;
  } else if (name == "crosses-above" || name == "crosses-below") {
    rule.condition = name == "crosses-above" ? Condition::CrossesAbove : Condition::CrossesBelow;
    // The count is checked first, so words[1] is read only when it exists.
    if (arguments != 1 || (words[1] != "short" && words[1] != "long"))
      return "\"" + std::string(name) + "\" wants short or long (the averages set on the Averages sheet)";
    rule.line = words[1] == "short" ? AverageLine::Short : AverageLine::Long;
  } else if (name == "averages-cross-up" || name == "averages-cross-down") {
    rule.condition = name == "averages-cross-up" ? Condition::AveragesCrossUp : Condition::AveragesCrossDown;
    if (arguments != 0) return "\"" + std::string(name) + "\" takes nothing after it";
  } else if (name == "falls" || name == "day-move") {
    rule.condition = name == "falls" ? Condition::Falls : Condition::DayMove;
    const auto percent = arguments == 1 ? percentOf(words[1]) : std::nullopt;
    if (!percent) return "\"" + std::string(name) + "\" wants a whole percentage from 1% to 1000%, such as 15%";
    rule.percent = *percent;
  } else if (name == "new-high" || name == "new-low") {
    rule.condition = name == "new-high" ? Condition::NewHigh : Condition::NewLow;
    const auto months = arguments == 1 ? parseWholeNumber(words[1]) : std::nullopt;
    // When the count is not one, months is empty and the check stops before words[1] is read.
    if (!months || *months < 1 || *months > 24 || words[1].find_first_not_of("0123456789") != std::string_view::npos)
      return "\"" + std::string(name) + "\" wants a number of months from 1 to 24, such as 12";
    rule.months = *months;
  } else if (name == "delisted") {
    rule.condition = Condition::Delisted;
    if (arguments != 0) return "\"delisted\" takes nothing after it";
  } else {
    // Conditions names every condition accepted above.
    return "\"" + std::string(name) + "\" is no condition: use " + Conditions;
  }
  return {};
}

}  // namespace

RuleBook readAlertRules(std::string_view text) {
  RuleBook book;
  // Without this, a byte-order mark would stick to the first subject and make it an unknown share.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  for (int number = 1; !text.empty(); ++number) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Everything from "#" on is dropped, even in the middle of a word.
    line = line.substr(0, line.find('#'));
    const std::vector<std::string_view> found = words(line);
    if (found.empty()) continue;
    const auto refuse = [&](std::string message) { book.problems.push_back({number, std::move(message)}); };
    // A lone word such as "VOD" is refused; a subject always needs a condition.
    if (found.size() < 2) {
      refuse("a rule is a subject (a share, holdings, portfolio1, portfolio2 or market) and a condition");
      continue;
    }
    AlertRule rule;
    rule.lineNumber = number;
    const std::string_view subject = found[0];
    if (subject == "holdings") {
      rule.subject = Subject::Holdings;
    } else if (subject == "portfolio1" || subject == "portfolio2") {
      rule.subject = subject == "portfolio1" ? Subject::Portfolio1 : Subject::Portfolio2;
    } else if (subject == "market") {
      rule.subject = Subject::Market;
    } else {
      // Any other word is taken as a share's name; it must convert to Windows-1252 and fit
      // NameWidth, and is kept padded to the name slot.
      const auto name = utf8ToWindows1252(subject);
      if (!name || name->size() > std::size_t(NameWidth)) {
        refuse("\"" + std::string(subject) + "\" is no share name (of up to " + std::to_string(NameWidth) +
               " characters) nor holdings, portfolio1, portfolio2 or market");
        continue;
      }
      rule.subject = Subject::Share;
      rule.share = padName(*name);
    }
    const std::string problem = readCondition({found.begin() + 1, found.end()}, rule);
    if (!problem.empty()) {
      refuse(problem);
      continue;
    }
    // The stored text is the words joined by single spaces, so tabs and extra blanks are not kept.
    for (const std::string_view word : found) rule.text += (rule.text.empty() ? "" : " ") + std::string(word);
    book.rules.push_back(std::move(rule));
  }
  return book;
}

// Line numbers count from 1 over every line, blank and comment lines included.
std::string ruleProblemText(const RuleProblem& problem) {
  return "line " + std::to_string(problem.lineNumber) + ": " + problem.message;
}

}  // namespace tarnwick::alerts
