#include "core/text/market_calendar.h"

#include <algorithm>

namespace tarnwick {
namespace {

namespace chr = std::chrono;

// A bank holiday proclaimed for one year: in place of one of the usual days, or besides
// them when `replaced` is no date (year 0).
struct ProclaimedDay {
  CalendarDate day;
  CalendarDate replaced;
};
constexpr ProclaimedDay Proclaimed[] = {
    {{1995, 5, 8}, {1995, 5, 1}},   // the fiftieth anniversary of VE Day, for the early May holiday
    {{1999, 12, 31}, {}},           // the millennium
    {{2002, 6, 3}, {}},             // the Golden Jubilee
    {{2002, 6, 4}, {2002, 5, 27}},  // the spring holiday moved beside it
    {{2011, 4, 29}, {}},            // a royal wedding
    {{2012, 6, 4}, {2012, 5, 28}},  // the spring holiday moved beside the Diamond Jubilee
    {{2012, 6, 5}, {}},             // the Diamond Jubilee
    {{2020, 5, 8}, {2020, 5, 4}},   // the seventy-fifth anniversary of VE Day, for the early May holiday
    {{2022, 6, 2}, {2022, 5, 30}},  // the spring holiday moved beside the Platinum Jubilee
    {{2022, 6, 3}, {}},             // the Platinum Jubilee
    {{2022, 9, 19}, {}},            // a state funeral
    {{2023, 5, 8}, {}},             // the coronation
};

// Adds a holiday of a fixed date, or the next weekday that is not already a holiday when
// it falls at a weekend.
void keepOnWeekday(std::vector<chr::sys_days>& days, chr::sys_days day) {
  while (!isWeekday(calendarDate(day)) || std::find(days.begin(), days.end(), day) != days.end()) day += chr::days{1};
  days.push_back(day);
}

}  // namespace

// The Gregorian computus as Meeus gives it (after the anonymous algorithm of 1876).
CalendarDate easterSunday(int year) {
  const int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
  const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  const int monthAndDay = h + l - 7 * m + 114;
  return {year, monthAndDay / 31, monthAndDay % 31 + 1};
}

std::vector<CalendarDate> bankHolidays(int year) {
  const chr::year y{year};
  std::vector<chr::sys_days> days;
  keepOnWeekday(days, chr::sys_days{y / chr::January / 1});
  const chr::sys_days easter = sysDays(easterSunday(year));
  days.push_back(easter - chr::days{2});
  days.push_back(easter + chr::days{1});
  days.push_back(chr::sys_days{y / chr::May / chr::Monday[1]});
  days.push_back(chr::sys_days{y / chr::May / chr::Monday[chr::last]});
  days.push_back(chr::sys_days{y / chr::August / chr::Monday[chr::last]});
  keepOnWeekday(days, chr::sys_days{y / chr::December / 25});
  keepOnWeekday(days, chr::sys_days{y / chr::December / 26});
  for (const ProclaimedDay& proclaimed : Proclaimed) {
    if (proclaimed.day.year != year) continue;
    if (proclaimed.replaced.year != 0) std::erase(days, sysDays(proclaimed.replaced));
    days.push_back(sysDays(proclaimed.day));
  }
  std::sort(days.begin(), days.end());
  std::vector<CalendarDate> holidays;
  holidays.reserve(days.size());
  for (const chr::sys_days day : days) holidays.push_back(calendarDate(day));
  return holidays;
}

bool isBankHoliday(const CalendarDate& date) {
  const std::vector<CalendarDate> holidays = bankHolidays(date.year);
  return std::find(holidays.begin(), holidays.end(), date) != holidays.end();
}

bool isMarketDay(const CalendarDate& date) { return isWeekday(date) && !isBankHoliday(date); }

CalendarDate previousMarketDay(const CalendarDate& date) {
  CalendarDate day = previousCalendarDay(date);
  while (!isMarketDay(day)) day = previousCalendarDay(day);
  return day;
}

chr::minutes londonUtcOffset(chr::sys_seconds now) {
  const chr::year year = chr::year_month_day{chr::floor<chr::days>(now)}.year();
  const chr::sys_seconds summerFrom = chr::sys_days{year / chr::March / chr::Sunday[chr::last]} + chr::hours{1};
  const chr::sys_seconds summerTo = chr::sys_days{year / chr::October / chr::Sunday[chr::last]} + chr::hours{1};
  return now >= summerFrom && now < summerTo ? chr::hours{1} : chr::hours{0};
}

CalendarDate latestClosedMarketDay(chr::sys_seconds now, chr::minutes offset) {
  // London's clock read as though it were UTC: its date and the time of day there.
  const chr::sys_seconds london = now + offset;
  const chr::sys_days londonDay = chr::floor<chr::days>(london);
  const CalendarDate today = calendarDate(londonDay);
  if (london - londonDay >= LondonClose && isMarketDay(today)) return today;
  return previousMarketDay(today);
}

CalendarDate latestClosedMarketDay(chr::sys_seconds now) { return latestClosedMarketDay(now, londonUtcOffset(now)); }

}  // namespace tarnwick
