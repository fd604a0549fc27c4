/*
 * Writes and reads a calendar date as six digits yymmdd, with the year counted from 2000.
 */
#include "core/download/day_file_date.h"

#include <cstdio>

namespace tarnwick {

std::string yymmddText(const CalendarDate& date) {
  char text[16];
  // Each field is taken modulo 100, so year 2125 also writes "25".
  std::snprintf(text, sizeof text, "%02d%02d%02d", (date.year - 2000) % 100, date.month % 100, date.day % 100);
  return text;
}

std::optional<CalendarDate> parseYymmdd(std::string_view digits) {
  if (digits.size() != 6) return std::nullopt;
  for (const char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  const auto two = [&digits](std::size_t at) { return (digits[at] - '0') * 10 + (digits[at + 1] - '0'); };
  const CalendarDate date{2000 + two(0), two(2), two(4)};
  // Digits that form no real date, such as "250231", are refused here.
  if (!isCalendarDate(date.year, date.month, date.day)) return std::nullopt;
  return date;
}

}  // namespace tarnwick
