// The dates of price history: every shape the files write, what a date tells of its
// file's order of day and month, the calendar day each order gives, and the texts that
// must not read as a date at all.

#include "feed/history/history_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/store/price_text.h"

namespace tarnwick::history {
namespace {

// "2026-12-16", or "none" when the order gives no real day.
std::string dayText(const std::optional<CalendarDate>& date) { return date ? isoDateText(*date) : "none"; }

TEST(HistoryDate, ReadsEveryShapeAndTellsTheFilesOrder) {
  struct Case {
    const char* text;
    DateOrder shown;       // what the date tells of its file's order
    const char* dayFirst;  // the day read day first (or as written when not numeric)
    const char* monthFirst;
  };
  constexpr auto Undecided = DateOrder::Undecided, DayFirst = DateOrder::DayFirst, MonthFirst = DateOrder::MonthFirst;
  const Case cases[] = {
      // Year first, and the forms with a month name: one reading whatever the order.
      {"2026-12-16", Undecided, "2026-12-16", "2026-12-16"},
      {"2026-03-04", Undecided, "2026-03-04", "2026-03-04"},
      {"20261216", Undecided, "2026-12-16", "2026-12-16"},
      {"2026/1/5", Undecided, "2026-01-05", "2026-01-05"},
      {"2026.12.16", Undecided, "2026-12-16", "2026-12-16"},
      {"2026-12-16 00:00:00", Undecided, "2026-12-16", "2026-12-16"},
      {"2026-12-16T16:30:00Z", Undecided, "2026-12-16", "2026-12-16"},
      {"16 Dec 2026", Undecided, "2026-12-16", "2026-12-16"},
      {"16-Dec-2026", Undecided, "2026-12-16", "2026-12-16"},
      {"16-dec-26", Undecided, "2026-12-16", "2026-12-16"},
      {"16/DEC/2026", Undecided, "2026-12-16", "2026-12-16"},
      {"3 March 2026", Undecided, "2026-03-03", "2026-03-03"},
      {"16 Sept 2026", Undecided, "2026-09-16", "2026-09-16"},
      {"Dec 16, 2026", Undecided, "2026-12-16", "2026-12-16"},
      {"December 16, 2026", Undecided, "2026-12-16", "2026-12-16"},
      {"Dec 16 2026", Undecided, "2026-12-16", "2026-12-16"},
      {"16 Dec 2026 16:30", Undecided, "2026-12-16", "2026-12-16"},
      // Day and month in the file's order: a field above 12 settles it.
      {"16/12/2026", DayFirst, "2026-12-16", "none"},
      {"16-12-2026", DayFirst, "2026-12-16", "none"},
      {"16.12.26", DayFirst, "2026-12-16", "none"},
      {"12/16/26", MonthFirst, "none", "2026-12-16"},
      {"12/16/2026 4:30", MonthFirst, "none", "2026-12-16"},
      {"03/04/2026", Undecided, "2026-04-03", "2026-03-04"},
      {"1/5/2026", Undecided, "2026-05-01", "2026-01-05"},
      // A two-digit year is in the 2000s, whatever its digits.
      {"16/12/99", DayFirst, "2099-12-16", "none"},
      // Fields that read but name no day.
      {"30/2/2024", DayFirst, "none", "none"},
      {"29/2/2024", DayFirst, "2024-02-29", "none"},
      {"29.02.2100", DayFirst, "none", "none"},  // not a leap year
      {"29-02-2000", DayFirst, "2000-02-29", "none"},
      {"13/13/2026", DayFirst, "none", "none"},
      {"00/01/2026", Undecided, "none", "none"},
      {"2026-02-30", Undecided, "none", "none"},
      {"16122026", Undecided, "none", "none"},  // day first without separators: month 20, no day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto date = readHistoryDate(c.text);
    ASSERT_TRUE(date);
    EXPECT_EQ(orderShownBy(*date), c.shown);
    EXPECT_EQ(dayText(calendarDate(*date, DayFirst)), c.dayFirst);
    EXPECT_EQ(dayText(calendarDate(*date, MonthFirst)), c.monthFirst);
    // A file whose order is left open reads its dates day first.
    EXPECT_EQ(dayText(calendarDate(*date, Undecided)), c.dayFirst);
  }
}

TEST(HistoryDate, ReadsNoDateFromTextOfNoShape) {
  const char* const cases[] = {
      "",
      "2026",
      "16/12",
      "16/12/2026/1",
      "1/2/3",        // a year of one digit
      "16/12/202",    // or of three
      "016/12/2026",  // a day of three digits
      "16/12-2026",   // two separators
      "16//12/2026",
      "16 Dex 2026",
      "16 Ma 2026",  // a month needs three letters
      "16 Septe 2026",
      "16 Juni 2026",
      "Dec 16, 26",  // a month first wants all four digits of the year
      "Tue 16 Dec 2026",
      "46007",  // a spreadsheet's serial day number
      "46007.5",
      "2026-12-16x",
      "4th March",
      "16_12_2026",
  };
  for (const char* text : cases) EXPECT_FALSE(readHistoryDate(text)) << text;
}

}  // namespace
}  // namespace tarnwick::history
