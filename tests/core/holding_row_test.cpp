/*
 * Checks the portfolio holding row. computeHoldingCells turns a held share's padded name, price
 * paid and share count text into the day change, total change, average position, price now,
 * purchase value and current value cells, and updateHoldingRow writes those cells into a
 * PortfolioRow. averagePosition compares a share's lower and higher moving averages.
 * portfolioTotal and totalCaption add up the value cells of many rows into the total line.
 */
#include "core/portfolio/holding_row.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/store/price_text.h"

namespace tarnwick {
namespace {

const std::string Half(1, char(189));
const std::string ThreeQuarters(1, char(190));

// The stored form of a price given in pence (a whole number of quarters).
SharePrice stored(double pence) {
  const int quarters = int(pence * 4);
  return SharePrice((quarters % 4) << 14 | quarters / 4);
}

// The tests look shares up by this padded form; the bare "HELD" is expected to find no share.
const std::string Held = padName("HELD");

// One share, HELD, priced `usual` on every day but the last two.
PriceStore heldShare(double usual, double dayBefore, double latest) {
  PriceStore store;
  // OTHER takes slot 0, so HELD sits in slot 1 and has to be found by name.
  store.addShare("OTHER");
  const int slot = store.addShare("HELD");
  auto row = store.row(slot);
  for (int day = 0; day < DayCount; ++day) row[day] = stored(usual);
  row[DayCount - 2] = stored(dayBefore);
  row[DayCount - 1] = stored(latest);
  return store;
}

// Equal periods, which make the average position n/a.
const AveragePeriods Flat{5, 5};

TEST(HoldingRow, ComputesTheValuesAndChangesOfAHolding) {
  struct Case {
    const char* what;
    double dayBefore, latest;
    std::string paid, shares;
    HoldingCells cells;
  };
  // Values are pence times shares over 100, in pounds, with halves rounded to even: 250 × 10 =
  // 2500p → 25 and 262.5 × 10 = 2625p → 26.25 → 26. The day change 260 → 262.5 is 0.96% → +1, and
  // the total change 250 → 262.5 is +5.
  const Case cases[] = {
      {"the worked holding", 260, 262.5, "250", "10", {"+1", "+5", "n/a", "262" + Half, "25", "26"}},
      {"0.5 pounds round to 0", 50, 50, "50", "1", {"0", "0", "n/a", "50", "0", "0"}},
      {"1.5 pounds round to 2", 50, 50, "50", "3", {"0", "0", "n/a", "50", "2", "2"}},
      {"2.5 pounds round to 2", 50, 50, "50", "5", {"0", "0", "n/a", "50", "2", "2"}},
      {"a fall from 300 to 200", 300, 200, "300", "1", {"-33", "-33", "n/a", "200", "3", "2"}},
      {"a price paid with a fraction", 100, 100, "12" + Half, "100", {"0", "+700", "n/a", "100", "12", "100"}},
      {"no latest price", 100, 0, "250", "10", {"-100", "-100", "n/a", "0", "25", "0"}},
      {"no price the day before", 0, 105, "100", "10", {std::nullopt, "+5", "n/a", "105", "10", "10"}},
      {"a half per cent goes to even (0.5)", 200, 1, "200", "1", {"-100", "-100", "n/a", "1", "2", "0"}},
      {"a half per cent goes to even (1.5)", 200, 3, "200", "1", {"-98", "-98", "n/a", "3", "2", "0"}},
      {"negative holdings", 250, 262.5, "250", "-10", {"+5", "+5", "n/a", "262" + Half, "-25", "-26"}},
      {"no price paid", 100, 100, "-", "10", {"0", "", "n/a", "100", "0", "10"}},
      {"a number of shares that is no number", 100, 100, "100", "ten", {"0", "0", "n/a", "100", "", ""}},
      {"beyond 32 bits", 16383.75, 16383.75, "16383" + ThreeQuarters, "2147483647",
       {"0", "0", "n/a", "16383" + ThreeQuarters, "351838352015", "351838352015"}},
      {"an exact half beyond float precision", 50, 50, "50", "2147483645",
       {"0", "0", "n/a", "50", "1073741822", "1073741822"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The usual price 100 fills every day except the last two.
    const PriceStore store = heldShare(100, c.dayBefore, c.latest);
    EXPECT_EQ(computeHoldingCells(store, Held, c.paid, c.shares, Flat, AverageType::Simple), c.cells);
  }
}

TEST(HoldingRow, AShareNoLongerInTheStoreHasNoPrices) {
  // Without a share, the average position is "-" rather than n/a, the price is 0, the day change
  // is unset and the total change falls to −100.
  const HoldingCells expected{std::nullopt, "-100", "-", "0", "25", "0"};
  const PriceStore store = heldShare(100, 100, 100);
  // Tries both an unknown padded name and the bare "HELD", in the priced store and in an empty
  // one.
  for (const PriceStore& s : {store, PriceStore{}}) {
    EXPECT_EQ(computeHoldingCells(s, padName("GONE"), "250", "10", {2, 3}, AverageType::Simple), expected);
    EXPECT_EQ(computeHoldingCells(s, "HELD", "250", "10", {2, 3}, AverageType::Exponential), expected);
  }
}

TEST(HoldingRow, UpdateWritesOnlyTheComputedCells) {
  const PriceStore store = heldShare(100, 0, 105);
  PortfolioRow row;
  row[NameColumn] = Held;
  row[PricePaidColumn] = "100";
  row[PurchaseDateColumn] = "7/3/2004";
  row[SharesColumn] = "10";
  row[DayChangeColumn] = "+3";  // from before the day's price went missing
  // A zero price the day before leaves DayChangeColumn as it was. The other computed columns are
  // overwritten, and the name, price paid, purchase date and shares stay untouched.
  PortfolioRow expected = row;
  expected[TotalChangeColumn] = "+5";
  expected[AveragePosColumn] = "n/a";
  expected[PriceNowColumn] = "105";
  expected[PurchaseValueColumn] = "10";
  expected[CurrentValueColumn] = "10";
  updateHoldingRow(row, store, Flat, AverageType::Simple);
  EXPECT_EQ(row, expected);

  const PriceStore priced = heldShare(100, 100, 105);
  updateHoldingRow(row, priced, Flat, AverageType::Simple);
  // Once the day before has a price, 100 → 105 replaces the old +3.
  EXPECT_EQ(row[DayChangeColumn], "+5");
}

// HELD priced by `price(age)`, age 0 being the latest day; 0 for no price.
template <class Price>
PriceStore pricedBy(Price price) {
  PriceStore store;
  const int slot = store.addShare("HELD");
  // Column d gets the price for age DayCount − 1 − d, so column 499 is age 0.
  for (int day = 0; day < DayCount; ++day) store.row(slot)[day] = stored(price(DayCount - 1 - day));
  return store;
}

TEST(HoldingRow, AveragePositionComparesTheLowerAverageWithTheHigher) {
  const auto rising = [](int age) { return 1000.0 - age; };
  const auto falling = [](int age) { return 100.0 + age; };
  const auto flat = [](int) { return 100.0; };
  const auto recent = [](int age) { return age < 3 ? 100.0 : 0.0; };  // listed three days ago
  // The latest price a quarter above 8000: the lower average of 498 days is above the
  // higher one of 499 days by less than a float can tell apart.
  const auto hair = [](int age) { return age == 0 ? 8000.25 : 8000.0; };
  struct Case {
    const char* what;
    PriceStore store;
    AveragePeriods periods;
    AverageType type;
    std::string position;
  };
  // A rising series puts the shorter average above the longer one, giving "+". Equal averages
  // count as "-", and only equal periods give n/a. The recent case's simple averages count the 0
  // days: 100 over 3 days against 30 over 10.
  const Case cases[] = {
      {"equal periods, simple", pricedBy(rising), {5, 5}, AverageType::Simple, "n/a"},
      {"equal periods, exponential", pricedBy(rising), {5, 5}, AverageType::Exponential, "n/a"},
      {"rising, simple", pricedBy(rising), {3, 10}, AverageType::Simple, "+"},
      {"rising, exponential", pricedBy(rising), {3, 10}, AverageType::Exponential, "+"},
      {"falling, simple", pricedBy(falling), {3, 10}, AverageType::Simple, "-"},
      {"falling, exponential", pricedBy(falling), {3, 10}, AverageType::Exponential, "-"},
      {"flat: equal averages", pricedBy(flat), {28, 87}, AverageType::Simple, "-"},
      {"flat: equal exponential averages", pricedBy(flat), {28, 87}, AverageType::Exponential, "-"},
      {"days without a price count 0", pricedBy(recent), {3, 10}, AverageType::Simple, "+"},
      {"too little history for exponential", pricedBy(recent), {3, 10}, AverageType::Exponential, "-"},
      {"the full length of the store", pricedBy(rising), {1, 499}, AverageType::Simple, "+"},
      {"a hair above", pricedBy(hair), {498, 499}, AverageType::Simple, "+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(averagePosition(c.store, 0, c.periods, c.type), c.position);
    EXPECT_EQ(computeHoldingCells(c.store, Held, "100", "1", c.periods, c.type).averagePosition, c.position);
  }
  // The hair case only tells anything while the rounded averages are equal.
  const PriceStore hairStore = pricedBy(hair);
  // The hair case expects "+" even though these two results are equal, so averagePosition's answer
  // does not rest on them.
  EXPECT_EQ(latestSimpleAverage(hairStore, 0, 498), latestSimpleAverage(hairStore, 0, 499));
}

TEST(PortfolioTotal, SumsTheValueCellsIntoTheTotalLine) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> values;  // purchase, current
    PortfolioTotal total;
    std::string caption;
  };
  // The percent is (current − purchase) / purchase rounded half to even, shown without a sign as
  // profit or loss; a purchase of 0 or below gives 0%.
  const Case cases[] = {
      {{}, {0, 0, 0}, "Total value: \xA3" "0 (0% profit)"},
      {{{"1000", "1100"}}, {1000, 1100, 10}, "Total value: \xA3" "1100 (10% profit)"},
      {{{"1000", "950"}}, {1000, 950, -5}, "Total value: \xA3" "950 (5% loss)"},
      {{{"200", "199"}}, {200, 199, 0}, "Total value: \xA3" "199 (0% profit)"},  // 99.5 -> 100
      {{{"200", "201"}}, {200, 201, 0}, "Total value: \xA3" "201 (0% profit)"},  // 100.5 -> 100
      {{{"200", "203"}}, {200, 203, 2}, "Total value: \xA3" "203 (2% profit)"},  // 101.5 -> 102
      {{{"200", "189"}}, {200, 189, -6}, "Total value: \xA3" "189 (6% loss)"},   // 94.5 -> 94
      {{{"600", "700"}, {"", ""}, {"400", "400"}, {"n/a", "12x"}}, {1000, 1100, 10},
       "Total value: \xA3" "1100 (10% profit)"},
      {{{"0", "50"}}, {0, 50, 0}, "Total value: \xA3" "50 (0% profit)"},
      {{{"-100", "50"}}, {-100, 50, 0}, "Total value: \xA3" "50 (0% profit)"},
      {{{"500", "-100"}}, {500, -100, -120}, "Total value: \xA3" "-100 (120% loss)"},
      {{{"20000000", "30000000"}, {"1500000000", "1500000000"}},
       {1520000000, 1530000000, 1},
       "Total value: \xA3" "1530000000 (1% profit)"},
      {{{"351838352015", "351838352015"}, {"1", "1"}},
       {351838352016, 351838352016, 0},
       "Total value: \xA3" "351838352016 (0% profit)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    std::vector<PortfolioRow> rows;
    for (const auto& [purchase, current] : c.values) {
      PortfolioRow row;
      row[PurchaseValueColumn] = purchase;
      row[CurrentValueColumn] = current;
      rows.push_back(row);
    }
    const PortfolioTotal total = portfolioTotal(rows);
    EXPECT_EQ(total, c.total);
    EXPECT_EQ(totalCaption(total), c.caption);
  }
}

TEST(PortfolioTotal, AgreesWithTheRowsItSums) {
  // Two holdings of the worked share: 25 + 25 paid, 26 + 26 now.
  const PriceStore store = heldShare(100, 260, 262.5);
  std::vector<PortfolioRow> rows(2);
  for (PortfolioRow& row : rows) {
    row[NameColumn] = Held;
    row[PricePaidColumn] = "250";
    row[SharesColumn] = "10";
    updateHoldingRow(row, store, {28, 87}, AverageType::Simple);
  }
  EXPECT_EQ(totalCaption(portfolioTotal(rows)), "Total value: \xA3" "52 (4% profit)");
}

}  // namespace
}  // namespace tarnwick
