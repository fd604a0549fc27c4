// The dates of price history in the shapes data sites and spreadsheets write them:
// "2026-12-16", "20261216", "2026/12/16", "16/12/2026", "12/16/26", "16-12-2026",
// "16.12.2026", "16 Dec 2026", "16-Dec-2026", "Dec 16, 2026" (month names in English,
// short or long, any case). A two-digit year is in the 2000s.
#pragma once

#include <optional>
#include <string_view>

#include "core/text/calendar.h"

namespace tarnwick::history {

// Which of the first two fields of a numeric date is the day. A date such as "03/04/2026"
// reads either way; a file settles it for all its dates when one of them has a field above
// 12 in either place.
enum class DateOrder { Undecided, DayFirst, MonthFirst };

struct HistoryDate {
  int year = 0;
  int first = 0, second = 0;  // month and day when `swappable` is false; else as written
  bool swappable = false;     // a numeric date whose day and month follow the file's order
};

// nullopt when the text has none of the shapes; the fields may still name no real day.
std::optional<HistoryDate> readHistoryDate(std::string_view text);

// What the date tells of its file's order: DayFirst when its first field is above 12,
// MonthFirst when its second is, else Undecided.
DateOrder orderShownBy(const HistoryDate& date);

// The calendar date in the given order (an Undecided order reads the day first); nullopt
// when that is not a real day.
std::optional<CalendarDate> calendarDate(const HistoryDate& date, DateOrder order);

}  // namespace tarnwick::history
