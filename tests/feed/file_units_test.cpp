// The unit of each file's prices: what one file tells by itself (a declared unit, the
// form of its prices, both or nothing), and the settling of a whole import's files, the
// ones without evidence taking their source's, with the questions left when a source
// disagrees with itself or looks like pounds read as pence.

#include "feed/import/file_units.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/store/price_text.h"
#include "core/text/windows1252.h"
#include "feed/history/history_file.h"
#include "feed/import/market_history.h"

namespace tarnwick::importer {
namespace {

namespace fs = std::filesystem;
using Kind = FileUnitEvidence::Kind;

TEST(FileUnits, TellsWhatOneFileShowsOfItsUnit) {
  struct Case {
    const char* text;
    Kind kind;
    const char* sign = nullptr;  // the sign of the unit found, when checked
  };
  const Case cases[] = {
      // Declared for every row: by the close's header, or by a currency column that agrees.
      {"Date,Close (GBP)\n2026-12-14,150.1165\n", Kind::Pounds,
       "A.csv is declared in pounds by the column \"Close (GBP)\""},
      {"Date,Close Price (GBX)\n2026-12-14,6.7243\n", Kind::Pence,
       "A.csv is declared in pence by the column \"Close Price (GBX)\""},
      {"Date,Ticker,Close,Currency\n2026-12-14,AZN.L,110.5,GBP\n2026-12-14,VOD.L,0.7524,gbp\n", Kind::Pounds,
       "A.csv is declared in pounds by the currency \"GBP\""},
      // A marked price is in its mark's unit, and leaves the declaration alone.
      {"Date,Close (GBX)\n2026-12-14,\xC2\xA3"
       "6.17\n2026-12-15,640\n",
       Kind::Pence},
      // Currencies that differ by row declare each row, not the file; nor do marks.
      {"Date,Ticker,Close,Currency\n2026-12-14,AZN.L,110.5,GBP\n2026-12-14,VOD.L,75.24,GBp\n", Kind::Nothing},
      {"Date,Close\n2026-12-14,\xC2\xA3"
       "6.17\n2026-12-15,617p\n",
       Kind::Nothing},
      // A row without a currency is judged by the form of its price.
      {"Date,Ticker,Close,Currency\n2026-12-14,AZN.L,110.5,GBP\n2026-12-14,VOD.L,150.1165,\n", Kind::Pounds,
       "\"150.1165\" at A.csv:3 cannot be a price in pence (a price of 20p or more has at most two decimals)"},
      // The form of the prices.
      {"Date,Close\n2026-12-14,163.83\n", Kind::Nothing},  // 16,383p in pounds: the file holds it
      {"Date,Close\n2026-12-14,163.84\n", Kind::Pence,
       "\"163.84\" at A.csv:2 cannot be a price in pounds (it would pass 16,383\xC2\xBEp)"},
      {"Date,Close\n2026-12-14,69.800003\n", Kind::Nothing},  // a float's noise
      {"Date,Close\n2026-12-14,69.80003\n", Kind::Pounds},    // past a float's noise
      {"Date,Close\n2026-12-14,20.125\n", Kind::Pounds},
      {"Date,Close\n2026-12-14,19.995\n", Kind::Nothing},
      {"Date,Close\n2026-12-14,45\xC2\xBD\n", Kind::Pence},
      {"Date,Close\n2026-12-14,150.1165\n2026-12-15,15011.65\n", Kind::Both},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const history::HistoryFile file = history::readHistoryFile("A.csv", c.text, history::DateOrder::Undecided);
    ASSERT_TRUE(file.problems.empty()) << file.problems.first().front().message;
    const FileUnitEvidence evidence = unitEvidenceOf("A.csv", file);
    EXPECT_EQ(evidence.kind, c.kind);
    if (c.sign) {
      EXPECT_EQ(c.kind == Kind::Pounds ? evidence.poundsSign : evidence.penceSign, c.sign);
    }
  }
}

struct SourceFile {
  std::size_t source;
  const char* path;
  const char* text;
};

// The shares stored, each with its prices, and the files read as pounds; or the questions
// left: "conflict PLACE: POUNDS SIGN | PENCE SIGN", "pounds-like SOURCE: EXAMPLE at PLACE".
std::string settledText(const std::vector<SourceFile>& files, const std::vector<fs::path>& poundSources = {},
                        const std::vector<fs::path>& penceSources = {}) {
  const std::vector<fs::path> sources = {"in", "other"};
  MarketHistory market({});
  UnitSettling units(sources.size(), poundSources, penceSources);
  for (const SourceFile& file : files) {
    HistoryInput input;
    input.path = file.path;
    input.source = file.source;
    units.add(input, history::readHistoryFile(file.path, file.text, history::DateOrder::Undecided), market);
  }
  units.settle(sources, market);
  std::string text;
  for (const UnitConflict& conflict : units.conflicts())
    text += "conflict " + conflict.place.string() + ": " + conflict.poundsSign + " | " + conflict.penceSign + "\n";
  for (const PoundsLikeSource& source : units.poundsLike())
    text += "pounds-like " + source.source.string() +
            (source.example.empty() ? "" : ": \"" + source.example + "\" at " + placeText(source.file, source.line)) +
            "\n";
  if (!text.empty()) return text;
  const auto built = market.build();
  if (!built) return "refused: " + problemText(market.problems().first().front());
  const PriceStore& store = built->store;
  for (int slot = 0; slot < store.ShareCount(); ++slot) {
    const std::string name = shareName(store, slot);
    text += windows1252ToUtf8(name.substr(0, name.find_last_not_of(' ') + 1));
    for (int day = firstMarketDay(store); day < DayCount; ++day)
      text += " " + windows1252ToUtf8(priceText(store.row(slot)[std::size_t(day)]));
    text += "\n";
  }
  std::string pounds;
  for (const fs::path& file : units.poundsFiles()) pounds += (pounds.empty() ? "" : ", ") + file.string();
  return text + "pounds: " + pounds + "\n";
}

TEST(FileUnits, SettlesEachFilesUnitFromTheStrongestEvidence) {
  struct Case {
    const char* what;
    std::vector<SourceFile> files;
    const char* expected;
    std::vector<fs::path> pounds = {}, pence = {};  // the sources a person said are in each unit
  };
  const Case cases[] = {
      {"each file by its own evidence",
       {{0, "in/AZN.csv", "Date,Close\n2026-12-14,150.1165\n2026-12-15,151.2\n"},
        {0, "in/BP.csv", "Date,Close\n2026-12-14,480.25\n2026-12-15,481\n"}},
       "AZN 15011\xC2\xBE 15120\nBP 480\xC2\xBC 481\npounds: in/AZN.csv\n"},
      {"files without evidence take their source's; a file said to be in pence is no evidence of it",
       {{0, "in/AZN.csv", "Date,Close\n2026-12-14,150.1165\n"},
        {0, "in/VOD.csv", "Date,Close\n2026-12-14,0.7524\n"},
        {0, "in/RR.csv", "Date,Close\n2026-12-14,6.7243\n"},
        {0, "in/BP.csv", "Date,Close\n2026-12-14,480.25\n"}},
       "AZN 15011\xC2\xBE\nBP 480\xC2\xBC\nRR 672\xC2\xBD\nVOD 75\xC2\xBC\npounds: in/AZN.csv, in/VOD.csv, in/RR.csv\n",
       {},
       {"in/BP.csv"}},
      {"a source whose files point both ways leaves its other files open",
       {{0, "in/AZN.csv", "Date,Close\n2026-12-14,150.1165\n"},
        {0, "in/VOD.csv", "Date,Close\n2026-12-14,0.7524\n"},
        {0, "in/BP.csv", "Date,Close\n2026-12-14,480.25\n"}},
       "conflict in: \"150.1165\" at in/AZN.csv:2 cannot be a price in pence (a price of 20p or more has at most two "
       "decimals) | \"480.25\" at in/BP.csv:2 cannot be a price in pounds (it would pass 16,383\xC2\xBEp)\n"},
      {"a file whose own prices point both ways",
       {{0, "in/AZN.csv", "Date,Close\n2026-12-14,150.1165\n2026-12-15,15011.65\n"}},
       "conflict in/AZN.csv: \"150.1165\" at in/AZN.csv:2 cannot be a price in pence (a price of 20p or more has at "
       "most two decimals) | \"15011.65\" at in/AZN.csv:3 cannot be a price in pounds (it would pass "
       "16,383\xC2\xBEp)\n"},
      {"a source in pence keeps a penny share that looks like pounds in pence",
       {{0, "in/BP.csv", "Date,Close\n2026-12-14,480.25\n"}, {0, "in/RR.csv", "Date,Close\n2026-12-14,6.7243\n"}},
       "BP 480\xC2\xBC\nRR 6\xC2\xBE\npounds: \n"},
      {"a declared unit is evidence for the source",
       {{0, "in/a.csv", "Date,Close (GBP)\n2026-12-14,6.17\n"}, {0, "in/b.csv", "Date,Close\n2026-12-14,5.5\n"}},
       "A 617\nB 550\npounds: in/a.csv, in/b.csv\n"},
      {"nothing tells, and prices under 20p with more than two decimals look like pounds",
       {{0, "in/VOD.L.csv", "Date,Close\n2026-12-14,6.1699999\n2026-12-15,6.2\n"}},
       "pounds-like in: \"6.1699999\" at in/VOD.L.csv:2\n"},
      {"so do prices under 20p over three shares",
       {{0, "in/m.csv", "Date,Ticker,Close\n2026-12-14,A,5.5\n2026-12-14,B,7.25\n2026-12-14,C,3\n"}},
       "pounds-like in\n"},
      {"but not over two",
       {{0, "in/m.csv", "Date,Ticker,Close\n2026-12-14,A,5.5\n2026-12-14,B,7.25\n"}},
       "A 5\xC2\xBD\nB 7\xC2\xBC\npounds: \n"},
      {"over twenty, with nothing to tell, pence",
       {{0, "in/m.csv", "Date,Ticker,Close\n2026-12-14,A,64\n2026-12-14,B,48.5\n2026-12-14,C,121.3\n"}},
       "A 64\nB 48\xC2\xBD\nC 121\xC2\xBC\npounds: \n"},
      {"the evidence of one source is not another's",
       {{0, "in/AZN.csv", "Date,Close\n2026-12-14,150.1165\n"},
        {1, "other/VOD.csv", "Date,Close\n2026-12-14,0.7524\n"}},
       "pounds-like other: \"0.7524\" at other/VOD.csv:2\n"},
      {"what a person says, the deepest place first, over a declared unit",
       {{0, "in/X.csv", "Date,Close (GBX)\n2026-12-14,6.17\n"},
        {0, "in/pence/BP.csv", "Date,Close\n2026-12-14,480.25\n"},
        {0, "in/AZN.csv", "Date,Close\n2026-12-14,1.5\n"}},
       "AZN 150\nBP 480\xC2\xBC\nX 617\npounds: in/X.csv, in/AZN.csv\n",
       {"in"},
       {"in/pence"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(settledText(c.files, c.pounds, c.pence), c.expected);
  }
}

}  // namespace
}  // namespace tarnwick::importer
