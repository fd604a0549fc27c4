// Helpers for the tests of the price service's folder, its days and its commands: prices
// in quarters of a penny, dates, bytes, a store of given delisted and listed shares, and
// the program's side of a day file, merged as a download merges it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/download/day_price_file.h"
#include "core/store/generation_file.h"
#include "core/store/price_store.h"
#include "core/store/price_text.h"
#include "feed/csv/price_csv.h"

namespace tarnwick::priced {

inline constexpr SharePrice Quarter = 1 << 14, Half = 2 << 14, ThreeQuarters = 3 << 14;

inline MarketDate date(int year, int month, int day) { return makeMarketDate({year, month, day}); }

inline std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

inline std::vector<std::string> listedNames(const PriceStore& store) {
  std::vector<std::string> names;
  for (int slot = store.DelistedCount; slot < store.ShareCount(); ++slot)
    names.push_back(canonicalName(shareName(store, slot)));
  return names;
}

inline std::vector<PriceEntry> pricesFor(const std::vector<std::pair<std::string, SharePrice>>& pairs) {
  std::vector<PriceEntry> entries;
  for (const auto& [name, price] : pairs) entries.push_back({name, price, 0});
  return entries;
}

// A store whose delisted region holds `delisted` and whose listed shares are `listed`,
// every share with prices on all but the latest day.
inline PriceStore storeWith(const std::vector<std::string>& delisted, const std::vector<std::string>& listed) {
  PriceStore store;
  for (int day = 0; day < DayCount; ++day) {
    const std::chrono::year_month_day calendar{std::chrono::sys_days(std::chrono::year(2023) / 1 / 2) +
                                               std::chrono::days(day)};
    store.DayDates[day] =
        date(int(calendar.year()), int(unsigned(calendar.month())), int(unsigned(calendar.day())));
  }
  int slot = 0;
  for (const auto* names : {&delisted, &listed})
    for (const std::string& name : *names) {
      store.addShare(name);
      auto row = store.row(slot);
      for (int day = 0; day < DayCount - 1; ++day) row[day] = SharePrice(100 + slot);
      ++slot;
    }
  store.DelistedCount = std::uint16_t(delisted.size());
  return store;
}

// The program's side: the day file as sent, merged into a store that holds `listing`.
inline PriceStore mergedInto(PriceStore store, const std::vector<std::uint8_t>& body) {
  makeRoomForDays(store, 1);
  store.DayDates[DayCount - 1] = MarketDate(store.DayDates[DayCount - 2] + 1);  // any later date will do
  const auto content = parseDayPriceFile(body, store.ShareCount() - store.DelistedCount);
  EXPECT_TRUE(content);
  if (!content) return store;
  EXPECT_TRUE(fitsStore(*content, store));
  processPriceFile(store, *content, DayCount - 2);
  return store;
}

inline std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
  return readWholeFile(path).value_or(std::vector<std::uint8_t>{});
}

}  // namespace tarnwick::priced
