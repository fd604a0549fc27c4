// The market built from history files: the market days, gaps filled with the price of
// the day before, shares that start late or have left the market, the unit each price
// is taken in, slips put back, what refuses a build, and a long market that keeps only
// each share's latest prices building the same store as one that keeps them all.

#include "feed/import/market_history.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/store/price_text.h"
#include "core/text/windows1252.h"
#include "feed/history/history_file.h"

namespace tarnwick::importer {
namespace {

using FileUnit = MarketHistory::FileUnit;

// Describes one file to add: its path and text, the unit passed to add, and, when set, the unit
// given afterwards to settleUnit. The default unit leaves its first member empty and its second
// false.
struct InputFile {
  const char* path;
  std::string text;
  FileUnit unit = {std::nullopt, false};
  std::optional<bool> settledPounds = std::nullopt;  // for a file added with its unit open
};

// Stored names are padded on the right with spaces, which are cut before the Windows-1252 text
// becomes UTF-8. For a name of spaces only, find_last_not_of gives npos, which wraps to 0 when one
// is added, so the result is empty.
std::string nameText(std::string_view stored) {
  return windows1252ToUtf8(stored.substr(0, stored.find_last_not_of(' ') + 1));
}

// The market days that hold a date, then each share's prices on them in slot order
// ("-" for none); then what the summary tells of gaps, delistings and shares left out.
std::string marketText(const BuiltMarket& built) {
  const PriceStore& store = built.store;
  std::string text;
  // The columns run from firstMarketDay to DayCount, so days before the first one that holds a
  // date are not shown. Dates are joined by single spaces, with none before the first.
  const int first = firstMarketDay(store);
  for (int day = first; day < DayCount; ++day) text += (day > first ? " " : "") + isoDateText(store.DayDates[day]);
  text += "\n";
  for (int slot = 0; slot < store.ShareCount(); ++slot) {
    text += nameText(shareName(store, slot));
    for (int day = first; day < DayCount; ++day) {
      // A price of 0 is no price and prints as -.
      const SharePrice price = store.row(slot)[std::size_t(day)];
      text += " " + (price == 0 ? std::string("-") : windows1252ToUtf8(priceText(price)));
    }
    text += "\n";
  }
  const ImportSummary& summary = built.summary;
  // The summary's lists are printed in the order the build gave them, one line for each entry.
  for (const NamedCount& share : summary.gapsByShare)
    text += "gaps " + nameText(share.name) + " " + std::to_string(share.count) + "\n";
  for (const NamedDay& share : summary.delistedShares)
    text += "delisted " + nameText(share.name) + " " + isoDateText(share.day) + "\n";
  for (const std::string& name : summary.leftOutNames) text += "left out " + nameText(name) + "\n";
  return text;
}

MarketHistory marketOf(const std::vector<InputFile>& files, const MarketRules& rules = {}, bool latestOnly = false) {
  MarketHistory market(rules);
  // keepLatestOnly is called before any file is added, because files are trimmed as they are
  // added.
  if (latestOnly) market.keepLatestOnly();
  for (const InputFile& file : files) {
    const auto index =
        market.add(file.path, history::readHistoryFile(file.path, file.text, history::DateOrder::Undecided), file.unit);
    // settleUnit needs the index that add returned for this file.
    if (file.settledPounds) market.settleUnit(index, *file.settledPounds);
  }
  return market;
}

// The market built, or "refused: " and the first problem.
std::string builtText(const std::vector<InputFile>& files, const MarketRules& rules = {}, bool latestOnly = false) {
  MarketHistory market = marketOf(files, rules, latestOnly);
  const auto built = market.build();
  // Only the first entry of the first group of problems is shown, as problemText writes it.
  if (!built) return "refused: " + problemText(market.problems().first().front());
  return marketText(*built);
}

MarketRules keepingGaps() {
  MarketRules rules;
  // With filling off, a missing day stays 0 and prints as -, and no gaps are reported.
  rules.fillGaps = false;
  return rules;
}

// The expected text is the row of dates, one row per share in slot order, then the summary lines.
// Shares that left the market take the first slots, so a delisted B prints before A.
TEST(MarketHistory, FillsGapsAndTellsSharesThatStartLateOrLeaveTheMarket) {
  const std::string a3 = "Date,Close\n2026-12-14,100\n2026-12-15,101\n2026-12-16,102\n";
  struct Case {
    const char* what;
    std::vector<InputFile> files;
    const char* expected;
    MarketRules rules = {};
  };
  const Case cases[] = {
      {"a missing day takes the price of the day before",
       {{"A.csv", a3}, {"B.csv", "Date,Close\n2026-12-14,200\n2026-12-16,202\n"}},
       "2026-12-14 2026-12-15 2026-12-16\nA 100 101 102\nB 200 200 202\ngaps B 1\n"},
      {"so does a day without a price, and a run of them",
       {{"A.csv", "Date,Close\n2026-12-14,100\n2026-12-15,101\n2026-12-16,102\n2026-12-17,103\n"},
        {"B.csv", "Date,Close\n2026-12-14,200\n2026-12-15,null\n2026-12-16,\n2026-12-17,203\n"}},
       "2026-12-14 2026-12-15 2026-12-16 2026-12-17\nA 100 101 102 103\nB 200 200 200 203\ngaps B 2\n"},
      {"gaps kept when asked",
       {{"A.csv", a3}, {"B.csv", "Date,Close\n2026-12-14,200\n2026-12-16,202\n"}},
       "2026-12-14 2026-12-15 2026-12-16\nA 100 101 102\nB 200 - 202\n",
       keepingGaps()},
      {"a share that starts late has no price before its first",
       {{"A.csv", a3}, {"B.csv", "Date,Close\n2026-12-15,201\n2026-12-16,202\n"}},
       "2026-12-14 2026-12-15 2026-12-16\nA 100 101 102\nB - 201 202\n"},
      {"a share whose prices end early has left the market, stored first with no price after its last",
       {{"A.csv", a3}, {"B.csv", "Date,Close\n2026-12-14,200\n2026-12-15,201\n"}},
       "2026-12-14 2026-12-15 2026-12-16\nB 200 201 -\nA 100 101 102\ndelisted B 2026-12-15\n"},
      {"its gaps before its last price are filled",
       {{"A.csv", a3 + "2026-12-17,103\n"}, {"B.csv", "Date,Close\n2026-12-14,200\n2026-12-16,202\n"}},
       "2026-12-14 2026-12-15 2026-12-16 2026-12-17\nB 200 200 202 -\nA 100 101 102 103\ngaps B 1\n"
       "delisted B 2026-12-16\n"},
      {"a day one share trades on is a market day for all",
       {{"A.csv", "Date,Close\n2026-12-14,100\n2026-12-16,102\n"}, {"B.csv", "Date,Close\n2026-12-15,201\n"}},
       "2026-12-14 2026-12-15 2026-12-16\nB - 201 -\nA 100 100 102\ngaps A 1\ndelisted B 2026-12-15\n"},
      {"a price that rounds to nothing is a gap, and no market day by itself",
       {{"A.csv", "Date,Close\n2026-12-14,100\n2026-12-15,0.1\n2026-12-16,102\n2026-12-17,0.12\n"},
        {"B.csv", "Date,Close\n2026-12-14,200\n2026-12-15,201\n2026-12-16,202\n"}},
       "2026-12-14 2026-12-15 2026-12-16\nA 100 100 102\nB 200 201 202\ngaps A 1\n"},
      {"a share whose last price rounds to nothing left the market at its last price that does not",
       {{"A.csv", a3}, {"Z.csv", "Date,Close\n2026-12-14,50\n2026-12-15,51\n2026-12-16,0.1\n"}},
       "2026-12-14 2026-12-15 2026-12-16\nZ 50 51 -\nA 100 101 102\ndelisted Z 2026-12-15\n"},
      {"a share whose every price rounds to nothing is left out",
       {{"A.csv", a3}, {"Z.csv", "Date,Close\n2026-12-14,0.1\n2026-12-15,0.05\n"}},
       "2026-12-14 2026-12-15 2026-12-16\nA 100 101 102\nleft out Z\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case is built twice, once keeping every price and once only the latest, and both must
    // give the same text.
    EXPECT_EQ(builtText(c.files, c.rules), c.expected);
    // Keeping only each share's latest prices changes what the build costs, never what it builds.
    EXPECT_EQ(builtText(c.files, c.rules, true), c.expected) << "keeping the latest prices only";
  }
}

// Each price's unit is chosen in this order of precedence: a mark on the price itself, then what
// was said, then the header's unit, then the file's unit. A file left open and never settled is
// read as pence. Settled as pounds, 6.171 is 617.1p and is stored as 617.
TEST(MarketHistory, TakesEachPriceInItsMarkOrWhatWasSaidOrDeclaredOrItsFilesUnit) {
  // Open leaves both members empty, so the file's unit is decided, or not, after it is added.
  constexpr FileUnit Open = {std::nullopt, std::nullopt};
  struct Case {
    const char* what;
    InputFile file;
    const char* prices;  // on 14 and 15 December 2026
  };
  const Case cases[] = {
      {"open, settled as pounds", {"A.csv", "Date,Close\n2026-12-14,6.17\n2026-12-15,6.171\n", Open, true}, "617 617"},
      {"open, settled as pence",
       {"A.csv", "Date,Close\n2026-12-14,6.17\n2026-12-15,6.5\n", Open, false},
       "6\xC2\xBC 6\xC2\xBD"},
      {"open and never settled: pence",
       {"A.csv", "Date,Close\n2026-12-14,6.17\n2026-12-15,6.5\n", Open},
       "6\xC2\xBC 6\xC2\xBD"},
      {"pounds rounded once, from the digits as written",
       {"A.csv", "Date,Close\n2026-12-14,0.123456\n2026-12-15,1.234375\n", {std::nullopt, true}},
       "12\xC2\xBC 123\xC2\xBD"},
      {"marks over the file's unit",
       {"A.csv",
        "Date,Close\n2026-12-14,617p\n2026-12-15,\xC2\xA3"
        "6.18\n",
        {std::nullopt, true}},
       "617 618"},
      {"marks over what was said",
       {"A.csv",
        "Date,Close\n2026-12-14,617p\n2026-12-15,\xC2\xA3"
        "6.18\n",
        {false, std::nullopt}},
       "617 618"},
      {"what was said over the header",
       {"A.csv", "Date,Close (GBX)\n2026-12-14,6.17\n2026-12-15,6.18\n", {true, false}},
       "617 618"},
      {"the header over the file's unit",
       {"A.csv", "Date,Close (GBP)\n2026-12-14,6.17\n2026-12-15,6.18\n", {std::nullopt, false}},
       "617 618"},
      {"a currency column for each row",
       {"A.csv", "Date,Close,Currency\n2026-12-14,6.17,GBP\n2026-12-15,618,GBX\n", {std::nullopt, true}},
       "617 618"},
  };
  // Pounds are rounded once, from the digits as written. 0.123456 is 12.3456p, or 49.3824
  // quarters, so 49 quarters, which is 12¼. 1.234375 is 123.4375p, or 493.75 quarters, so 494
  // quarters, which is 123½.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(builtText({c.file}), std::string("2026-12-14 2026-12-15\nA ") + c.prices + "\n");
  }
}

// A run of days whose prices read about a hundredth, or about a hundred times, those around them
// is stored scaled back. Each run is reported, unless the rules refuse it.
TEST(MarketHistory, PutsBackUnitSlipsOrRefusesThem) {
  MarketRules refusing;
  refusing.repairSlips = false;
  struct Case {
    const char* what;
    InputFile file;
    const char* expected;
    // Each slip is written as its first and last date, its day count, the price as read and the
    // price as stored.
    const char* slips = "";  // "first last days read stored"
    MarketRules rules = {};
  };
  const Case cases[] = {
      {"days in pounds among days in pence",
       {"A.csv", "Date,Close\n2026-12-10,640\n2026-12-11,6.17\n2026-12-14,6.18\n2026-12-15,641\n"},
       "2026-12-10 2026-12-11 2026-12-14 2026-12-15\nA 640 617 618 641\n",
       "2026-12-11 2026-12-14 2 6\xC2\xBCp 617p"},
      {"a day in pence in a file in pounds, found once the file's unit is known",
       {"A.csv", "Date,Close\n2026-12-10,6.40\n2026-12-11,641\n2026-12-14,6.42\n", {std::nullopt, true}},
       "2026-12-10 2026-12-11 2026-12-14\nA 640 641 642\n",
       "2026-12-11 2026-12-11 1 64,100p 641p"},
      {"a day in hundredths of a penny",
       {"A.csv", "Date,Close\n2026-12-10,500\n2026-12-11,48754\n2026-12-14,501\n"},
       "2026-12-10 2026-12-11 2026-12-14\nA 500 487\xC2\xBD 501\n",
       "2026-12-11 2026-12-11 1 48,754p 487\xC2\xBDp"},
      {"refused when they are not to be put back",
       {"A.csv", "Date,Close\n2026-12-10,640\n2026-12-11,6.17\n2026-12-14,6.18\n2026-12-15,641\n"},
       "refused: A.csv:3: correct the unit of \"A\"'s prices from 2026-12-11 to 2026-12-14 (2 days), or import "
       "without --no-repair to have them put back: they read 6\xC2\xBCp, about a hundredth of the prices around them",
       "",
       refusing},
  };
  // In the first case, 6.17 read as pence rounds to 6¼p and is stored as 617p. In the third, 48754
  // scaled back is 487.54p, or 1950.16 quarters, so 487½p.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MarketHistory market = marketOf({c.file}, c.rules);
    const auto built = market.build();
    // With repairs turned off, the build fails, and its first problem names the run, its line and
    // the price it read.
    if (!built) {
      EXPECT_EQ("refused: " + problemText(market.problems().first().front()), c.expected);
      continue;
    }
    EXPECT_EQ(marketText(*built), c.expected);
    std::string slips;
    for (const UnitSlip& slip : built->summary.slips)
      slips += isoDateText(slip.first) + " " + isoDateText(slip.last) + " " + std::to_string(slip.days) + " " +
               history::quarterPenceText(slip.readQuarters) + " " + history::quarterPenceText(slip.storedQuarters);
    EXPECT_EQ(slips, c.slips);
  }
}

// The build is refused by two prices on one date and by names that differ only in case. A share
// whose prices the file cannot hold is left out while the others stay, and a build with no price
// left is refused.
TEST(MarketHistory, RefusesWhatItCannotStoreForSureAndLeavesOutWhatTheFileCannotHold) {
  struct Case {
    const char* what;
    std::vector<InputFile> files;
    const char* expected;
  };
  const Case cases[] = {
      {"two prices on a date",
       {{"m.csv", "Date,Name,Close\n2026-12-14,A,1\n2026-12-14,A,2\n"}},
       "refused: m.csv:3: give one price a day: \"A\" has two prices on 2026-12-14: 2p here and 1p at m.csv:2"},
      {"the same price twice, however written, is one",
       {{"m.csv",
         "Date,Name,Close\n2026-12-14,A,1\n2026-12-14,A,\xC2\xA3"
         "0.01\n2026-12-14,A,1.1\n"}},
       "2026-12-14\nA 1\n"},
      {"a share of many-share files is gathered from all of them",
       {{"m1.csv", "Date,Name,Close\n2026-12-14,VOD.L,640\n"}, {"m2.csv", "Date,Name,Close\n2026-12-15,VOD,641\n"}},
       "2026-12-14 2026-12-15\nVOD 640 641\n"},
      {"but a share named by its file comes from that file only",
       {{"VOD.L.csv", "Date,Close\n2026-12-14,640\n"}, {"VOD.L (1).csv", "Date,Close\n2026-12-15,641\n"}},
       "refused: VOD.L (1).csv: keep one file for each share: \"VOD\" comes from this file and from VOD.L.csv"},
      {"names that differ only in case",
       {{"m.csv", "Date,Name,Close\n2026-12-14,Abc,1\n2026-12-14,ABC,1\n"}},
       "refused: m.csv:3: store one of \"ABC\" and \"Abc\" (m.csv:2) under another name with --rename OLD=NEW: the "
       "names differ only in case, which the program does not tell apart"},
      {"a share beyond the file is left out, the others kept",
       {{"m.csv", "Date,Name,Close\n2026-12-14,GAW,16384\n2026-12-14,VOD,16383.75\n"}},
       "2026-12-14\nVOD 16383\xC2\xBE\n"},
      {"no price at all",
       {{"m.csv", "Date,Name,Close\n2026-12-14,A,null\n2026-12-14,B,0.1\n"}},
       "refused: give prices to import: the input holds none"},
      {"every share beyond the file",
       {{"m.csv", "Date,Name,Close\n2026-12-14,GAW,16616\n"}},
       "refused: give prices to import: every share is left out; GAW reaches 16,616p, beyond the prices file"},
  };
  // 1, £0.01 and 1.1 all come to one penny (1.1 × 4 = 4.4 quarters, rounded to 4), so they are one
  // price. VOD.L and VOD from many-share files are gathered under VOD. 16384 is left out but
  // 16383.75 is kept.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(builtText(c.files), c.expected);
  }
}

// The market day `days` weekdays after 1 January 2020, a Wednesday.
std::string marketDay(int days) {
  std::chrono::sys_days day = std::chrono::sys_days(std::chrono::year(2020) / 1 / 1);
  // marketDay(0) is 1 January 2020 itself. Each step moves one calendar day and counts it only on
  // a weekday, so marketDay(3) is Monday 6 January.
  for (int left = days; left > 0;) {
    day += std::chrono::days(1);
    if (const std::chrono::weekday weekday{day}; weekday != std::chrono::Saturday && weekday != std::chrono::Sunday)
      --left;
  }
  const std::chrono::year_month_day date{day};
  return isoDateText(CalendarDate{int(date.year()), int(unsigned(date.month())), int(unsigned(date.day()))});
}

TEST(MarketHistory, KeepsTheLatestMarketDaysTheSameWhetherOrNotItKeepsEveryPrice) {
  // Long enough for each share that trades every day to be trimmed to its latest prices
  // as it is added. A trades every day; B only in the first ten days; C every day but for
  // the last five before the days kept and the first ten of them, so that it carries its
  // earlier price into them; D starts shortly before them and leaves the market among
  // them; E, in a file whose unit is settled as pounds after it was added, trades every
  // day. The earlier market days are the dates of trimmed prices only.
  constexpr int Days = 4 * DayCount + 20, First = Days - DayCount;  // the first day kept
  // Every file has the same header line, and each pass of the loop adds the day's date to the
  // files that trade on it.
  std::string a = "Date,Close\n", b = a, c = a, d = a, e = a;
  for (int day = 0; day < Days; ++day) {
    const std::string date = marketDay(day);
    a += date + "," + std::to_string(100 + day % 50) + "\n";
    if (day < 10) b += date + ",5\n";
    // C trades at 70 up to First - 5 and at 80 from First + 10. In the kept days First to First +
    // 9 it carries 70, which gives the ten gaps counted for C.
    if (day <= First - 5 || day >= First + 10) c += date + "," + std::to_string(day < First ? 70 : 80) + "\n";
    // D trades from First - 100 to First + 79, so it is delisted at First + 79 and takes slot 0.
    if (day >= First - 100 && day < First + 80) d += date + ",9.5\n";
    // E writes prices from 1.10 to 1.89. Once settled as pounds, they are stored as 110 + day % 80
    // pence.
    e += date + ",1." + std::to_string(10 + day % 80) + "\n";
  }
  const std::vector<InputFile> files = {
      {"A.csv", a}, {"B.csv", b}, {"C.csv", c}, {"D.csv", d}, {"E.csv", e, {std::nullopt, std::nullopt}, true}};
  MarketHistory every = marketOf(files), latest = marketOf(files, {}, true);
  const auto whole = every.build(), kept = latest.build();
  ASSERT_TRUE(whole);
  ASSERT_TRUE(kept);
  // The two builds must agree in names, dates, delisted count, every price and the whole summary.
  EXPECT_EQ(kept->store.NameBlock, whole->store.NameBlock);
  EXPECT_EQ(kept->store.DayDates, whole->store.DayDates);
  EXPECT_EQ(kept->store.DelistedCount, whole->store.DelistedCount);
  EXPECT_TRUE(kept->store.PriceMatrix == whole->store.PriceMatrix);
  EXPECT_EQ(kept->summary.droppedDays, whole->summary.droppedDays);
  EXPECT_EQ(kept->summary, whole->summary);

  const PriceStore& store = whole->store;
  const ImportSummary& summary = whole->summary;
  // The store holds the last DayCount market days, so it starts at First, and the First earlier
  // days count as dropped.
  EXPECT_EQ(isoDateText(store.DayDates.front()), marketDay(First));
  EXPECT_EQ(isoDateText(store.DayDates.back()), marketDay(Days - 1));
  EXPECT_EQ(summary.marketDays, DayCount);
  EXPECT_EQ(summary.droppedDays, First);
  // All of B's ten days fall before First, so it has no price in the store and is left out.
  EXPECT_EQ(summary.leftOutNames, std::vector<std::string>{"B"});
  EXPECT_EQ(summary.delistedShares,
            (std::vector<NamedDay>{{"D", makeMarketDate(*parseIsoDate(marketDay(First + 79)))}}));
  EXPECT_EQ(summary.gapsByShare, (std::vector<NamedCount>{{"C", 10}}));
  // The delisted D takes the first slot, then A, C and E follow in the order they were added.
  ASSERT_EQ(store.NameBlock, padName("D") + padName("A") + padName("C") + padName("E"));
  const auto price = [&store](int slot, int day) { return int(store.row(slot)[std::size_t(day - First)]); };
  // D's last price, written 9.5, is checked at First + 79, and 0 follows it once D has left.
  EXPECT_EQ(price(0, First + 79), 9 | 2 << 14);
  EXPECT_EQ(price(0, First + 80), 0);
  EXPECT_EQ(price(1, First), 100 + First % 50);
  // C's slot holds 70 at First, though C's file has no row that day; the price comes from before
  // the days kept.
  EXPECT_EQ(price(2, First), 70);  // carried from before the days kept
  EXPECT_EQ(price(2, First + 9), 70);
  EXPECT_EQ(price(2, First + 10), 80);
  EXPECT_EQ(price(3, First), 110 + First % 80);
  EXPECT_EQ(price(3, Days - 1), 110 + (Days - 1) % 80);
}

}  // namespace
}  // namespace tarnwick::importer
