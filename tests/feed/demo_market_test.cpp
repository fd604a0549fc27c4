#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "core/download/day_price_file.h"
#include "feed/demo/market_generator.h"

namespace tarnwick {
namespace {

using demo::DemoMarket;
using demo::generateMarket;
using demo::MarketOptions;
using demo::storeUpTo;

constexpr CalendarDate Today{2025, 6, 18};

const DemoMarket& standardMarket() {
  static const DemoMarket market = generateMarket({.seed = 1, .today = Today});
  return market;
}

std::chrono::sys_days toSysDays(MarketDate date) {
  const CalendarDate d = marketDateParts(date);
  return std::chrono::sys_days(std::chrono::year(d.year) / d.month / d.day);
}

TEST(DemoMarket, SameSeedGivesSameMarketAndOtherSeedsDiffer) {
  const MarketOptions options{.seed = 42, .today = Today, .shareCount = 300};
  const DemoMarket a = generateMarket(options);
  const DemoMarket b = generateMarket(options);
  EXPECT_EQ(storeUpTo(a, a.storeEnd), storeUpTo(b, b.storeEnd));
  const int last = int(a.days.size()) - 1;
  EXPECT_EQ(storeUpTo(a, last), storeUpTo(b, last));

  MarketOptions other = options;
  other.seed = 43;
  const DemoMarket c = generateMarket(other);
  EXPECT_NE(storeUpTo(a, a.storeEnd).NameBlock, storeUpTo(c, c.storeEnd).NameBlock);
  EXPECT_NE(storeUpTo(a, a.storeEnd).PriceMatrix, storeUpTo(c, c.storeEnd).PriceMatrix);
}

// The calendar skips weekends and bank holidays (moved to a weekday when they fall on
// a weekend), and the store stops three market days short of the latest one.
TEST(DemoMarket, CalendarEndsAtLatestMarketDayAndStoreEndsThreeMarketDaysBefore) {
  struct Case {
    CalendarDate today, latest, storeLast;
  };
  const Case cases[] = {
      {{2025, 6, 18}, {2025, 6, 18}, {2025, 6, 13}},     // plain weekdays
      {{2025, 4, 22}, {2025, 4, 22}, {2025, 4, 15}},     // Good Friday and Easter Monday
      {{2024, 12, 28}, {2024, 12, 27}, {2024, 12, 20}},  // a Saturday after Christmas
      {{2021, 12, 29}, {2021, 12, 29}, {2021, 12, 22}},  // Christmas on a weekend: 27th, 28th off
      {{2026, 1, 2}, {2026, 1, 2}, {2025, 12, 29}},      // New Year's Day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.today.year) + "-" + std::to_string(c.today.month) + "-" +
                 std::to_string(c.today.day));
    const DemoMarket market = generateMarket({.seed = 3, .today = c.today, .shareCount = 50});
    ASSERT_EQ(market.days.size(), std::size_t(DayCount + 3));
    EXPECT_EQ(marketDateParts(market.days.back()), c.latest);
    const PriceStore store = storeUpTo(market, market.storeEnd);
    EXPECT_EQ(marketDateParts(store.DayDates.back()), c.storeLast);
    for (std::size_t i = 0; i < market.days.size(); ++i) {
      const std::chrono::weekday weekday(toSysDays(market.days[i]));
      ASSERT_NE(weekday, std::chrono::Saturday);
      ASSERT_NE(weekday, std::chrono::Sunday);
      if (i > 0) {
        ASSERT_LT(toSysDays(market.days[i - 1]), toSysDays(market.days[i]));
      }
      const CalendarDate d = marketDateParts(market.days[i]);
      ASSERT_FALSE(d.month == 12 && (d.day == 25 || d.day == 26)) << d.year;
      ASSERT_FALSE(d.month == 1 && d.day == 1) << d.year;
    }
  }
}

// The demo's prices round as the core's do: an exact half goes to the even quarter below
// 100p and to the even penny from 100p on.
TEST(DemoMarket, RoundsPricesAsTheCoreDoes) {
  struct Case {
    double pence;
    SharePrice stored;
  };
  const Case cases[] = {
      {0.625, makePrice(0, 2)},     // 2.5 quarters: down to 2
      {0.875, makePrice(1, 0)},     // 3.5 quarters: up to 4
      {12.375, makePrice(12, 2)},   // 49.5 quarters: up to 50
      {12.125, makePrice(12, 0)},   // 48.5 quarters: down to 48
      {12.126, makePrice(12, 1)},   // past the half
      {0.1, makePrice(0, 1)},       // never 0, which means no price
      {99.875, makePrice(100, 0)},  // 399.5 quarters: up to 100p
      {99.625, makePrice(99, 2)},   // 398.5 quarters: down to 99 1/2
      {100.5, makePrice(100, 0)},   // whole pence from 100p: down to the even penny
      {101.5, makePrice(102, 0)},
      {100.75, makePrice(101, 0)},
      {16383.5, makePrice(HighestWholePence, 0)},  // 16384p is beyond the whole pence kept
      {20000, makePrice(HighestWholePence, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(demo::demoPrice(c.pence), c.stored) << c.pence;
}

TEST(DemoMarket, NamesAreUniquePaddedCapitals) {
  const PriceStore store = storeUpTo(standardMarket(), standardMarket().storeEnd);
  EXPECT_GT(store.ShareCount(), 2300);
  std::set<std::string> names;
  for (int slot = 0; slot < store.ShareCount(); ++slot) {
    const std::string name = shareName(store, slot);
    const std::size_t length = name.find_last_not_of(' ') + 1;
    ASSERT_GE(length, 1u) << slot;
    for (std::size_t i = 0; i < NameWidth; ++i) {
      const char c = name[i];
      if (i < length) {
        ASSERT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.') << '"' << name << '"';
      } else {
        ASSERT_EQ(c, ' ') << '"' << name << '"';
      }
    }
    names.insert(name);
  }
  EXPECT_EQ(names.size(), std::size_t(store.ShareCount()));
}

// The mix the lists need: penny shares, quarter pennies only on low prices, a few
// shares without a price now and then, listings and delistings.
TEST(DemoMarket, StoreHasARealisticMixOfShares) {
  const DemoMarket& market = standardMarket();
  const PriceStore store = storeUpTo(market, market.storeEnd);
  EXPECT_GE(store.DelistedCount, 5);
  EXPECT_LE(store.DelistedCount, 15);

  int pennies = 0, fractions = 0, gaps = 0, listedInWindow = 0;
  for (int slot = 0; slot < store.ShareCount(); ++slot) {
    const auto row = store.row(slot);
    if (isPennyShare(store, slot)) ++pennies;
    const auto first = std::find_if(row.begin(), row.end(), [](SharePrice p) { return p != 0; });
    const auto last = std::find_if(row.rbegin(), row.rend(), [](SharePrice p) { return p != 0; }).base();
    ASSERT_LT(first, last) << "no prices in slot " << slot;
    if (first != row.begin()) ++listedInWindow;
    gaps += int(std::count(first, last, SharePrice(0)));
    for (const SharePrice p : row) {
      if (p >> 14 == 0) continue;
      ++fractions;
      ASSERT_LT(p & WholePenceMask, 100) << "quarter penny on a high price in slot " << slot;
    }
  }
  EXPECT_GT(pennies, 200);
  EXPECT_LT(pennies, 600);
  EXPECT_GT(fractions, 0);
  EXPECT_GT(gaps, 0);
  EXPECT_LT(gaps, store.ShareCount());
  EXPECT_GT(listedInWindow, 20);
}

// A share has prices exactly from its first to its last day (but for the odd day
// without one), and the store shows it only from its listing until it leaves.
TEST(DemoMarket, PricesOnlyWhileListed) {
  const DemoMarket& market = standardMarket();
  const int lastDay = int(market.days.size()) - 1;
  for (const DemoMarket::Share& share : market.shares) {
    ASSERT_EQ(share.prices.size(), market.days.size());
    ASSERT_LE(share.firstDay, share.lastDay) << share.name;
    ASSERT_NE(share.prices[share.firstDay], 0) << share.name;
    ASSERT_NE(share.prices[share.lastDay], 0) << share.name;
    for (int d = 0; d <= lastDay; ++d) {
      if (!share.listedOn(d)) {
        ASSERT_EQ(share.prices[d], 0) << share.name << " day " << d;
      }
    }
  }

  const PriceStore store = storeUpTo(market, market.storeEnd);
  const int windowStart = market.storeEnd - DayCount + 1;
  for (int slot = 0; slot < store.ShareCount(); ++slot) {
    const std::string name = shareName(store, slot);
    const auto it = std::find_if(market.shares.begin(), market.shares.end(),
                                 [&](const DemoMarket::Share& s) { return padName(s.name) == name; });
    ASSERT_NE(it, market.shares.end()) << name;
    ASSERT_LE(it->firstDay, market.storeEnd) << name;
    const bool delisted = slot < store.DelistedCount;
    EXPECT_EQ(delisted, it->lastDay < market.storeEnd) << name;
    for (int col = 0; col < DayCount; ++col) {
      if (!it->listedOn(windowStart + col)) {
        ASSERT_EQ(store.row(slot)[col], 0) << name << " column " << col;
      }
    }
  }
}

// Bringing the store forward one day by the rules the download follows (window moves
// on, the day before is revised, leavers swap to the end of the delisted region, new
// shares join at the end, listed shares take the day's prices) gives the store that
// the market cuts for that day: the missing days can be delivered as day files.
TEST(DemoMarket, NextDayStoreFollowsFromMergingThatDay) {
  const DemoMarket market = generateMarket({.seed = 9, .today = Today, .shareCount = 800, .missingDays = 60});
  std::map<std::string, const DemoMarket::Share*> byName;
  for (const DemoMarket::Share& share : market.shares) byName[padName(share.name)] = &share;
  auto modelShare = [&](const PriceStore& store, int slot) -> const DemoMarket::Share& {
    return *byName.at(shareName(store, slot));
  };
  auto swapSlots = [](PriceStore& store, int a, int b) {
    std::swap_ranges(store.NameBlock.begin() + a * NameWidth, store.NameBlock.begin() + (a + 1) * NameWidth,
                     store.NameBlock.begin() + b * NameWidth);
    std::swap_ranges(store.row(a).begin(), store.row(a).end(), store.row(b).begin());
  };

  int leavers = 0, joiners = 0, revisions = 0;
  PriceStore merged = storeUpTo(market, market.storeEnd);
  for (int day = market.storeEnd + 1; day < int(market.days.size()); ++day) {
    const int d = merged.DelistedCount;
    std::shift_left(merged.DayDates.begin(), merged.DayDates.end(), 1);
    merged.DayDates.back() = market.days[day];
    for (int slot = 0; slot < merged.ShareCount(); ++slot) {
      const auto row = merged.row(slot);
      std::shift_left(row.begin(), row.end(), 1);
      row.back() = 0;
    }
    for (const auto& revision : market.revisions) {
      if (revision.day != day - 1) continue;
      const int slot = findShare(merged, padName(market.shares[revision.share].name)).value();
      ASSERT_GE(slot, d);
      merged.row(slot)[DayCount - 2] = market.shares[revision.share].prices[day - 1];
      ++revisions;
    }
    std::vector<int> leaving;
    for (int slot = d; slot < merged.ShareCount(); ++slot)
      if (modelShare(merged, slot).lastDay == day - 1) leaving.push_back(slot);
    for (std::size_t k = 0; k < leaving.size(); ++k) swapSlots(merged, leaving[k], d + int(k));
    for (const DemoMarket::Share& share : market.shares)
      if (share.firstDay == day) merged.addShare(share.name), ++joiners;
    for (int slot = d + int(leaving.size()); slot < merged.ShareCount(); ++slot)
      merged.row(slot)[DayCount - 1] = modelShare(merged, slot).prices[day];
    for (const auto& revision : market.revisions)
      if (revision.day == day)
        merged.row(findShare(merged, padName(market.shares[revision.share].name)).value())[DayCount - 1] =
            revision.reported;
    int stayed = 0;
    for (int k = int(leaving.size()) - 1; k >= 0; --k) {
      const auto row = merged.row(d + k);
      if (std::count_if(row.begin(), row.end(), [](SharePrice p) { return p != 0; }) <= 1)
        deleteShare(merged, d + k);
      else
        ++stayed;
    }
    merged.DelistedCount = std::uint16_t(d + stayed);
    leavers += int(leaving.size());

    ASSERT_EQ(merged, storeUpTo(market, day)) << "day " << day;
  }
  EXPECT_GT(leavers, 0);
  EXPECT_GT(joiners, 0);
  EXPECT_GT(revisions, 0);
}

// The same days as day files, merged by the core as a download merges them.
TEST(ProcessPriceFile, MergingDemoDaysGivesTheDemoStoreOfTheLastDay) {
  const demo::DemoMarket market =
      demo::generateMarket({.seed = 3, .today = {2025, 6, 18}, .shareCount = 400, .missingDays = 40});
  const int last = int(market.days.size()) - 1;
  const int missing = last - market.storeEnd;

  PriceStore store = demo::storeUpTo(market, market.storeEnd);
  makeRoomForDays(store, missing);
  int delistings = 0, newShares = 0, revisions = 0;
  for (int i = 0; i < missing; ++i) {
    const int d = market.storeEnd + 1 + i;
    const DayContent day = demo::dayContentOf(market, d);
    delistings += int(day.delistings.size());
    newShares += int(day.newShares.size());
    revisions += int(day.revisions.size());
    const auto parsed = parseDayPriceFile(encodeDayPriceFile(day), store.ShareCount() - store.DelistedCount);
    ASSERT_TRUE(parsed && fitsStore(*parsed, store)) << d;
    const int column = DayCount - missing + i;
    store.DayDates[column] = market.days[d];
    processPriceFile(store, *parsed, column - 1);
  }
  // The market must have brought every kind of change for the comparison to mean much.
  EXPECT_GT(delistings, 0);
  EXPECT_GT(newShares, 0);
  EXPECT_GT(revisions, 0);
  EXPECT_TRUE(store == demo::storeUpTo(market, last));
}

TEST(DemoMarket, RejectsOptionsThatMakeNoMarket) {
  const MarketOptions bad[] = {
      {.today = Today, .shareCount = 0},
      {.today = Today, .shareCount = demo::MaxDemoShares + 1},
      {.today = Today, .missingDays = -1},
      {.today = {2025, 2, 29}},
      {.today = {2001, 6, 1}},  // the calendar would start before 2000
  };
  for (const MarketOptions& options : bad) EXPECT_THROW(generateMarket(options), std::invalid_argument);
}

}  // namespace
}  // namespace tarnwick
