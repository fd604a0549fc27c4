// One CSV file of closing prices as data sites and spreadsheets export them. The header
// names the columns (case and blanks ignored): the date is "Date"; the close is "Close"
// (never "Adj Close"), else "Price", "Last" or "Close/Last"; a "Symbol", "Ticker", "Code"
// or "Name" column names the shares of a file of many shares, else the file's name names
// its one share. Other columns are ignored; rows may run newest first or oldest first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/price_store.h"
#include "feed/history/exact_price.h"
#include "feed/history/history_date.h"
#include "feed/import/import_problem.h"

namespace tarnwick::history {

constexpr int FirstStoredYear = 2000;
constexpr int LastStoredYear = 2127;  // the market date keeps the year in 7 bits

// A share as the file names it, in UTF-8 without surrounding blanks, and where.
struct HistoryShare {
  std::string name;
  int line = 0;               // 0 when the file's name names it
  bool namedByFile = false;
};

struct HistoryRow {
  std::uint32_t share = 0;  // index into HistoryFile::shares
  MarketDate date = 0;
  PriceMark mark = PriceMark::None;
  int line = 0;
  ExactPrice price;  // in the unit of the mark, else of the file's source; never 0
};

// What the unmarked prices tell of their unit: a file of prices in pounds read as pence
// has most prices below 20 and often more than two decimals.
struct UnitEvidence {
  std::size_t prices = 0, under20 = 0;
  std::size_t fineUnder20 = 0;  // of those, the ones with more than two decimals
  std::string example;          // the first of those, as written
  int exampleLine = 0;
  void add(const UnitEvidence& other);
};

struct HistoryFile {
  std::vector<HistoryShare> shares;  // in the order first named
  std::vector<HistoryRow> rows;      // in the order of the file
  importer::ProblemList problems;    // the rows are not to be used when there are any
  // True when every numeric date reads both day first and month first and no order was
  // given: the rows are then not read. `orderExample` is one such date.
  bool orderUndecided = false;
  std::string orderExample;
  UnitEvidence units;
};

// Reads the file's text (UTF-8, an optional byte-order mark, LF or CR LF line ends,
// quoted fields). `order` is used for a file whose own dates do not settle it. Dates must
// be weekdays in the years the prices file holds.
HistoryFile readHistoryFile(const std::filesystem::path& file, std::string_view text, DateOrder order);

}  // namespace tarnwick::history
