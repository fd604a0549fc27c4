/*
 * Checks how a split or consolidation reaches prices and holdings: the rounding of one price, the
 * rewriting of one share's earlier prices, which recorded splits a download applies, reading the
 * splits record, and adjusting portfolio rows. Prices are written as counts of quarter pennies so
 * each expected value can be worked by hand.
 */
#include "core/store/share_splits.h"

#include <gtest/gtest.h>

#include "core/download/download_splits.h"
#include "core/portfolio/holding_split.h"
#include "core/store/price_text.h"
#include "support/store_fixture.h"

namespace tarnwick {
namespace {

// Cases read in quarter pennies: 4 * 41 is 41p, 5 is 1 1/4p.
SharePrice quarters(std::uint32_t count) { return priceOfQuarters(count); }

// The price is scaled by the ratio's second number over its first and rounded: 41 quarters at {3,
// 2} give 27.33, so 27; 5 quarters at {2, 1} give the exact half 2.5, so the even 2; 65535
// quarters doubled pass the highest price, so nothing.
TEST(ShareSplits, PriceAfterASplitIsTheNearestQuarterPennyHalvesToEven) {
  struct Case {
    std::uint32_t before;  // quarter pence
    SplitRatio ratio;
    std::optional<std::uint32_t> after;
  };
  const Case cases[] = {
      {4 * 41, {1, 10}, 4 * 410},          // a 1-for-10 consolidation: x10
      {4 * 40 + 1, {1, 100}, 4 * 4025},    // 40 1/4p x100
      {4 * 100, {2, 1}, 4 * 50},           // 2-for-1: halved
      {5, {2, 1}, 2},                      // 1 1/4p halved: 2.5 quarters to the even 2
      {7, {2, 1}, 4},                      // 3.5 quarters to the even 4
      {4 * 10 + 1, {3, 2}, 27},            // 10 1/4p x2/3 = 27.33 quarters
      {1, {10, 1}, 1},                     // never below a quarter penny: 0 would be no price
      {4 * 16383 + 3, {1, 2}, std::nullopt},  // past 16383 3/4p
      {4 * 1638, {1, 10}, 4 * 16380},
  };
  for (const Case& c : cases) {
    const auto after = priceAfterSplit(quarters(c.before), c.ratio);
    const std::optional<SharePrice> expected = c.after ? std::optional(quarters(*c.after)) : std::nullopt;
    EXPECT_EQ(after, expected) << c.before << " x" << c.ratio.oldShares << "/" << c.ratio.newShares;
  }
}

// A store of two shares whose last three day columns are the split's neighbourhood.
struct SplitStore {
  PriceStore store = testStore(2, 0);
  // The split falls on the second-to-last column, so only the columns before it are rewritten.
  MarketDate splitDay = store.DayDates[DayCount - 2];
  RecordedSplit consolidation{splitDay, padName("S1"), {1, 10}};
};

// Only prices strictly before the split day change, DayCount - 2 of them; the split day's own
// price, the last one and the other share's row stay as stored.
TEST(ShareSplits, OnlyTheSharesPricesBeforeTheSplitsDayChange) {
  SplitStore s;
  const PriceStore before = s.store;
  const PriceSplit result = adjustPricesForSplit(s.store, s.consolidation);
  EXPECT_EQ(result.effect, PriceSplit::Effect::Adjusted);
  EXPECT_EQ(result.prices, DayCount - 2);
  for (int day = 0; day < DayCount; ++day) {
    const SharePrice was = before.row(1)[std::size_t(day)];
    EXPECT_EQ(s.store.row(1)[std::size_t(day)], day < DayCount - 2 ? *priceAfterSplit(was, {1, 10}) : was) << day;
  }
  EXPECT_TRUE(std::equal(s.store.row(0).begin(), s.store.row(0).end(), before.row(0).begin()));
  EXPECT_EQ(priceSplitText(s.consolidation, result).rfind("S1: 1-for-10 consolidation from ", 0), 0u);

  // A share whose earlier prices would not fit is left whole, and named.
  for (SharePrice& price : s.store.row(0)) price = quarters(4 * 2000);
  // 2000p ten times over is 20000p, past 16383 3/4p, so the whole row is left unchanged, not just
  // the prices that overflow.
  const PriceStore full = s.store;
  const RecordedSplit tooBig{s.splitDay, padName("S0"), {1, 10}};
  EXPECT_EQ(adjustPricesForSplit(s.store, tooBig).effect, PriceSplit::Effect::TooHigh);
  EXPECT_EQ(s.store, full);
  EXPECT_EQ(adjustPricesForSplit(s.store, {s.splitDay, padName("NONE"), {2, 1}}).effect,
            PriceSplit::Effect::NoSuchShare);
}

// Splits apply in date order whatever their order in the record, and only for days after
// latestBefore up to the last stored day: row 1's first price is consolidated then halved, its
// split-day price only halved, its last price kept. The other three are not applied, so row 0
// stays whole.
TEST(ShareSplits, ADownloadAppliesTheSplitsOfItsOwnDaysInDateOrder) {
  SplitStore s;
  const MarketDate latestBefore = s.store.DayDates[DayCount - 3];
  const PriceStore before = s.store;
  const std::vector<RecordedSplit> recorded{
      {s.store.DayDates[DayCount - 1], padName("S1"), {2, 1}},  // the later one, listed first
      s.consolidation,
      {latestBefore, padName("S0"), {1, 10}},  // a day merged before: applied then
      {std::uint16_t(s.store.DayDates[DayCount - 1] + 1), padName("S0"), {1, 10}},  // not merged yet
      {s.splitDay, padName("ELSEWHERE"), {2, 1}},                                    // not in this market
  };
  const DownloadSplits splits = applyDownloadSplits(s.store, latestBefore, recorded);
  ASSERT_EQ(splits.applied.size(), 2u);
  EXPECT_EQ(splits.applied[0], s.consolidation);
  EXPECT_EQ(splits.lines.size(), 2u);
  EXPECT_EQ(s.store.row(1)[0], *priceAfterSplit(*priceAfterSplit(before.row(1)[0], {1, 10}), {2, 1}));
  EXPECT_EQ(s.store.row(1)[DayCount - 2], *priceAfterSplit(before.row(1)[DayCount - 2], {2, 1}));
  EXPECT_EQ(s.store.row(1)[DayCount - 1], before.row(1)[DayCount - 1]);
  EXPECT_TRUE(std::equal(s.store.row(0).begin(), s.store.row(0).end(), before.row(0).begin()));

  // With a problem and nothing applied, the first line says the splits were not checked, and why.
  DownloadSplits unread;
  unread.problem = "no record";
  EXPECT_EQ(downloadSplitsLines(unread).front().rfind("Splits and consolidations were not checked: no record", 0), 0u);
}

// Lines from splitRecordLine read back after the UTF-8 byte-order mark and the header, across a
// CRLF and with a comma and a space in the name. Empty text or the header alone gives no splits; a
// line without the header gives nothing at all.
TEST(ShareSplits, TheRecordReadsBackWhatTheServiceWrites) {
  const RecordedSplit kgf{makeMarketDate({2026, 12, 16}), padName("KGF"), {1, 10}};
  const RecordedSplit comma{makeMarketDate({2026, 12, 17}), padName("A,B \xA3"), {3, 2}};
  std::string problem;
  const std::string text = std::string("\xEF\xBB\xBF") + SplitsHeader + splitRecordLine(kgf) + "\r\n" +
                           splitRecordLine(comma);
  EXPECT_EQ(readRecordedSplits(text, problem), (std::vector<RecordedSplit>{kgf, comma})) << problem;
  EXPECT_EQ(readRecordedSplits("", problem), std::vector<RecordedSplit>{});
  EXPECT_EQ(readRecordedSplits(SplitsHeader, problem), std::vector<RecordedSplit>{});
  EXPECT_EQ(readRecordedSplits("2026-12-16,KGF,1,10\n", problem), std::nullopt) << "no header";

  // Each bad line, the second after the header, is refused whole: a missing field, month 13, no
  // share, a zero, equal numbers, a fraction, an overlong name.
  for (const char* bad : {"2026-12-16,KGF,1\n", "2026-13-16,KGF,1,10\n", "2026-12-16,,1,10\n", "2026-12-16,KGF,0,10\n",
                          "2026-12-16,KGF,10,10\n", "2026-12-16,KGF,1.5,10\n", "2026-12-16,TOOLONGNAME,1,10\n"}) {
    problem.clear();
    EXPECT_EQ(readRecordedSplits(std::string(SplitsHeader) + bad, problem), std::nullopt) << bad;
    EXPECT_EQ(problem, "line 2 is no split (date,share,new,old)") << bad;
  }
}

PortfolioRow holding(const char* name, const char* paid, const char* date, const char* shares) {
  PortfolioRow row;
  row[NameColumn] = padName(name);
  row[PricePaidColumn] = paid;
  row[PurchaseDateColumn] = date;
  row[SharesColumn] = shares;
  return row;
}

// Only the split's share bought before its day changes: price paid times 10, shares divided by 10,
// 15 shares giving 1. An undated row counts as earlier. A price passing 16383 3/4p is left but
// still reported, as Unchanged.
TEST(ShareSplits, HoldingsBoughtBeforeTheSplitKeepTheirCost) {
  const RecordedSplit split{makeMarketDate({2026, 12, 16}), padName("KGF"), {1, 10}};
  struct Case {
    PortfolioRow row;
    const char* paidAfter;
    const char* sharesAfter;
    std::optional<HoldingSplit::Effect> effect;  // nullopt: not touched
  };
  const Case cases[] = {
      {holding("KGF", "41\xBC", "1/6/2025", "1000"), "412\xBD", "100", HoldingSplit::Effect::Adjusted},
      {holding("KGF", "41", "-", "20"), "410", "2", HoldingSplit::Effect::Adjusted},  // undated: before
      {holding("KGF", "41", "1/6/2025", "15"), "410", "1", HoldingSplit::Effect::AdjustedDroppingFraction},
      {holding("KGF", "2000", "1/6/2025", "100"), "2000", "100", HoldingSplit::Effect::Unchanged},  // would not fit
      {holding("KGF", "410", "16/12/2026", "100"), "410", "100", std::nullopt},  // bought on the day
      {holding("KGFX", "41", "1/6/2025", "100"), "41", "100", std::nullopt},     // another share
  };
  for (const Case& c : cases) {
    std::vector<PortfolioRow> rows{c.row};
    const std::vector<HoldingSplit> changes = adjustHoldingsForSplit(rows, split);
    EXPECT_EQ(rows[0][PricePaidColumn], c.paidAfter) << c.row[PricePaidColumn];
    EXPECT_EQ(rows[0][SharesColumn], c.sharesAfter) << c.row[SharesColumn];
    // Untouched rows report nothing, unlike an Unchanged one.
    ASSERT_EQ(changes.size(), c.effect ? 1u : 0u);
    if (c.effect) {
      EXPECT_EQ(changes[0].effect, *c.effect);
    }
  }
  std::vector<PortfolioRow> rows{holding("KGF", "41", "1/6/2025", "1000")};
  EXPECT_EQ(holdingSplitText(2, adjustHoldingsForSplit(rows, split)[0]),
            "Portfolio 2: 1000 shares at 41p became 100 shares at 410p");
}

}  // namespace
}  // namespace tarnwick
