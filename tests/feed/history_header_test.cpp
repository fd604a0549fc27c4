// The header line of a history file beyond the separators the history reader's test
// tries: which of several candidate columns is the close, the share's name and its
// currency, and the unit written with the close in each way sites write it.

#include "feed/history/history_header.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarnwick::history {
namespace {

constexpr std::size_t None = std::size_t(-1);

std::size_t columnOr(const std::optional<std::size_t>& column) { return column.value_or(None); }

TEST(HistoryHeader, FindsTheCloseNameAndCurrencyColumns) {
  struct Case {
    const char* line;
    std::size_t date, close, name = None, currency = None;  // close None: no layout
  };
  const Case cases[] = {
      {"Close,Date", 1, 0},
      {"date , CLOSE ", 0, 1},
      {"\"Date\",\"Price\",\"Open\",\"Vol.\"", 0, 1},
      {"Trade Date,Closing Price", 0, 1},
      {"Date,Open,Last Price", 0, 2},
      {"Date,Close/Last,Volume", 0, 1},
      {"Date;Schlusskurs;W\xC3\xA4hrung", 0, 1, None, 2},
      // "Close" before "Price" and "Last", wherever they stand.
      {"Date,Last,Price,Close", 0, 3},
      // "Adj Close" is never the close, starred or not.
      {"Date,Adj Close", 0, None},
      {"Date,Adj Close,Close", 0, 2},
      {"Date,Close*,Adj Close**", 0, 1},
      // The name: Symbol first, then Ticker, Code, EPIC, TIDM, Name.
      {"Name,Date,Close,Symbol", 1, 2, 3},
      {"Date,Name,Close,Code", 0, 2, 3},
      {"Date,EPIC,Close", 0, 2, 1},
      {"TIDM\tDate\tClose", 1, 2, 0},
      {"Date,Ticker,Close,Currency", 0, 2, 1, 3},
      {"Date,Ccy,Close", 0, 2, None, 1},
      // A close in a header with no date, and a date with no close.
      {"Symbol,Close", None, None},
      {"Date,Open,High,Low,Volume", 0, None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto layout = readHistoryHeader(c.line);
    if (c.close == None) {
      EXPECT_FALSE(layout);
      continue;
    }
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->date, c.date);
    EXPECT_EQ(layout->close, c.close);
    EXPECT_EQ(columnOr(layout->name), c.name);
    EXPECT_EQ(columnOr(layout->currency), c.currency);
  }
}

TEST(HistoryHeader, ReadsTheUnitWrittenWithTheClose) {
  struct Case {
    const char* line;
    UnitWord unit;
    const char* unitText;
  };
  const Case cases[] = {
      {"Date,Close (p)", UnitWord::Pence, "p"},
      {"Date,Close (pence)", UnitWord::Pence, "pence"},
      {"Date,Close ( GBX )", UnitWord::Pence, "GBX"},
      {"Date,Close GBp", UnitWord::Pence, "GBp"},
      {"Date,Price (GBX)", UnitWord::Pence, "GBX"},
      {"Date,Close Price [GBP]", UnitWord::Pounds, "GBP"},
      {"Date,Close (\xC2\xA3)", UnitWord::Pounds, "\xC2\xA3"},
      {"Date,Close \xC2\xA3", UnitWord::Pounds, "\xC2\xA3"},
      {"Date,Close (Sterling)", UnitWord::Pounds, "Sterling"},
      {"Date,Close (EUR)", UnitWord::Other, "EUR"},
      {"Date,Close ($)", UnitWord::Other, "$"},
      {"Date\tClose (GBX)\tVolume", UnitWord::Pence, "GBX"},
      {"Date,Close", UnitWord::Unknown, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto layout = readHistoryHeader(c.line);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->closeUnit, c.unit);
    EXPECT_EQ(layout->closeUnitText, c.unitText);
  }
  // The close's header as written, for a message that names it.
  EXPECT_EQ(readHistoryHeader("Date,Close Price [GBP],Volume")->closeHeader, "Close Price [GBP]");
  // The words of units on their own, as a currency column gives them.
  const std::pair<const char*, UnitWord> words[] = {
      {" GBX ", UnitWord::Pence},   {"GBx", UnitWord::Pence},       {"penny", UnitWord::Pence},
      {"Pounds", UnitWord::Pounds}, {"sterling", UnitWord::Pounds}, {"\xA3", UnitWord::Pounds},
      {"US$", UnitWord::Other},     {"\x80", UnitWord::Other},      {"pp", UnitWord::Unknown},
      {"GB", UnitWord::Unknown},
  };
  for (const auto& [text, unit] : words) EXPECT_EQ(unitNamed(text), unit) << text;
}

TEST(HistoryHeader, SaysWhatAHeaderWithoutPriceColumnsHolds) {
  EXPECT_EQ(headerProblem("Ticker\tName"),
            "name the columns in the first line: it needs a Date column and a Close (or Price, Last, Close/Last, "
            "Schluss or Kurs) column, and for many shares in one file a Symbol, Ticker, Code or Name column; it holds "
            "\"Ticker\", \"Name\" (separated by tab)");
  EXPECT_TRUE(headerProblem("\"Date,Close").ends_with("it holds a quote that is not closed (separated by ,)"));
}

}  // namespace
}  // namespace tarnwick::history
