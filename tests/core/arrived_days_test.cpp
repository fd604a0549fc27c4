#include "core/download/arrived_days.h"

#include <gtest/gtest.h>

#include "support/store_fixture.h"

namespace tarnwick {
namespace {

// The store's last columns are 18/1/22, 19/1/22 and 20/1/22 (HistoryFrom2020); the
// latest day before the download is the column `back` places before the last.
TEST(ArrivedDays, CountsAndNamesTheDaysAfterTheLatestBefore) {
  struct Case {
    const char* what;
    int back;
    int count;
    const char* text;
  };
  const Case cases[] = {
      {"none", 0, 0, NoNewDayMessage},
      {"one", 1, 1, "1 market day arrived: 20/1/22"},
      {"three", 3, 3, "3 market days arrived: 18/1/22 to 20/1/22"},
      {"every column", DayCount, DayCount, "500 market days arrived: 1/1/20 to 20/1/22"},
  };
  const PriceStore store = testStore(2, 0);
  for (const Case& c : cases) {
    const MarketDate latestBefore = c.back == DayCount ? MarketDate{0} : store.DayDates[DayCount - 1 - c.back];
    const ArrivedDays days = arrivedDays(store, latestBefore);
    EXPECT_EQ(days.count, c.count) << c.what;
    EXPECT_EQ(arrivedDaysText(days), c.text) << c.what;
  }
}

// A store whose earliest columns have no date yet: the empty columns are no days.
TEST(ArrivedDays, ColumnsWithoutADateAreNoDays) {
  const ArrivedDays days = arrivedDays(shortHistory(), 0);
  EXPECT_EQ(days.count, ShortHistoryDays);
  EXPECT_EQ(arrivedDaysText(days), "20 market days arrived: 16/11/26 to 11/12/26");
}

}  // namespace
}  // namespace tarnwick
