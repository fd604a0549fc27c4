// One file of closing prices as data sites, banks, bulk databases and spreadsheets export
// them. The header names the columns (see history_header.h); the separator is found from
// it, and with a separator other than a comma a decimal comma is read when the file's
// prices settle it. Every row has the header's number of fields. A Symbol or Ticker
// column names the shares of a file of many shares, else the file's name names its one
// share. Other columns are ignored; rows may run newest first or oldest first.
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
  int line = 0;  // 0 when the file's name names it
  bool namedByFile = false;
};

struct HistoryRow {
  std::uint32_t share = 0;  // index into HistoryFile::shares
  MarketDate date = 0;
  PriceMark mark = PriceMark::None;      // written with the price: "£6.17", "617p"
  PriceMark declared = PriceMark::None;  // by the close column's header or the row's currency
  int line = 0;
  ExactPrice price;  // in the unit of the mark, else as declared, else of the file; never 0
};

// A price as written, and where.
struct PriceExample {
  std::string text;
  int line = 0;
  bool empty() const { return text.empty(); }
};

// What a file's prices that are neither marked nor declared tell of their unit.
struct UnitEvidence {
  // Not pence: a price of 20 or more with more than two decimals ("150.1165"), as London
  // shares above 20p are not quoted in ten-thousandths of a penny.
  PriceExample notPence;
  // Not pounds: a price that, in pounds, passes the prices file's ceiling.
  PriceExample notPounds;
  // Whether most prices are below 20, the sign of pounds read as pence when nothing else
  // tells, and the first such price with more than two decimals.
  std::size_t prices = 0, under20 = 0, fineUnder20 = 0;
  PriceExample fineExample;
  void add(const UnitEvidence& other);
};

struct HistoryFile {
  std::vector<HistoryShare> shares;  // in the order first named
  std::vector<HistoryRow> rows;      // in the order of the file
  importer::ProblemList problems;    // the rows are not to be used when there are any
  // The first line names no date and close columns: the file is no price history.
  bool noPriceColumns = false;
  // True when every numeric date reads both day first and month first and no order was
  // given: the rows are then not read. `orderExample` is one such date.
  bool orderUndecided = false;
  std::string orderExample;
  UnitEvidence units;
  // The unit the file declares for every row (the close column's header, or a currency
  // column that agrees throughout), and where it says so; None when it does not.
  PriceMark declared = PriceMark::None;
  std::string declaredBy;
  std::size_t undeclaredPrices = 0;  // prices neither marked nor declared
  // The date of the file's first row when only its latest rows were read, else 0.
  MarketDate skippedFrom = 0;
};

// Reads the file's text (UTF-8, an optional byte-order mark, LF or CR LF line ends,
// quoted fields, any of the separators the header shows). `order` is used for a file whose own dates do not settle it.
// Dates must be weekdays in the years the prices file holds. With `latestRows`, a long file of one share whose rows run
// oldest first is read from its latest `latestRows` rows on (its first row only giving skippedFrom), as a reader that
// keeps the latest market days needs no more; any other file is read whole.
HistoryFile readHistoryFile(const std::filesystem::path& file, std::string_view text, DateOrder order,
                            std::size_t latestRows = 0);

}  // namespace tarnwick::history
