// Calendar days as the program reads and writes them: a date's year, month and day, the
// one reader of the ISO form "2025-06-13", the one conversion to and from <chrono>'s days,
// the day of the week, and the local date of today.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace tarnwick {

struct CalendarDate {
  int year = 0, month = 0, day = 0;
  friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// True when the month is 1..12 and the day exists in it that year.
bool isCalendarDate(int year, int month, int day);

// "YYYY-MM-DD" with exactly those digits, naming a day that exists; nullopt for
// anything else (no sign, no blanks, no shorter fields).
std::optional<CalendarDate> parseIsoDate(std::string_view text);

// A real date as <chrono> counts days, and back: for the arithmetic of days and months.
std::chrono::year_month_day yearMonthDay(const CalendarDate& date);
std::chrono::sys_days sysDays(const CalendarDate& date);
// Takes a std::chrono::sys_days too, which converts to a year_month_day.
CalendarDate calendarDate(const std::chrono::year_month_day& date);

// The English name of a real date's day of the week: "Monday" ... "Sunday".
const char* weekdayName(const CalendarDate& date);
// True from Monday to Friday; false on a Saturday or a Sunday, when markets do not trade.
bool isWeekday(const CalendarDate& date);

// The day after and the day before a real date.
CalendarDate nextCalendarDay(const CalendarDate& date);
CalendarDate previousCalendarDay(const CalendarDate& date);

// Today's date where the program runs, in the local time zone.
CalendarDate localToday();

}  // namespace tarnwick
