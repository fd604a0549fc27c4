#include "core/text/calendar.h"

#include <chrono>
#include <ctime>

namespace tarnwick {
namespace {

// The value of a field of decimal digits only; nullopt when any other character is in it.
std::optional<int> digitsValue(std::string_view digits) {
  int value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::chrono::year_month_day yearMonthDay(const CalendarDate& date) {
  return std::chrono::year{date.year} / std::chrono::month{unsigned(date.month)} / std::chrono::day{unsigned(date.day)};
}

std::chrono::sys_days sysDays(const CalendarDate& date) { return std::chrono::sys_days{yearMonthDay(date)}; }

CalendarDate calendarDate(const std::chrono::year_month_day& date) {
  return {int(date.year()), int(unsigned(date.month())), int(unsigned(date.day()))};
}

bool isCalendarDate(int year, int month, int day) {
  // chrono keeps the month and day in a byte each, so larger values are refused first.
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  return yearMonthDay({year, month, day}).ok();
}

std::optional<CalendarDate> parseIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = digitsValue(text.substr(0, 4));
  const auto month = digitsValue(text.substr(5, 2));
  const auto day = digitsValue(text.substr(8, 2));
  if (!year || !month || !day || !isCalendarDate(*year, *month, *day)) return std::nullopt;
  return CalendarDate{*year, *month, *day};
}

const char* weekdayName(const CalendarDate& date) {
  constexpr const char* Names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  return Names[std::chrono::weekday{sysDays(date)}.c_encoding()];
}

bool isWeekday(const CalendarDate& date) {
  // ISO numbers the days from 1 for Monday to 7 for Sunday.
  return std::chrono::weekday{sysDays(date)}.iso_encoding() <= 5;
}

CalendarDate nextCalendarDay(const CalendarDate& date) { return calendarDate(sysDays(date) + std::chrono::days{1}); }
CalendarDate previousCalendarDay(const CalendarDate& date) {
  return calendarDate(sysDays(date) - std::chrono::days{1});
}

// The C++20 time zones of <chrono> are not in every standard library the program is built
// with; localtime_r gives the same local date.
CalendarDate localToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace tarnwick
