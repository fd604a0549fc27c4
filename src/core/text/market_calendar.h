// The London market's calendar: it trades on weekdays less the bank holidays of England
// and Wales, and closes at 16:30 London time. The holidays are worked out by their rules,
// year by year (the few days that broke them are listed), and London's clock from UTC by
// the rules of British Summer Time, so that nothing depends on the machine's time zone.
#pragma once

#include <chrono>
#include <vector>

#include "core/text/calendar.h"

namespace tarnwick {

// Easter Sunday of a year of the Gregorian calendar.
CalendarDate easterSunday(int year);

// The bank holidays of England and Wales in a year, in date order: New Year's Day, Good
// Friday, Easter Monday, the early May bank holiday (the first Monday of May), the spring
// one (the last Monday of May), the summer one (the last Monday of August), Christmas Day
// and Boxing Day. New Year's Day, Christmas Day and Boxing Day falling at a weekend are
// kept on the next weekday that is not already one. The days proclaimed instead of these
// or besides them (jubilees, royal weddings and funerals, the coronation) are listed from
// 1995 on. The rules hold from 1978, when the early May holiday began.
std::vector<CalendarDate> bankHolidays(int year);
bool isBankHoliday(const CalendarDate& date);

// True on a day the London market trades: a weekday that is no bank holiday.
bool isMarketDay(const CalendarDate& date);
// The latest market day strictly before a date.
CalendarDate previousMarketDay(const CalendarDate& date);

// London's offset from UTC at a moment: none in winter (GMT), an hour in British Summer
// Time, from 01:00 UTC on the last Sunday of March to 01:00 UTC on the last Sunday of
// October.
std::chrono::minutes londonUtcOffset(std::chrono::sys_seconds now);

// The market closes at 16:30 London time.
inline constexpr std::chrono::minutes LondonClose = std::chrono::hours{16} + std::chrono::minutes{30};

// The latest market day whose close has passed at `now` (UTC), London's clock being `offset`
// ahead of UTC then: today once it is 16:30 there, if today is a market day; else the
// market day before.
CalendarDate latestClosedMarketDay(std::chrono::sys_seconds now, std::chrono::minutes offset);
// The same with London's offset at `now`.
CalendarDate latestClosedMarketDay(std::chrono::sys_seconds now);

}  // namespace tarnwick
