/*
 * Checks the calendar helpers against tables of dates. It covers which year, month and day triples
 * exist and which texts read as ISO dates. It also covers how a date maps to and from a count of
 * days since 1970, a weekday name, a weekday or weekend flag, and the calendar days either side.
 * Each row goes through every function, with a message or trace that names the date.
 */
#include "core/text/calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace tarnwick {
namespace {

TEST(Calendar, KnowsWhichDaysExist) {
  struct Case {
    int year, month, day;
    bool exists;
  };
  // Each month and day is checked at both ends of its range, and values that are negative or past
  // any calendar must be refused rather than wrapped or clamped.
  const Case cases[] = {
      {2024, 2, 29, true},    // every fourth year is a leap year
      {2023, 2, 29, false},   //
      {1900, 2, 29, false},   // but not a century
      {2000, 2, 29, true},    // unless it divides by 400
      {2025, 4, 30, true},    //
      {2025, 4, 31, false},   //
      {2025, 12, 31, true},   //
      {2025, 0, 1, false},    //
      {2025, 13, 1, false},   //
      {2025, 1, 0, false},    //
      {2025, 1, 32, false},   //
      {2025, 1, 271, false},  // 271 in a byte would be 15
      {2025, 257, 1, false},  // 257 in a byte would be 1
      {2025, -1, 1, false},   //
      {2025, 1, -1, false},   //
  };
  for (const Case& c : cases)
    EXPECT_EQ(isCalendarDate(c.year, c.month, c.day), c.exists) << c.year << "-" << c.month << "-" << c.day;
}

TEST(Calendar, ReadsIsoDatesAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<CalendarDate> date;
  };
  // Only a four-digit year followed by a two-digit month and day, joined by hyphens and forming a
  // real date, is read. A leading zero in the year is allowed, as 0999 shows, and anything else,
  // empty text included, gives nullopt.
  const Case cases[] = {
      {"2025-06-13", CalendarDate{2025, 6, 13}},
      {"2024-02-29", CalendarDate{2024, 2, 29}},
      {"0999-01-01", CalendarDate{999, 1, 1}},
      {"2023-02-29", std::nullopt},  // no such day
      {"2025-13-01", std::nullopt},
      {"2025-00-10", std::nullopt},
      {"2025-6-13", std::nullopt},  // fields of fixed width
      {"2025-06-1", std::nullopt},
      {"2025-06-13 ", std::nullopt},  // nothing around it
      {" 2025-06-13", std::nullopt},
      {"2025/06/13", std::nullopt},
      {"-202-06-13", std::nullopt},  // no sign
      {"2025-+6-13", std::nullopt},
      {"2025-06--1", std::nullopt},
      {"13/06/2025", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseIsoDate(c.text), c.date) << '"' << c.text << '"';
}

// Each date as <chrono> counts days (from 1970-01-01), its day of the week, and the days
// either side of it.
TEST(Calendar, CountsDaysAndTellsWeekdaysFromWeekends) {
  struct Case {
    CalendarDate date;
    int daysSince1970;
    const char* weekday;
    bool isWeekday;
    CalendarDate before, after;
  };
  // Counts before 1970 are negative, as 1969-12-31 at -1 shows. The 2099-12-31 and 2100-03-01 rows
  // check that the year 2100 is crossed with no 29 February.
  const Case cases[] = {
      {{1970, 1, 1}, 0, "Thursday", true, {1969, 12, 31}, {1970, 1, 2}},
      {{1969, 12, 31}, -1, "Wednesday", true, {1969, 12, 30}, {1970, 1, 1}},
      {{2000, 2, 29}, 11016, "Tuesday", true, {2000, 2, 28}, {2000, 3, 1}},
      {{2025, 6, 13}, 20252, "Friday", true, {2025, 6, 12}, {2025, 6, 14}},
      {{2025, 6, 14}, 20253, "Saturday", false, {2025, 6, 13}, {2025, 6, 15}},
      {{2025, 6, 15}, 20254, "Sunday", false, {2025, 6, 14}, {2025, 6, 16}},
      {{2025, 6, 16}, 20255, "Monday", true, {2025, 6, 15}, {2025, 6, 17}},
      {{2099, 12, 31}, 47481, "Thursday", true, {2099, 12, 30}, {2100, 1, 1}},
      {{2127, 12, 31}, 57707, "Wednesday", true, {2127, 12, 30}, {2128, 1, 1}},
      {{2100, 3, 1}, 47541, "Monday", true, {2100, 2, 28}, {2100, 3, 2}},  // no 29 February in 2100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.date.year) + "-" + std::to_string(c.date.month) + "-" + std::to_string(c.date.day));
    EXPECT_EQ(sysDays(c.date).time_since_epoch().count(), c.daysSince1970);
    // Both the day count and the year_month_day form must convert back to the same date, so the
    // conversions round-trip in each direction.
    EXPECT_EQ(calendarDate(std::chrono::sys_days{std::chrono::days{c.daysSince1970}}), c.date);
    EXPECT_EQ(calendarDate(yearMonthDay(c.date)), c.date);
    EXPECT_STREQ(weekdayName(c.date), c.weekday);
    EXPECT_EQ(isWeekday(c.date), c.isWeekday);
    EXPECT_EQ(previousCalendarDay(c.date), c.before);
    EXPECT_EQ(nextCalendarDay(c.date), c.after);
  }
}

}  // namespace
}  // namespace tarnwick
