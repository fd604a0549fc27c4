#include "core/text/calendar.h"

#include <gtest/gtest.h>

#include <optional>

namespace tarnwick {
namespace {

TEST(Calendar, KnowsWhichDaysExist) {
  struct Case {
    int year, month, day;
    bool exists;
  };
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

}  // namespace
}  // namespace tarnwick
