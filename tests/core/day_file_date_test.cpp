// The yymmdd date that names the web host's day files and heads the price server's records.
#include <gtest/gtest.h>

#include "core/download/day_file_date.h"

namespace tarnwick {
namespace {

TEST(DayFileDate, WritesAndReadsSixDigitsOfRealDatesOnly) {
  EXPECT_EQ(yymmddText({2025, 6, 13}), "250613");
  EXPECT_EQ(yymmddText({2000, 1, 1}), "000101");
  EXPECT_EQ(parseYymmdd("250613"), (CalendarDate{2025, 6, 13}));
  EXPECT_EQ(parseYymmdd("240229"), (CalendarDate{2024, 2, 29}));
  for (const char* refused : {"250229", "251301", "250600", "25061", "2506133", "25-613", "", "25061x"})
    EXPECT_FALSE(parseYymmdd(refused)) << refused;
}

}  // namespace
}  // namespace tarnwick
