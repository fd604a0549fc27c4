#include "core/analysis/averages_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

constexpr int N = DayCount;

// DayCount prices in pence, day column 0 first.
using Prices = std::vector<double>;

Prices flat(double pence) { return Prices(N, pence); }

// P(d) = start + step x d.
Prices ramp(double start, double step) {
  Prices prices(N);
  for (int day = 0; day < N; ++day) prices[std::size_t(day)] = start + step * day;
  return prices;
}

// `prices` with its last columns replaced by `latest` (oldest first, ending on the latest day).
Prices endingWith(Prices prices, const std::vector<double>& latest) {
  std::copy(latest.begin(), latest.end(), prices.end() - std::ptrdiff_t(latest.size()));
  return prices;
}

// `prices` with columns before `day` unpriced.
Prices firstPricedOn(Prices prices, int day) {
  std::fill(prices.begin(), prices.begin() + day, 0.0);
  return prices;
}

SharePrice stored(double pence) {
  const int quarters = int(pence * 4);
  return SharePrice((quarters % 4) << 14 | quarters / 4);
}

int addShare(PriceStore& store, const Prices& prices) {
  const int slot = store.addShare("SH" + std::to_string(store.ShareCount()));
  for (int day = 0; day < N; ++day) store.row(slot)[day] = stored(prices[std::size_t(day)]);
  return slot;
}

// A store whose slot 0 is a delisted share priced `guard` throughout: a search or
// look-back that ran off the start of slot 1's row would read these prices.
PriceStore storeWithDelistedGuard(double guard = 16383) {
  PriceStore store;
  addShare(store, flat(guard));
  store.DelistedCount = 1;
  return store;
}

AverageListSettings unfiltered(AverageType type, AveragePeriods periods) {
  AverageListSettings settings;
  settings.type = type;
  settings.periods = periods;
  settings.recentCrossing = false;
  return settings;
}

enum class Listed { Above, Below, Neither };

Listed listedIn(const UpDownLists& lists, int slot) {
  const bool above = std::count(lists.above.begin(), lists.above.end(), slot) == 1;
  const bool below = std::count(lists.below.begin(), lists.below.end(), slot) == 1;
  EXPECT_FALSE(above && below) << "slot " << slot << " is in both lists";
  return above ? Listed::Above : below ? Listed::Below : Listed::Neither;
}

const char* nameOf(Listed listed) {
  return listed == Listed::Above ? "Above" : listed == Listed::Below ? "Below" : "neither";
}

struct Config {
  const char* label;
  AverageType type;
  AveragePeriods periods;
};
// Exponential periods 3 and 7 (k = 1/2 and 1/4) keep the fixtures' averages exact.
const Config simple24{"simple 2/4", AverageType::Simple, {2, 4}};
const Config exp37{"exponential 3/7", AverageType::Exponential, {3, 7}};
const Config exp13{"exponential 1/3", AverageType::Exponential, {1, 3}};

TEST(AveragesLists, EqualPeriodsGiveNoLists) {
  PriceStore store;
  addShare(store, ramp(100, 1));
  addShare(store, flat(100));
  for (AverageType type : {AverageType::Simple, AverageType::Exponential}) {
    const UpDownLists lists = averagesLists(store, unfiltered(type, {20, 20}), pennyFlags(store));
    EXPECT_TRUE(lists.above.empty());
    EXPECT_TRUE(lists.below.empty());
  }
}

TEST(AveragesLists, PlacesEachShareByItsLatestAverages) {
  struct Case {
    const char* label;
    Prices prices;
    Listed simple, exponential;
  };
  const Case cases[] = {
      {"rising", ramp(100, 1), Listed::Above, Listed::Above},
      {"falling", ramp(700, -1), Listed::Below, Listed::Below},
      {"flat: equal averages count as below", flat(100), Listed::Below, Listed::Below},
      {"no price HP days before the end", endingWith(ramp(100, 1), {0, 1, 2, 3, 4, 5, 6}), Listed::Neither,
       Listed::Neither},
      {"first price HP days before the end: too short for the exponential seed", firstPricedOn(ramp(100, 1), N - 7),
       Listed::Above, Listed::Neither},
  };
  PriceStore store;
  addShare(store, ramp(100, 1));  // delisted: never listed although it rises
  store.DelistedCount = 1;
  for (const Case& c : cases) addShare(store, c.prices);

  for (const Config& config : {Config{"simple 3/7", AverageType::Simple, {3, 7}}, exp37}) {
    SCOPED_TRACE(config.label);
    const UpDownLists lists = averagesLists(store, unfiltered(config.type, config.periods), pennyFlags(store));
    EXPECT_EQ(listedIn(lists, 0), Listed::Neither) << "delisted";
    for (int i = 0; i < int(std::size(cases)); ++i) {
      SCOPED_TRACE(cases[i].label);
      const Listed expected = config.type == AverageType::Simple ? cases[i].simple : cases[i].exponential;
      EXPECT_EQ(nameOf(listedIn(lists, i + 1)), std::string(nameOf(expected)));
    }
    EXPECT_TRUE(std::is_sorted(lists.above.begin(), lists.above.end()));
    EXPECT_TRUE(std::is_sorted(lists.below.begin(), lists.below.end()));
  }
}

TEST(AveragesLists, SimpleComparisonUsesBackwardFloatSumsAndUnroundedQuotients) {
  struct Case {
    const char* label;
    AveragePeriods periods;
    std::vector<double> latest;  // oldest first
  };
  // 1. LP 150 at 14003.75, then 140 days at 15004, then ten quarter pennies. Summed from
  //    the latest day the sum is past 2^22 when the quarters come and they round away:
  //    SH = 4201123 < 2 x SL = 4201125, so Above. Summed oldest first, or exactly, SH is
  //    4201125 and the tie would go Below.
  std::vector<double> order(10, 0.25);
  order.insert(order.end(), 140, 15004);
  order.insert(order.end(), 150, 14003.75);
  // 2. SL / 25 = 9999.97 and SH / 90 = 9999.9694..., both 9999.97 once rounded to floats:
  //    only the unrounded quotients show the lower average above.
  std::vector<double> quotient(90, 10000);
  quotient[0] = 9998;      // inside the higher window only: SH is 2.75 short of 90 x 10000
  quotient[89] = 9999.25;  // latest day: SL is 0.75 short of 25 x 10000
  const Case cases[] = {
      {"sum order", {150, 300}, order},
      {"quotients compared unrounded", {25, 90}, quotient},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PriceStore store;
    addShare(store, endingWith(flat(1), c.latest));
    const UpDownLists lists = averagesLists(store, unfiltered(AverageType::Simple, c.periods), pennyFlags(store));
    EXPECT_EQ(nameOf(listedIn(lists, 0)), std::string("Above"));
  }
  ASSERT_EQ(float(9999.97), float((900000.0 - 2.75) / 90)) << "fixture 2 must round to equal floats";
}

TEST(AveragesLists, CrossingLookBackCoversTheLastNDays) {
  const Prices jumpedToday = endingWith(flat(100), {110});
  const Prices jumpedYesterday = endingWith(flat(100), {110, 110});
  const Prices fellThroughToday = endingWith(flat(100), {110, 90});  // above yesterday, below (tie or under) today
  const Prices droppedFromTie = endingWith(flat(100), {90});         // equal averages were already below
  const Prices rising = ramp(100, 1);
  const Prices flatShare = flat(100);
  const Prices* shares[] = {&jumpedToday, &jumpedYesterday, &fellThroughToday, &droppedFromTie, &rising, &flatShare};

  struct Case {
    int crossingDays;
    Listed expected[6];
  };
  constexpr Listed A = Listed::Above, B = Listed::Below, X = Listed::Neither;
  const Case cases[] = {
      {1, {A, X, B, X, X, X}},  {2, {A, A, B, X, X, X}},
      {0, {A, X, B, X, X, X}},                                  // below the spin edit's range: taken as 1
      {99, {A, A, B, X, X, X}}, {N + 100, {A, A, B, X, X, X}},  // taken as DayCount
  };
  for (const Config& config : {simple24, exp37, exp13}) {
    SCOPED_TRACE(config.label);
    PriceStore store = storeWithDelistedGuard();
    for (const Prices* prices : shares) addShare(store, *prices);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "crossing days " << c.crossingDays);
      AverageListSettings settings = unfiltered(config.type, config.periods);
      settings.recentCrossing = true;
      settings.crossingDays = c.crossingDays;
      const UpDownLists lists = averagesLists(store, settings, pennyFlags(store));
      for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(testing::Message() << "share " << i);
        EXPECT_EQ(nameOf(listedIn(lists, i + 1)), std::string(nameOf(c.expected[i])));
      }
    }
  }
}

TEST(AveragesLists, SimpleLookBackStopsBeforeWindowsLeaveTheRow) {
  // HP 450 with 99 days of look-back: windows ending before column 449 would start before
  // column 0. The guard row in front makes any such read turn the averages over.
  PriceStore store = storeWithDelistedGuard();
  const int steady = addShare(store, ramp(100, 1));  // above on every day that can be computed
  Prices late(N, 100);
  for (int day = 470; day < N; ++day) late[std::size_t(day)] = 100 + (day - 469);
  const int turned = addShare(store, late);  // flat (below) up to the window ending on column 469
  AverageListSettings settings = unfiltered(AverageType::Simple, {10, 450});
  settings.recentCrossing = true;
  settings.crossingDays = 99;
  const UpDownLists lists = averagesLists(store, settings, pennyFlags(store));
  EXPECT_EQ(nameOf(listedIn(lists, steady)), std::string("neither"));
  EXPECT_EQ(nameOf(listedIn(lists, turned)), std::string("Above"));
}

TEST(AveragesLists, PriceWithinComparesTheLatestPriceWithTheHigherAverage) {
  // Rows whose higher average on the latest day is exactly 100 for a latest price x.
  auto simpleRow = [](double x) { return endingWith(flat(100), {200 - x, x}); };           // simple 2/4
  auto exponentialRow = [](double x) { return endingWith(flat(100), {300 - 2 * x, x}); };  // exponential 1/3
  struct Case {
    int percent;
    double latest;
    bool kept;
  };
  const Case cases[] = {
      {5, 96, true},   {5, 104, true},     {5, 94, false},
      {5, 106, false}, {5, 95, true},  // exactly 5% off: kept; 95 / 100 rounded to a float would lose it
      {0, 100, true},  {0, 100.25, false},
  };
  for (const Config& config : {simple24, exp13}) {
    SCOPED_TRACE(config.label);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.percent << "% with latest price " << c.latest);
      PriceStore store;
      addShare(store, config.type == AverageType::Simple ? simpleRow(c.latest) : exponentialRow(c.latest));
      AverageListSettings settings = unfiltered(config.type, config.periods);
      settings.priceWithin = true;
      settings.percentDiff = c.percent;
      EXPECT_EQ(listedIn(averagesLists(store, settings, pennyFlags(store)), 0) != Listed::Neither, c.kept);
    }
  }
}

TEST(AveragesLists, ParallelFiltersKeepSharesWhoseAveragesBothMoveTheListsWay) {
  enum Verdict { AboveRising, AboveNotRising, BelowFalling, BelowNotFalling };
  const Config simple23{"simple 2/3", AverageType::Simple, {2, 3}};
  const Config configs[] = {simple23, exp37, exp13};
  // The flat share comes first, after a guard row that would make a search running off
  // its row's start find a fall: a higher price for the simple comparison, a lower one
  // for the exponential backward step. (With a lower period of 1 a price that never
  // changes leaves the higher average flat as well, so there the bound cannot show.)
  const double guards[] = {16383, 1, 16383};
  struct Case {
    const char* label;
    Prices prices;
    Verdict verdict[3];  // per config above
  };
  Prices alternating(N);  // 100 on the latest day, 110 the day before, and so on
  for (int day = 0; day < N; ++day) alternating[std::size_t(day)] = (N - 1 - day) % 2 == 0 ? 100 : 110;
  const Case cases[] = {
      // Nothing ever changes: the search for the last move ends at the row's start.
      {"flat", flat(100), {BelowNotFalling, BelowNotFalling, BelowNotFalling}},
      {"rising", ramp(100, 1), {AboveRising, AboveRising, AboveRising}},
      {"falling", ramp(700, -1), {BelowFalling, BelowFalling, BelowFalling}},
      // The price fell on the latest day, the exponential 3-day average still rose.
      {"jump then a smaller fall", endingWith(flat(100), {120, 115}), {AboveRising, AboveRising, AboveNotRising}},
      // The latest price is up on 2 days before, down on 3 days before.
      {"lower rising, higher falling",
       endingWith(flat(100), {120, 100, 100, 110}),
       {AboveNotRising, AboveRising, AboveRising}},
      // The latest price equals that 2 days before: the day before decides the lower average.
      {"latest equals the price a lower period before",
       endingWith(ramp(100, 1), {600, 597}),
       {AboveRising, AboveNotRising, BelowFalling}},
      // A 2-day simple average of an alternating price never changes.
      {"alternating", alternating, {AboveNotRising, BelowFalling, BelowFalling}},
  };
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(configs[k].label);
    PriceStore store = storeWithDelistedGuard(guards[k]);
    for (const Case& c : cases) addShare(store, c.prices);
    for (const bool rising : {false, true}) {
      for (const bool falling : {false, true}) {
        SCOPED_TRACE(testing::Message() << "rising " << rising << ", falling " << falling);
        AverageListSettings settings = unfiltered(configs[k].type, configs[k].periods);
        settings.rising = rising;
        settings.falling = falling;
        const UpDownLists lists = averagesLists(store, settings, pennyFlags(store));
        for (int i = 0; i < int(std::size(cases)); ++i) {
          SCOPED_TRACE(cases[i].label);
          const Verdict v = cases[i].verdict[k];
          const bool above = v == AboveRising || v == AboveNotRising;
          const bool dropped = (v == AboveNotRising && rising) || (v == BelowNotFalling && falling);
          const Listed expected = dropped ? Listed::Neither : above ? Listed::Above : Listed::Below;
          EXPECT_EQ(nameOf(listedIn(lists, i + 1)), std::string(nameOf(expected)));
        }
      }
    }
  }
}

TEST(AveragesLists, ScopeFollowsThePennyFlagsGiven) {
  // All three rows are far above penny prices; the flags alone decide.
  PriceStore store;
  for (int i = 0; i < 3; ++i) addShare(store, ramp(100 + i, 1));
  const std::vector<bool> pennies = {false, true, false};
  struct Case {
    Scope scope;
    std::vector<int> above;
  };
  for (const Case& c :
       {Case{Scope::AllShares, {0, 1, 2}}, Case{Scope::NoPennies, {0, 2}}, Case{Scope::OnlyPennies, {1}}}) {
    SCOPED_TRACE(int(c.scope));
    AverageListSettings settings = unfiltered(AverageType::Simple, {3, 7});
    settings.scope = c.scope;
    const UpDownLists lists = averagesLists(store, settings, pennies);
    EXPECT_EQ(lists.above, c.above);
    EXPECT_TRUE(lists.below.empty());
  }
}

}  // namespace
}  // namespace tarnwick
