// The in-memory price table of a whole market and the operations on it that
// several parts of the program share.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/bulk_allocator.h"
#include "core/store/share_price.h"

namespace tarnwick {

constexpr int DayCount = 500;  // market-day columns kept per share
constexpr int NameWidth = 9;   // characters in one share-name slot

// A market day: bits 0-4 day, 5-8 month, 9-15 year - 2000.
using MarketDate = std::uint16_t;
// A purchase date: the same layout with year - 1950; 0 means no date.
using PurchaseDate = std::uint16_t;

struct PriceStore {
  // Slots 0 .. DelistedCount-1 hold delisted shares, the rest listed ones.
  std::uint16_t DelistedCount = 0;
  // ShareCount() name slots of NameWidth characters, blank-padded, Windows-1252.
  std::string NameBlock;
  // The date of each day column; column DayCount-1 is the latest.
  std::vector<MarketDate> DayDates = std::vector<MarketDate>(DayCount, 0);
  // ShareCount() rows of DayCount prices, one contiguous block, slot 0 first. Its
  // allocator leaves elements added by resize(n) uninitialised: grow it with
  // resize(n, 0) unless every new element is written at once.
  std::vector<SharePrice, BulkAllocator<SharePrice>> PriceMatrix;

  int ShareCount() const { return static_cast<int>(NameBlock.size()) / NameWidth; }
  std::span<SharePrice, DayCount> row(int slot) {
    return std::span<SharePrice, DayCount>(PriceMatrix.data() + std::size_t(slot) * DayCount, DayCount);
  }
  std::span<const SharePrice, DayCount> row(int slot) const {
    return std::span<const SharePrice, DayCount>(PriceMatrix.data() + std::size_t(slot) * DayCount, DayCount);
  }
  // Appends a slot with the given name (padded or cut to NameWidth) and no prices.
  int addShare(std::string_view name);

  friend bool operator==(const PriceStore&, const PriceStore&) = default;
};

// Pads with blanks, or cuts, a name to exactly NameWidth characters.
std::string padName(std::string_view name);
// The slot of the first name equal to `name` character for character; nullopt when none.
std::optional<int> findShare(const PriceStore& store, std::string_view name);
// The slot's NameWidth characters, padding included.
std::string shareName(const PriceStore& store, int slot);
// Removes the slot's name and row; later slots move down. DelistedCount is the caller's.
void deleteShare(PriceStore& store, int slot);
// The first day column that holds a market date. A store built from a shorter history
// leaves its earliest columns empty (date 0, no prices); DayCount when no column has a date.
int firstMarketDay(const PriceStore& store);
// True when the whole pence are at most 50 on every day column from DayCount-1 down to 1.
bool isPennyShare(const PriceStore& store, int slot);

}  // namespace tarnwick
