/*
 * Reads the date text of price history into a HistoryDate and later turns it into a calendar day
 * once the file's order of day and month is known. readHistoryDate first tries ISO form and strips
 * any time of day. It then splits the text into at most three runs of digits or letters, each with
 * the separator before it, and matches them against the known shapes. Only a numeric date with its
 * year last stays swappable. The caller gathers orderShownBy over the file's dates before calling
 * calendarDate, which swaps the fields unless the order is MonthFirst.
 */
#include "feed/history/history_date.h"

#include <array>

#include "core/text/ascii.h"

namespace tarnwick::history {
namespace {

// A run of digits or of letters, and the separator that came before it.
struct Token {
  std::string_view text;
  char before = 0;
  bool number = false;
};

int numberValue(std::string_view digits) {
  int value = 0;
  // Tokens reach here as runs of ASCII digits only; eight digits at most in the shapes used, so
  // the value fits an int.
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// 1..12 for the English name of a month or its first three letters, else 0.
int monthNamed(std::string_view word) {
  constexpr std::array<std::string_view, 12> Names = {"january",   "february", "march",    "april",
                                                      "may",       "june",     "july",     "august",
                                                      "september", "october",  "november", "december"};
  if (word.size() < 3) return 0;
  for (int month = 0; month < 12; ++month) {
    const std::string_view name = Names[std::size_t(month)];
    // The word must be a prefix of the name: "Dec", "December" and "Sept" match, while "Dece" is
    // refused because it is neither three letters nor the whole name.
    if (word.size() > name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < word.size() && same; ++i) same = asciiLower(word[i]) == name[i];
    // "Sept" is as common as "Sep"; other abbreviations are three letters or the whole name.
    if (same && (word.size() == 3 || word.size() == name.size() || (month == 8 && word.size() == 4))) return month + 1;
  }
  return 0;
}

std::optional<int> yearOf(std::string_view digits) {
  if (digits.size() == 4) return numberValue(digits);
  // "26" gives 2026; years of one or three digits read as no year.
  if (digits.size() == 2) return 2000 + numberValue(digits);
  return std::nullopt;
}

bool isDayOrMonth(const Token& token) { return token.number && (token.text.size() == 1 || token.text.size() == 2); }

// A time of day after the date ("2026-12-16 00:00:00", "2026-12-16T16:30") is not part of it.
std::string_view withoutTimeOfDay(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return text;
  // Cuts at the last space or 'T' before the colon: "2026-12-16 00:00:00" keeps "2026-12-16", and
  // any blanks before the cut are dropped too.
  std::size_t end = text.find_last_of(" T", colon);
  if (end == std::string_view::npos) return text;
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

}  // namespace

std::optional<HistoryDate> readHistoryDate(std::string_view text) {
  if (const auto iso = parseIsoDate(text)) return HistoryDate{iso->year, iso->month, iso->day, false};
  text = withoutTimeOfDay(text);

  std::array<Token, 3> tokens;
  std::size_t count = 0;
  char separator = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (isAsciiDigit(c) || isAsciiLetter(c)) {
      // A fourth token means the text has none of the shapes.
      if (count == tokens.size()) return std::nullopt;
      const bool number = isAsciiDigit(c);
      std::size_t end = i;
      while (end < text.size() && (number ? isAsciiDigit(text[end]) : isAsciiLetter(text[end]))) ++end;
      tokens[count++] = {text.substr(i, end - i), separator, number};
      separator = 0;
      i = end;
    } else if (c == '/' || c == '-' || c == '.' || c == ' ' || c == ',') {
      // ", " between the day and the year counts as one separator.
      if (separator != 0 && !(separator == ',' && c == ' ')) return std::nullopt;
      separator = c;
      ++i;
    } else {
      return std::nullopt;
    }
  }
  // A separator after the last token refuses the text.
  if (separator != 0) return std::nullopt;

  if (count == 1 && tokens[0].number && tokens[0].text.size() == 8) {  // 20261216
    const std::string_view digits = tokens[0].text;
    return HistoryDate{numberValue(digits.substr(0, 4)), numberValue(digits.substr(4, 2)),
                       numberValue(digits.substr(6, 2)), false};
  }
  if (count != 3) return std::nullopt;
  const Token &a = tokens[0], &b = tokens[1], &c = tokens[2];
  // Both separators must be the same and numeric, so "16/12-2026" is refused.
  const bool sameNumericSeparators = b.before == c.before && (b.before == '/' || b.before == '-' || b.before == '.');

  if (a.number && b.number && c.number && sameNumericSeparators) {
    if (a.text.size() == 4 && isDayOrMonth(b) && isDayOrMonth(c))  // 2026/12/16
      return HistoryDate{numberValue(a.text), numberValue(b.text), numberValue(c.text), false};
    const auto year = yearOf(c.text);
    if (year && isDayOrMonth(a) && isDayOrMonth(b))  // 16/12/2026 or 12/16/26
      return HistoryDate{*year, numberValue(a.text), numberValue(b.text), true};
    return std::nullopt;
  }
  // Allows "16 Dec 2026", "16-Dec-2026" and "16 Dec, 2026", but not "16, Dec 2026".
  if (isDayOrMonth(a) && !b.number && c.number && b.before != ',' && (b.before == c.before || b.before == ' ')) {
    const int month = monthNamed(b.text);  // 16 Dec 2026, 16-Dec-2026
    const auto year = yearOf(c.text);
    if (month && year) return HistoryDate{*year, month, numberValue(a.text), false};
  }
  if (!a.number && isDayOrMonth(b) && c.number && b.before == ' ' && (c.before == ',' || c.before == ' ')) {
    const int month = monthNamed(a.text);  // Dec 16, 2026
    const auto year = yearOf(c.text);
    // This shape needs a four-digit year, so "Dec 16, 26" is refused.
    if (month && year && c.text.size() == 4) return HistoryDate{*year, month, numberValue(b.text), false};
  }
  return std::nullopt;
}

DateOrder orderShownBy(const HistoryDate& date) {
  if (!date.swappable) return DateOrder::Undecided;
  // "16/12/2026" gives DayFirst; "03/04/2026" gives Undecided.
  if (date.first > 12) return DateOrder::DayFirst;
  if (date.second > 12) return DateOrder::MonthFirst;
  return DateOrder::Undecided;
}

std::optional<CalendarDate> calendarDate(const HistoryDate& date, DateOrder order) {
  int month = date.first, day = date.second;
  // Undecided and DayFirst both read the first field as the day: "03/04/2026" becomes 3 April.
  if (date.swappable && order != DateOrder::MonthFirst) std::swap(month, day);
  if (!isCalendarDate(date.year, month, day)) return std::nullopt;
  return CalendarDate{date.year, month, day};
}

}  // namespace tarnwick::history
