// A made-up but plausible stock market for demonstrations and tests: a calendar of
// market days up to a given "today" and the full price path of every share over
// all of them, from which the prices file of any day (and later the day files of the
// days after it) can be cut. Everything follows from the seed alone: the same options
// give the same market, byte for byte, on every machine and library version.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/download/day_price_file.h"
#include "core/store/price_store.h"
#include "core/store/price_text.h"

namespace tarnwick::demo {

constexpr int MaxDemoShares = 60000;  // ShareCount is 16-bit
constexpr int MaxMissingDays = 255;   // days one download can bring

struct MarketOptions {
  std::uint64_t seed = 1;
  CalendarDate today;     // the calendar ends at the last market day on or before it
  int shareCount = 2500;  // shares in the whole model, those listed after the store included
  int missingDays = 3;    // market days after the prices file's last day
};

struct DemoMarket {
  // Every London market day (see core/text/market_calendar.h), oldest first; the last is
  // the latest market day on or before today.
  std::vector<MarketDate> days;

  struct Share {
    std::string name;  // 1 to NameWidth characters, unpadded, unique in the market
    int firstDay = 0;  // index into `days` of the first price (0: listed before the calendar)
    // Index of the last price; days.size()-1 while still listed. A share with
    // lastDay < days.size()-1 leaves the market on day lastDay+1.
    int lastDay = 0;
    bool penny = false;  // whole pence at most 50 on every day
    // One price per day of `days`: 0 outside [firstDay, lastDay] and on a few days
    // inside it when no price was delivered. firstDay and lastDay always have a price.
    std::vector<SharePrice> prices;

    bool listedOn(int day) const { return firstDay <= day && day <= lastDay; }
  };
  // Shares listed on day 0 in alphabetical order, then the later listings by first day.
  std::vector<Share> shares;

  // A price first delivered wrongly for a day and corrected with the next day's prices.
  // Share::prices holds the corrected price; the store of `day` shows `reported`.
  struct Revision {
    int share = 0;
    int day = 0;
    SharePrice reported = 0;
  };
  std::vector<Revision> revisions;  // ordered by day

  // The day index of the last column of the demo prices file (days.size()-1-missingDays).
  int storeEnd = 0;
};

// A price in pence in the stored form, as the market is made of them: to the nearest
// quarter penny below 100p, to the nearest whole penny from 100p, an exact half going to
// the even neighbour as everywhere in the core; never 0 (the least is a quarter penny) and
// at most 16383p.
SharePrice demoPrice(double pence);

// Builds the market; throws std::invalid_argument when the options make no market
// (shareCount outside 1..MaxDemoShares, missingDays outside 0..MaxMissingDays, a date
// that does not exist, or a calendar that would start before 2000 or end after 2127).
DemoMarket generateMarket(const MarketOptions& options);

// The slots of the price store as it stands after `day`: the share indexes of the
// delisted region, in the order the shares left, then those of the listed shares in
// the price service's order. The order is the one a store gets by merging day after
// day: a share leaving swaps places with the first listed share, new shares join at
// the end, and a share that leaves with at most one price in the window is dropped.
struct StoreLayout {
  std::vector<int> delisted;
  std::vector<int> listed;
};
StoreLayout layoutAt(const DemoMarket& market, int day);

// What the price service is given for market day `day` (1 <= day < days.size()): the
// price of every share listed on the day as it was first reported (a revision's
// `reported`, otherwise the price), in the order of layoutAt(day).listed, so that new
// shares come in the order they join; and the right prices of those reported wrongly the
// day before.
struct DayDelivery {
  struct Entry {
    std::string name;
    SharePrice price = 0;
  };
  std::vector<Entry> prices;
  std::vector<Entry> revisions;
};
DayDelivery deliveryOf(const DemoMarket& market, int day);

// The day file of market day `day` (1 <= day < days.size()) as the price service sends it
// to a store holding the days before, worked out from the market alone rather than through
// the service, so that tests and benchmarks can check the service and the merge against it.
DayContent dayContentOf(const DemoMarket& market, int day);

// Writes the price service's folder for the market, as tarnwick-priced makes one: the
// listing of the prices file (storeUpTo(storeEnd)), then the day file of every market day
// after it, each through tarnwick-priced's add-day with that day's delivery. Replaces what
// an earlier demo left there. Returns the reasons it failed (a market too big for the day
// files), having removed the day files again; empty on success.
std::vector<std::string> writeServiceFolder(const std::filesystem::path& folder, const DemoMarket& market);

// The price store of the DayCount market days ending with day `lastDay`
// (DayCount-1 <= lastDay < days.size()), in the slot order of layoutAt.
PriceStore storeUpTo(const DemoMarket& market, int lastDay);

}  // namespace tarnwick::demo
