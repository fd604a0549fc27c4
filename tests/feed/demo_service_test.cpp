// The demo market's service folder, its day files merged as a download merges them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/download/day_price_file.h"
#include "feed/demo/market_generator.h"
#include "feed/service/price_service.h"
#include "feed/service/service_folder.h"
#include "support/service_fixture.h"
#include "support/temp_folder.h"

namespace tarnwick::priced {
namespace {

// The day files the demo writes, merged as a download merges them, bring the demo's
// prices file to the store of the market's last day.
TEST(PricedDemo, DayFilesBringThePricesFileUpToTheLastMarketDay) {
  const demo::DemoMarket market =
      demo::generateMarket({.seed = 11, .today = {2025, 6, 18}, .shareCount = 600, .missingDays = 40});
  TempFolder folder;
  ASSERT_EQ(demo::writeServiceFolder(folder.path(), market), std::vector<std::string>{});

  PriceStore store = demo::storeUpTo(market, market.storeEnd);
  const std::vector<DayRecord> days = daysAfter(folder.path(), store.DayDates.back());
  ASSERT_EQ(days.size(), 40u);
  const int n = int(days.size());
  makeRoomForDays(store, n);
  int delistings = 0, newShares = 0, revisions = 0;
  for (int i = 0; i < n; ++i) {
    const int column = DayCount - n + i;
    store.DayDates[column] = days[i].date;
    const auto content = parseDayPriceFile(days[i].body, store.ShareCount() - store.DelistedCount);
    ASSERT_TRUE(content) << i;
    ASSERT_TRUE(fitsStore(*content, store)) << i;
    delistings += int(content->delistings.size());
    newShares += int(content->newShares.size());
    revisions += int(content->revisions.size());
    processPriceFile(store, *content, column - 1);
  }
  EXPECT_GT(delistings, 0);
  EXPECT_GT(newShares, 0);
  EXPECT_GT(revisions, 0);
  const int lastDay = int(market.days.size()) - 1;
  EXPECT_EQ(store, demo::storeUpTo(market, lastDay));

  std::string error;
  const auto listing = readListing(folder.path(), error);
  ASSERT_TRUE(listing) << error;
  EXPECT_EQ(listing->latest, market.days.back());
  EXPECT_EQ(listing->names, listedNames(store));

  // A second run replaces the first.
  writeBytes(folder.path() / "250101.dat", {1, 2, 3});
  ASSERT_EQ(demo::writeServiceFolder(folder.path(), market), std::vector<std::string>{});
  EXPECT_EQ(listDayFiles(folder.path()).size(), 40u);
}

}  // namespace
}  // namespace tarnwick::priced
