// tarnwick-scan over a store built from a history shorter than the store's day columns:
// the earliest columns hold no date and no prices, and none is printed as a market day.

#include <gtest/gtest.h>

#include <cstddef>

#include "support/store_fixture.h"
#include "tools/scan/scan_history.h"
#include "tools/scan/scan_options.h"

namespace tarnwick {
namespace {

constexpr int Days = ShortHistoryDays;  // market days of history

TEST(ShortHistory, TheScanHistoryPrintsOnlyMarketDays) {
  const PriceStore store = shortHistory();
  const auto lines = scan::historyLines(store, {false, 0}, scan::ScanOptions{});
  ASSERT_EQ(lines.size(), std::size_t(Days + 1));  // the header and one line a day
  EXPECT_EQ(lines[1].substr(0, 15), "2026-11-16,100,");
}

}  // namespace
}  // namespace tarnwick
