/*
 * Checks the calendar functions that decide when the London market trades. They cover Easter
 * Sunday worked out from the year, each year's bank holidays of England and Wales with their
 * weekend substitutes, whether a day is a market day and which market day came before it, London's
 * offset from UTC, and the latest market day whose 16:30 London close had passed at a given UTC
 * moment. Each test runs a table of cases through one or two functions, labelling every failure
 * with its case. The holiday table also checks each listed holiday one day at a time, so the
 * yearly list and the per-day answers must agree.
 */
#include "core/text/market_calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

namespace chr = std::chrono;

// Formats a date as year-month-day with no zero padding, only for failure messages: a month of 4
// and a day of 5 print as "-4-5".
std::string dateText(const CalendarDate& date) {
  return std::to_string(date.year) + "-" + std::to_string(date.month) + "-" + std::to_string(date.day);
}

// A moment given in UTC.
chr::sys_seconds utc(const CalendarDate& date, int hour, int minute, int second = 0) {
  // Adds the hours, minutes and seconds to the start of the date's day with no time zone involved,
  // so hour 23, minute 59, second 59 gives the last second of that UTC day.
  return sysDays(date) + chr::hours{hour} + chr::minutes{minute} + chr::seconds{second};
}

// Each case pairs a year with the full date expected for its Easter Sunday, so a wrong year field
// in the result fails as well as a wrong day.
TEST(MarketCalendar, FindsEasterSunday) {
  struct Case {
    int year;
    CalendarDate easter;
  };
  // Early and late ones among them: 22 March (1818, 2285) is the earliest Easter can be,
  // 25 April (2038) the latest.
  const Case cases[] = {
      {2000, {2000, 4, 23}}, {2008, {2008, 3, 23}}, {2011, {2011, 4, 24}}, {2019, {2019, 4, 21}},
      {2024, {2024, 3, 31}}, {2025, {2025, 4, 20}}, {2038, {2038, 4, 25}}, {2285, {2285, 3, 22}},
      {1818, {1818, 3, 22}},
  };
  // The year is streamed after the check so that a failure names the case it came from.
  for (const Case& c : cases) EXPECT_EQ(easterSunday(c.year), c.easter) << c.year;
}

// Whole years of bank holidays of England and Wales, as they were or are to be.
TEST(MarketCalendar, KnowsTheBankHolidaysOfEachYear) {
  struct Case {
    const char* what;
    int year;
    std::vector<CalendarDate> holidays;
  };
  // Each case lists the whole year in calendar order, substitutes and one-off holidays included,
  // so a missing, extra or misplaced day fails the whole-year comparison.
  const Case cases[] = {
      {"New Year's Day on a Saturday, kept on Monday 3rd",
       2000,
       {{2000, 1, 3},
        {2000, 4, 21},
        {2000, 4, 24},
        {2000, 5, 1},
        {2000, 5, 29},
        {2000, 8, 28},
        {2000, 12, 25},
        {2000, 12, 26}}},
      {"a royal wedding; Christmas Day on a Sunday, kept on Tuesday 27th",
       2011,
       {{2011, 1, 3},
        {2011, 4, 22},
        {2011, 4, 25},
        {2011, 4, 29},
        {2011, 5, 2},
        {2011, 5, 30},
        {2011, 8, 29},
        {2011, 12, 26},
        {2011, 12, 27}}},
      {"the spring holiday moved to June beside the Diamond Jubilee",
       2012,
       {{2012, 1, 2},
        {2012, 4, 6},
        {2012, 4, 9},
        {2012, 5, 7},
        {2012, 6, 4},
        {2012, 6, 5},
        {2012, 8, 27},
        {2012, 12, 25},
        {2012, 12, 26}}},
      {"the early May holiday moved to Friday 8th; Boxing Day on a Saturday",
       2020,
       {{2020, 1, 1},
        {2020, 4, 10},
        {2020, 4, 13},
        {2020, 5, 8},
        {2020, 5, 25},
        {2020, 8, 31},
        {2020, 12, 25},
        {2020, 12, 28}}},
      {"Christmas Day on a Saturday: Monday 27th and Tuesday 28th",
       2021,
       {{2021, 1, 1},
        {2021, 4, 2},
        {2021, 4, 5},
        {2021, 5, 3},
        {2021, 5, 31},
        {2021, 8, 30},
        {2021, 12, 27},
        {2021, 12, 28}}},
      {"the Platinum Jubilee and a state funeral",
       2022,
       {{2022, 1, 3},
        {2022, 4, 15},
        {2022, 4, 18},
        {2022, 5, 2},
        {2022, 6, 2},
        {2022, 6, 3},
        {2022, 8, 29},
        {2022, 9, 19},
        {2022, 12, 26},
        {2022, 12, 27}}},
      {"New Year's Day on a Sunday; the coronation",
       2023,
       {{2023, 1, 2},
        {2023, 4, 7},
        {2023, 4, 10},
        {2023, 5, 1},
        {2023, 5, 8},
        {2023, 5, 29},
        {2023, 8, 28},
        {2023, 12, 25},
        {2023, 12, 26}}},
      {"an ordinary year",
       2025,
       {{2025, 1, 1},
        {2025, 4, 18},
        {2025, 4, 21},
        {2025, 5, 5},
        {2025, 5, 26},
        {2025, 8, 25},
        {2025, 12, 25},
        {2025, 12, 26}}},
      {"Boxing Day on a Saturday, kept on Monday 28th",
       2026,
       {{2026, 1, 1},
        {2026, 4, 3},
        {2026, 4, 6},
        {2026, 5, 4},
        {2026, 5, 25},
        {2026, 8, 31},
        {2026, 12, 25},
        {2026, 12, 28}}},
      {"Easter in March",
       2027,
       {{2027, 1, 1},
        {2027, 3, 26},
        {2027, 3, 29},
        {2027, 5, 3},
        {2027, 5, 31},
        {2027, 8, 30},
        {2027, 12, 27},
        {2027, 12, 28}}},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE attaches the case description to every failure raised inside this loop body.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(bankHolidays(c.year), c.holidays);
    // After the whole-year comparison, each holiday is checked on its own: it must be a bank
    // holiday and must not trade. This ties isBankHoliday and isMarketDay to the same yearly list.
    for (const CalendarDate& holiday : c.holidays) {
      EXPECT_TRUE(isBankHoliday(holiday)) << dateText(holiday);
      EXPECT_FALSE(isMarketDay(holiday)) << dateText(holiday);
    }
  }
}

TEST(MarketCalendar, TradesOnWeekdaysThatAreNoBankHoliday) {
  struct Case {
    CalendarDate date;
    bool marketDay;
    CalendarDate previous;
  };
  // The expected previous day is the market day strictly before the date, whether or not the date
  // trades: the Monday case expects the Friday. The Tuesday after Easter steps back over Easter
  // Monday, the weekend and Good Friday, four days in all, to the Thursday.
  const Case cases[] = {
      {{2025, 6, 16}, true, {2025, 6, 13}},     // a Monday: the Friday before
      {{2025, 6, 14}, false, {2025, 6, 13}},    // a Saturday
      {{2025, 6, 15}, false, {2025, 6, 13}},    // a Sunday
      {{2025, 4, 22}, true, {2025, 4, 17}},     // past Easter Monday and Good Friday
      {{2025, 12, 29}, true, {2025, 12, 24}},   // past Christmas and a weekend
      {{2026, 1, 2}, true, {2025, 12, 31}},     // past New Year's Day
      {{2020, 5, 4}, true, {2020, 5, 1}},       // the first Monday of May 2020 was a market day
      {{2020, 5, 11}, true, {2020, 5, 7}},      // and its Friday was not
      {{2021, 12, 25}, false, {2021, 12, 24}},  // Christmas Day on a Saturday
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(dateText(c.date));
    EXPECT_EQ(isMarketDay(c.date), c.marketDay);
    EXPECT_EQ(previousMarketDay(c.date), c.previous);
  }
}

TEST(MarketCalendar, PutsLondonAnHourAheadInBritishSummerTime) {
  struct Case {
    chr::sys_seconds now;
    int offsetMinutes;
  };
  // The cases sit on either side of each change at 01:00 UTC on the last Sunday of March and of
  // October. One second before the March change the offset is still 0, and at 01:00 it is 60.
  // October is the reverse.
  const Case cases[] = {
      {utc({2025, 1, 15}, 12, 0), 0},       {utc({2025, 3, 30}, 0, 59, 59), 0},    // the last Sunday of March, before
                                                                                   // 01:00 UTC
      {utc({2025, 3, 30}, 1, 0), 60},                                              // and from then on
      {utc({2025, 7, 1}, 12, 0), 60},       {utc({2025, 10, 26}, 0, 59, 59), 60},  // the last Sunday of October
      {utc({2025, 10, 26}, 1, 0), 0},       {utc({2024, 3, 30}, 23, 0), 0},  // another year's Sundays: 31 March and 27
                                                                             // October
      {utc({2024, 3, 31}, 1, 0), 60},       {utc({2024, 10, 27}, 0, 30), 60},     {utc({2024, 10, 27}, 1, 30), 0},
      {utc({2024, 12, 31}, 23, 59, 59), 0},
  };
  for (const Case& c : cases) {
    // The moment has no date text here, so the trace shows it as a count of seconds since the
    // epoch.
    SCOPED_TRACE(c.now.time_since_epoch().count());
    EXPECT_EQ(londonUtcOffset(c.now), chr::minutes{c.offsetMinutes});
  }
}

// The last market day whose 16:30 London close had passed: in GMT and in summer time,
// around midnight London time, over weekends and bank holidays.
TEST(MarketCalendar, FindsTheLatestMarketDayClosed) {
  struct Case {
    const char* what;
    chr::sys_seconds now;
    int offsetMinutes;
    CalendarDate closed;
  };
  // A day counts as closed from 16:30 London time exactly, and the London date decides which day
  // it is. In summer, 15:30 UTC plus the 60-minute offset reaches 16:30, so that Friday is closed.
  // 23:30 UTC plus 60 minutes is 00:30 on the next London day, so the latest close is that new
  // day's eve rather than the day before.
  const Case cases[] = {
      {"a winter Friday, a minute before the close", utc({2025, 1, 10}, 16, 29), 0, {2025, 1, 9}},
      {"at the close", utc({2025, 1, 10}, 16, 30), 0, {2025, 1, 10}},
      {"its evening", utc({2025, 1, 10}, 23, 59), 0, {2025, 1, 10}},
      {"the Saturday", utc({2025, 1, 11}, 12, 0), 0, {2025, 1, 10}},
      {"the Monday morning", utc({2025, 1, 13}, 9, 0), 0, {2025, 1, 10}},
      {"a summer Friday at 16:29 in London", utc({2025, 6, 20}, 15, 29), 60, {2025, 6, 19}},
      {"at 16:30 in London", utc({2025, 6, 20}, 15, 30), 60, {2025, 6, 20}},
      {"00:30 on Friday in London, still Thursday in UTC", utc({2025, 6, 19}, 23, 30), 60, {2025, 6, 19}},
      {"00:30 on Saturday in London", utc({2025, 6, 20}, 23, 30), 60, {2025, 6, 20}},
      {"Easter Tuesday morning", utc({2025, 4, 22}, 8, 0), 60, {2025, 4, 17}},
      {"Christmas Eve's evening", utc({2025, 12, 24}, 17, 0), 0, {2025, 12, 24}},
      {"Boxing Day's evening", utc({2025, 12, 26}, 17, 0), 0, {2025, 12, 24}},
      {"the Monday after Christmas, before the close", utc({2025, 12, 29}, 16, 29), 0, {2025, 12, 24}},
      {"and after it", utc({2025, 12, 29}, 16, 30), 0, {2025, 12, 29}},
      {"New Year's Day", utc({2026, 1, 1}, 17, 0), 0, {2025, 12, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The offset is passed in by the case, so this overload is checked apart from londonUtcOffset.
    EXPECT_EQ(latestClosedMarketDay(c.now, chr::minutes{c.offsetMinutes}), c.closed);
  }
}

// London's clock taken from the date: the close is an hour earlier in UTC in summer.
TEST(MarketCalendar, FindsTheLatestMarketDayClosedOnLondonsOwnClock) {
  struct Case {
    const char* what;
    chr::sys_seconds now;
    CalendarDate closed;
  };
  // No offset is passed, so the calendar must take it from the moment itself. At 15:45 UTC in
  // summer time it is 16:45 in London and the day has closed. At 15:45 UTC in winter it is 15:45
  // in London, so the previous market day is returned, and after a weekend that is the Friday.
  const Case cases[] = {
      {"15:45 UTC on the first Monday of summer time", utc({2025, 3, 31}, 15, 45), {2025, 3, 31}},
      {"15:45 UTC on the Friday before", utc({2025, 3, 28}, 15, 45), {2025, 3, 27}},
      {"15:45 UTC on the last Friday of summer time", utc({2025, 10, 24}, 15, 45), {2025, 10, 24}},
      {"15:45 UTC on the Monday after it", utc({2025, 10, 27}, 15, 45), {2025, 10, 24}},
      {"16:30 UTC on that Monday", utc({2025, 10, 27}, 16, 30), {2025, 10, 27}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(latestClosedMarketDay(c.now), c.closed);
  }
}

}  // namespace
}  // namespace tarnwick
