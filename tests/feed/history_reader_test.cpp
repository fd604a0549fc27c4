// The pieces of the history reader: prices with either decimal mark, the units that
// headers and currency columns name, header lines in every separator, the evidence of a
// file's unit, and a long file read from its latest rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/store/price_text.h"
#include "feed/history/exact_price.h"
#include "feed/history/history_file.h"
#include "feed/history/history_header.h"

namespace tarnwick::history {
namespace {

// Each case is checked twice: for the mark the text shows by itself, and as a price read under the
// mark given. The value is counted in quarters of a penny, so 640.5 gives 640.5 × 4 = 2562, and
// 13.049,85 under a comma gives 52199.4, rounded to 52199.
TEST(HistoryReader, ReadsPricesWithEitherDecimalMark) {
  struct Case {
    const char* text;
    DecimalMark mark;
    DecimalMarkShown shown;
    // Zero stands for refused, except in the 0,125 case, where 0.125 × 4 = 0.5 rounds to the even
    // 0 and is still read as a price.
    std::uint64_t quarters;  // 0: refused
  };
  const Case cases[] = {
      {"640.5", DecimalMark::Point, DecimalMarkShown::Point, 2562},
      {"3,165.01", DecimalMark::Point, DecimalMarkShown::Point, 12660},
      {"6,7243", DecimalMark::Comma, DecimalMarkShown::Comma, 27},
      {"13.049,85", DecimalMark::Comma, DecimalMarkShown::Comma, 52199},
      {"1.234.567", DecimalMark::Comma, DecimalMarkShown::Comma, 4938268},
      {"0,125", DecimalMark::Comma, DecimalMarkShown::Comma, 0},  // half a quarter, to the even one: none
      {"1,234", DecimalMark::Comma, DecimalMarkShown::Open, 5},
      {"1.234", DecimalMark::Point, DecimalMarkShown::Open, 5},
      {"640", DecimalMark::Comma, DecimalMarkShown::Nothing, 2560},
      {"6,72", DecimalMark::Point, DecimalMarkShown::Comma, 0},  // a comma groups thousands only by threes
      {"6.7,2", DecimalMark::Comma, DecimalMarkShown::Comma, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The shown mark is judged from the text alone, so 1,234 and 1.234 are Open whichever mark the
    // case reads them under, and 640 shows Nothing.
    EXPECT_EQ(decimalMarkShownBy(c.text), c.shown);
    const PriceField field = readPriceField(c.text, c.mark);
    // A zero cannot tell a refusal from a price that rounds to none, so the one such case, 0,125,
    // is picked out by its text and checked as a price of 0 quarters.
    if (c.quarters == 0 && std::string(c.text) != "0,125") {
      EXPECT_EQ(field.kind, PriceField::Kind::Refused);
      continue;
    }
    ASSERT_EQ(field.kind, PriceField::Kind::Price);
    EXPECT_EQ(quarterPence(field.value), c.quarters);
  }
}

// Case counts only in part: gbp and GBP are pounds, but GBp is pence. A word unitNamed does not
// know, and the empty text, are Unknown.
TEST(HistoryReader, NamesTheUnitsOfHeadersAndCurrencyColumns) {
  const std::pair<const char*, UnitWord> cases[] = {
      {"GBX", UnitWord::Pence},   {"GBp", UnitWord::Pence},
      {"pence", UnitWord::Pence}, {"p", UnitWord::Pence},
      {"GBP", UnitWord::Pounds},  {"\xC2\xA3", UnitWord::Pounds},
      {"gbp", UnitWord::Pounds},  {"USD", UnitWord::Other},
      {"eur", UnitWord::Other},   {"\xE2\x82\xAC", UnitWord::Other},
      {"$", UnitWord::Other},     {"adjusted", UnitWord::Unknown},
      {"", UnitWord::Unknown},
  };
  for (const auto& [text, unit] : cases) EXPECT_EQ(unitNamed(text), unit) << text;
}

TEST(HistoryReader, FindsTheSeparatorAndColumnsOfAHeader) {
  struct Case {
    const char* line;
    // Zero expects no layout. When,Name,Price has no Date column, and the closes bracketed with
    // adjusted or with GBP, end of day, also give none.
    char separator;  // 0: no layout
    std::size_t date, close;
    UnitWord unit = UnitWord::Unknown;
    bool named = false;
  };
  const Case cases[] = {
      {"Date,Open,High,Low,Close,Adj Close,Volume", ',', 0, 4},
      {"<TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>,<OPENINT>", ',', 2, 7, UnitWord::Unknown, true},
      {"Datum;Er\xC3\xB6"
       "ffnung;Schluss",
       ';', 0, 2},
      {"Date;Close (GBP, end of day)", 0, 0, 0},
      {"Date\tClose", '\t', 0, 1},
      {"Date|Ticker|Kurs", '|', 0, 2, UnitWord::Unknown, true},
      {"Date,Close Price (GBX)", ',', 0, 1, UnitWord::Pence},
      {"Date,Close GBP", ',', 0, 1, UnitWord::Pounds},
      {"Date,Close [USD]", ',', 0, 1, UnitWord::Other},
      {"Date,Close (adjusted)", 0, 0, 0},
      {"Date,Price,Close", ',', 0, 2},
      {"When,Name,Price", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto layout = readHistoryHeader(c.line);
    if (c.separator == 0) {
      EXPECT_FALSE(layout);
      continue;
    }
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->separator, c.separator);
    EXPECT_EQ(layout->date, c.date);
    EXPECT_EQ(layout->close, c.close);
    EXPECT_EQ(layout->closeUnit, c.unit);
    // Only whether a name column was found is checked here, from <TICKER> and Ticker; its index is
    // checked in the header's own test.
    EXPECT_EQ(layout->name.has_value(), c.named);
  }
  // The refusal of the semicolon header quotes each column and names the separator it split on.
  EXPECT_NE(headerProblem("When;Name;Price").find("it holds \"When\", \"Name\", \"Price\" (separated by ;)"),
            std::string::npos);
}

// Each case keeps the first price that rules a unit out. 150.1165 × 4 = 600.466 is no whole number
// of quarters, yet 69.800003 is passed over as float noise. 163.85 in pounds is 16,385p while
// 163.8 is 16,380p, and the market test shows 16,384p is beyond the prices file.
TEST(HistoryReader, GathersTheEvidenceOfAFilesUnit) {
  struct Case {
    const char* text;
    const char* notPence;   // the first price that cannot be pence, or ""
    const char* notPounds;  // the first that cannot be pounds, or ""
  };
  const Case cases[] = {
      {"Date,Close\n2026-12-14,150.1165\n2026-12-15,6.7243\n", "150.1165", ""},
      {"Date,Close\n2026-12-14,3.1525\n2026-12-15,163.8\n", "", ""},            // a penny share; £163.80 fits
      {"Date,Close\n2026-12-14,69.800003\n2026-12-15,163.85\n", "", "163.85"},  // float noise
      {"Date,Close\n2026-12-14,45\xC2\xBD\n", "", "45\xC2\xBD"},
      {"Date,Close\n2026-12-14,40.125\n2026-12-15,16616\n", "40.125", "16616"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const HistoryFile file = readHistoryFile("A.csv", c.text, DateOrder::Undecided);
    // The message of the first problem is printed only when the file was refused, to show why.
    ASSERT_TRUE(file.problems.empty()) << file.problems.first().front().message;
    EXPECT_EQ(file.units.notPence.text, c.notPence);
    EXPECT_EQ(file.units.notPounds.text, c.notPounds);
  }
  // A unit declared in the header is taken as said: 150.1165 could not be pence, yet the file is
  // declared pounds and no price counts as undeclared.
  const HistoryFile declared =
      readHistoryFile("A.csv", "Date,Close (GBP)\n2026-12-14,150.1165\n", DateOrder::Undecided);
  EXPECT_EQ(declared.declared, PriceMark::Pounds);
  EXPECT_EQ(declared.undeclaredPrices, 0u);
}

// A share's file of many years, oldest first: every weekday from 2000 on.
std::string longFile(int rows, bool newestFirst = false) {
  // The dates start on Monday 3 January 2000 and step past Saturdays and Sundays, whose C
  // encodings 6 and 0 are the only ones divisible by 6. Prices cycle from 100 to 149, and lines
  // end in CRLF.
  std::vector<std::string> lines;
  std::chrono::sys_days day = std::chrono::year(2000) / 1 / 3;
  for (int row = 0; row < rows; ++row) {
    const std::chrono::year_month_day date{day};
    lines.push_back(
        isoDateText(CalendarDate{int(date.year()), int(unsigned(date.month())), int(unsigned(date.day()))}) + "," +
        std::to_string(100 + row % 50));
    do day += std::chrono::days(1);
    while (std::chrono::weekday(day).c_encoding() % 6 == 0);
  }
  if (newestFirst) std::reverse(lines.begin(), lines.end());
  std::string text = "Date,Close\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// With a limit of 600, an oldest-first one-share file of 3000 rows keeps its last 600. Each kept
// row equals the same row of the whole read, and skippedFrom holds the date of the first row left
// unread.
TEST(HistoryReader, ReadsOnlyTheLatestRowsOfALongOldestFirstFile) {
  const std::string text = longFile(3000);
  const HistoryFile whole = readHistoryFile("A.csv", text, DateOrder::Undecided);
  const HistoryFile latest = readHistoryFile("A.csv", text, DateOrder::Undecided, 600);
  ASSERT_EQ(whole.rows.size(), 3000u);
  ASSERT_EQ(latest.rows.size(), 600u);
  EXPECT_EQ(latest.skippedFrom, makeMarketDate({2000, 1, 3}));
  for (std::size_t row = 0; row < latest.rows.size(); ++row) {
    const HistoryRow& got = latest.rows[row];
    const HistoryRow& expected = whole.rows[whole.rows.size() - latest.rows.size() + row];
    ASSERT_EQ(got.date, expected.date);
    ASSERT_EQ(got.line, expected.line);  // the lines left unread still count
    ASSERT_EQ(quarterPence(got.price), quarterPence(expected.price));
  }
  // Newest first, short, or of many shares: read whole.
  EXPECT_EQ(readHistoryFile("A.csv", longFile(3000, true), DateOrder::Undecided, 600).rows.size(), 3000u);
  // A newest-first file, a file of 1000 rows and a file of many shares all come back whole under
  // the same limit of 600.
  EXPECT_EQ(readHistoryFile("A.csv", longFile(1000), DateOrder::Undecided, 600).rows.size(), 1000u);
  std::string many = "Date,Ticker,Close\n";
  for (int row = 0; row < 3000; ++row) many += "2026-12-14,S" + std::to_string(row) + ",100\n";
  EXPECT_EQ(readHistoryFile("m.csv", many, DateOrder::Undecided, 600).rows.size(), 3000u);
}

}  // namespace
}  // namespace tarnwick::history
