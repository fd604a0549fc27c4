/*
 * Checks that stored prices count as up to date only when the latest stored market day is today or
 * later, across month and year ends.
 */
#include "core/download/up_to_date.h"

#include <gtest/gtest.h>

#include "core/store/price_text.h"

namespace tarnwick {
namespace {

TEST(UpToDate, OnlyALatestDayOfTodayOrLaterHasNothingToFetch) {
  struct Case {
    const char* what;
    MarketDate latest;
    CalendarDate today;
    bool upToDate;
  };
  // A zero date or one that is no real day, such as 31 February, is never up to date, even against
  // an earlier today.
  const Case cases[] = {
      {"the latest day is today", makeMarketDate({2025, 6, 13}), {2025, 6, 13}, true},
      {"the latest day lies ahead of the clock", makeMarketDate({2025, 6, 14}), {2025, 6, 13}, true},
      {"yesterday", makeMarketDate({2025, 6, 12}), {2025, 6, 13}, false},
      {"the last day of the month before", makeMarketDate({2025, 5, 31}), {2025, 6, 1}, false},
      {"a later day of an earlier month", makeMarketDate({2025, 5, 31}), {2025, 6, 13}, false},
      {"a later month of an earlier year", makeMarketDate({2024, 12, 31}), {2025, 1, 1}, false},
      {"an earlier month of a later year", makeMarketDate({2026, 1, 1}), {2025, 12, 31}, true},
      {"no latest date", MarketDate{0}, {2000, 1, 1}, false},
      {"a latest date that does not exist", makeMarketDate({2025, 2, 31}), {2025, 2, 28}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(pricesUpToDate(c.latest, c.today), c.upToDate) << c.what;
}

}  // namespace
}  // namespace tarnwick
