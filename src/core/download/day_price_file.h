// A day's prices as the price service delivers them: a size estimate and a zlib stream
// holding the day's revisions, delistings, new shares and prices. Everything is parsed
// and checked against the store before anything of it is merged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/store/price_store.h"

namespace tarnwick {

// The most a day's data may inflate to; a real day is tens of kilobytes.
constexpr std::size_t MaxInflatedDayBytes = 1 << 20;
// The longest DayPriceFile body the service may send.
constexpr std::size_t MaxDayFileBytes = 8192;

struct DayContent {
  struct Revision {
    std::uint16_t position;  // counted from the first listed share
    SharePrice price;
    friend bool operator==(const Revision&, const Revision&) = default;
  };
  std::vector<Revision> revisions;
  std::vector<std::uint16_t> delistings;  // positions counted from the first listed share
  std::vector<std::string> newShares;     // NameWidth characters each
  std::vector<SharePrice> prices;         // one per share listed after the delistings, new shares last

  friend bool operator==(const DayContent&, const DayContent&) = default;
};

// Inflates and reads a DayPriceFile body; nullopt when it does not inflate, inflates past
// the cap, or its counts overrun the data. `listedShares` (ShareCount - DelistedCount of
// the store it will be merged into) fixes the number of day prices, which is not written.
std::optional<DayContent> parseDayPriceFile(std::span<const std::uint8_t> body, int listedShares);
// The same for a day whose listing after it is known, as a price service knows its latest
// day's: `listedAfter` is the number of day prices.
std::optional<DayContent> parseDayPriceFileListing(std::span<const std::uint8_t> body, int listedAfter);

// True when every position of the content lies within the listed shares of the store,
// no share is delisted twice, there is one day price per share listed after the merge,
// and the new shares keep ShareCount within 16 bits.
bool fitsStore(const DayContent& content, const PriceStore& store);

// Writes a DayPriceFile body (the estimate and the deflated data) for the content.
std::vector<std::uint8_t> encodeDayPriceFile(const DayContent& content);

// Moves the window of day columns on by n (1..DayCount) days: dates and prices move left,
// the last n columns of every row become 0; their dates are the caller's to set.
void makeRoomForDays(PriceStore& store, int n);

// What a merge did besides the prices, for the lists and the portfolio.
struct MergeReport {
  std::vector<std::string> delisted;  // names that left the market and stay as delisted shares
  std::vector<std::string> removed;   // names whose slots were deleted (taken over or short-lived)
};

// Merges a checked day into day column `previousDay` + 1, whose date the caller has set:
// revisions of the day before, delistings, new shares taking over a delisted namesake's
// history, the day's prices, and short-lived shares removed.
MergeReport processPriceFile(PriceStore& store, const DayContent& content, int previousDay);

}  // namespace tarnwick
