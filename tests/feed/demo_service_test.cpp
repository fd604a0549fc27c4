// The demo market's service folder, its day files merged as a download merges them; the
// mark of the demo's folder; and the demo's price service as the window runs it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/download/day_price_file.h"
#include "feed/demo/demo_folder.h"
#include "feed/demo/demo_mark.h"
#include "feed/demo/demo_service.h"
#include "feed/demo/market_generator.h"
#include "feed/import/write_import.h"
#include "feed/service/price_service.h"
#include "feed/service/service_folder.h"
#include "support/loopback_service.h"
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

// The demo's folder is marked as the demo's, and stops being so once an imported market
// replaces its prices, which the demo's days would spoil.
TEST(PricedDemo, TheFolderIsMarkedUntilAnImportReplacesItsPrices) {
  TempFolder folder;
  const auto market = demo::generateMarket({.seed = 3, .today = {2026, 12, 16}, .shareCount = 50});
  const demo::DemoFolder written = demo::writeDemoFolder(folder.path(), market);
  ASSERT_TRUE(written.ok) << written.error;
  EXPECT_TRUE(demo::isDemoFolder(folder.path()));
  const auto imported = importer::writeImportedPrices(written.store, {folder.path(), std::nullopt, true});
  ASSERT_TRUE(imported.ok);
  EXPECT_FALSE(demo::isDemoFolder(folder.path()));
}

// The service answers the demo's prices file with the days after it, on a free port of
// 127.0.0.1, and stops listening when it ends.
TEST(PricedDemo, TheServiceServesTheDemoDaysUntilItEnds) {
  TempFolder folder;
  const auto market = demo::generateMarket({.seed = 3, .today = {2026, 12, 16}, .shareCount = 50});
  const demo::DemoFolder written = demo::writeDemoFolder(folder.path(), market);
  ASSERT_TRUE(written.ok) << written.error;
  const MarketDate latest = written.store.DayDates.back();
  std::uint16_t port = 0;
  {
    demo::DemoService service(folder.path());
    port = service.pricePort();
    ASSERT_NE(port, 0);
    ASSERT_NE(service.webPort(), 0);
    LoopbackConnection client(port, std::chrono::seconds(5));
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send(std::string{char(latest & 0xFF), char(latest >> 8)}));
    const auto reply = client.readToEnd();
    ASSERT_TRUE(reply);
    const std::vector<DayRecord> days = daysAfter(written.service, latest);
    EXPECT_EQ(days.size(), 3u);
    EXPECT_EQ(bytesOf(*reply), priceReply(days));
  }
  EXPECT_FALSE(LoopbackConnection(port).connected());
}

}  // namespace
}  // namespace tarnwick::priced
