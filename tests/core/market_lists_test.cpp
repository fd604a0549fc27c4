/*
 * Tests two day-by-day market statistics over a PriceStore. allShareAverage sums each day's prices
 * of the shares in a scope and divides by the number of listed shares. recentIssues picks the
 * listed shares that have no price on the older day columns. Each test fills store rows by slot,
 * marks slot 0 delisted through DelistedCount where needed, and passes one penny flag per slot for
 * the Scope to filter on. An unset price of 0 stands for no price on that day.
 */
#include "core/analysis/market_lists.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/numbered_share.h"

namespace tarnwick {
namespace {

// Bits 14 and up hold quarters of a penny, so this is 0.25 with no whole pennies, and the expected
// averages count it as 0.25.
constexpr SharePrice QuarterPenny = SharePrice(1 << 14);

// Above 2^22 a 32-bit float holds halves only, so a quarter penny added to a large sum
// is lost while quarters summed first survive: the order of the sum shows in the result.
TEST(AllShareAverage, SumsEachDayAsAFloatInSlotOrder) {
  PriceStore store;
  const int large = 300, small = 4;
  for (int slot = 0; slot < large + small; ++slot) store.addShare(numberedShare(slot));
  const int quartersLast = 10, quartersFirst = 20;
  for (int slot = 0; slot < large + small; ++slot) {
    // Day 10 gets the 300 prices of 16383 in the low slots and the four quarters in the high
    // slots, and day 20 gets the reverse. A sum in slot order therefore meets the quarters last on
    // day 10 and first on day 20.
    store.row(slot)[quartersLast] = slot < large ? SharePrice(16383) : QuarterPenny;
    store.row(slot)[quartersFirst] = slot < small ? QuarterPenny : SharePrice(16383);
  }
  const std::vector<float> average =
      allShareAverage(store, Scope::AllShares, std::vector<bool>(std::size_t(large + small), false));

  ASSERT_EQ(average.size(), std::size_t(DayCount));
  // 300 × 16383 = 4914900 is already past 2^22, so each later 0.25 rounds away and the sum stays
  // 4914900 over the 304 shares.
  EXPECT_EQ(average[quartersLast], 4914900.0f / 304.0f);
  // The four quarters first make 1.0, and 1 + 4914900 = 4914901 is still exact in a float below
  // 2^23.
  EXPECT_EQ(average[quartersFirst], 4914901.0f / 304.0f);
  EXPECT_NE(average[quartersLast], average[quartersFirst]);
  // Day 0 holds no prices at all, so its average is 0.
  EXPECT_EQ(average[0], 0.0f);
}

TEST(AllShareAverage, DividesTheSumInScopeByAllListedShares) {
  PriceStore store;
  store.addShare("GONE");  // delisted, still summed
  store.addShare("PENNY");
  store.addShare("SOLID");
  // Slot 0 is delisted, so its price still enters the sum but the divisor is the 2 listed shares.
  store.DelistedCount = 1;
  const int day = 123;
  store.row(0)[day] = 30;
  store.row(1)[day] = 6;
  store.row(2)[day] = 60;
  store.row(0)[day + 1] = 30;  // the other shares have no price on the next day
  const std::vector<bool> pennies{false, true, false};
  struct Case {
    Scope scope;
    float value, nextDay;
  };
  // On day 123 all shares give (30+6+60)/2 = 48, no pennies gives (30+60)/2 = 45 and only pennies
  // gives 6/2 = 3. On day 124 only the delisted non-penny 30 is priced, giving 15, 15 and 0, so
  // the divisor shrinks neither with scope nor with missing prices.
  const Case cases[] = {{Scope::AllShares, 48, 15}, {Scope::NoPennies, 45, 15}, {Scope::OnlyPennies, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.scope));
    const std::vector<float> average = allShareAverage(store, c.scope, pennies);
    EXPECT_EQ(average[day], c.value);
    EXPECT_EQ(average[day + 1], c.nextDay);
  }
}

TEST(AllShareAverage, IsZeroWithoutListedShares) {
  PriceStore delistedOnly;
  delistedOnly.addShare("GONE");
  delistedOnly.row(0)[DayCount - 1] = 100;
  delistedOnly.DelistedCount = 1;
  // Neither a store of one delisted share nor an empty store has a listed share, and the result is
  // still DayCount zeros rather than a division by zero.
  for (const PriceStore& store : {delistedOnly, PriceStore{}}) {
    SCOPED_TRACE(store.ShareCount());
    const std::vector<float> average =
        allShareAverage(store, Scope::AllShares, std::vector<bool>(std::size_t(store.ShareCount()), false));
    EXPECT_EQ(average, std::vector<float>(DayCount, 0.0f));
  }
}

TEST(RecentIssues, ListsListedSharesWithoutPriceBeforeTheLatestDays) {
  PriceStore store;
  const int latest = DayCount - 1;
  struct Share {
    const char* name;
    std::vector<int> pricedDays;
  };
  const Share shares[] = {
      {"GONE", {}},             // 0: delisted
      {"NEWEST", {latest}},     // 1
      {"OLDEST", {0, latest}},  // 2: the oldest column does not count
      {"TWO", {latest - 1}},    // 3
      {"LONG", {1}},            // 4: priced on the second-oldest column
      {"NONE", {}},             // 5
      {"HALF", {250, latest}},  // 6
      {"ONLYOLD", {0}},         // 7
  };
  for (const Share& share : shares) {
    const int slot = store.addShare(share.name);
    for (int day : share.pricedDays) store.row(slot)[day] = 40;
  }
  store.DelistedCount = 1;
  const std::vector<bool> noPennies(8, false);
  const std::vector<bool> somePennies{true, false, true, false, false, true, false, false};
  struct Case {
    int days;
    Scope scope;
    const std::vector<bool>& pennies;
    std::vector<int> slots;
  };
  // A share is listed when it has no price on columns 1 through DayCount-1-days, and column 0 is
  // ignored. At 1 day, TWO (priced on DayCount-2) is out, and at 2 days it is in. The cases fit
  // 500 columns: HALF, priced on 250, joins at 250 days, and LONG, priced on 1, joins at 499.
  const Case cases[] = {
      {1, Scope::AllShares, noPennies, {1, 2, 5, 7}},
      {2, Scope::AllShares, noPennies, {1, 2, 3, 5, 7}},
      {249, Scope::AllShares, noPennies, {1, 2, 3, 5, 7}},
      {250, Scope::AllShares, noPennies, {1, 2, 3, 5, 6, 7}},
      {498, Scope::AllShares, noPennies, {1, 2, 3, 5, 6, 7}},
      {499, Scope::AllShares, noPennies, {1, 2, 3, 4, 5, 6, 7}},
      {500, Scope::AllShares, noPennies, {1, 2, 3, 4, 5, 6, 7}},
      {500, Scope::OnlyPennies, somePennies, {2, 5}},
      {1, Scope::NoPennies, somePennies, {1, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.days << " days, scope " << int(c.scope));
    EXPECT_EQ(recentIssues(store, c.days, c.scope, c.pennies), c.slots);
  }
}

}  // namespace
}  // namespace tarnwick
