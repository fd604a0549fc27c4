// One CSV file of closing prices as spreadsheets and data sites export them. The header
// line tells the layout: one share per file (a Date and a Close column; the share is
// named by the file's name) or many shares per file (Date, a Name, Symbol or Ticker
// column, and Close). Other columns are ignored.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/price_store.h"
#include "core/store/price_text.h"
#include "feed/import/import_problem.h"
#include "feed/csv/price_csv.h"

namespace tarnwick::importer {

constexpr int FirstStoredYear = 2000;
constexpr int LastStoredYear = 2127;  // the market date keeps the year in 7 bits

// "YYYY-MM-DD" or day/month/four-digit year ("7/3/2005" is 7 March 2005); nullopt unless
// it names a real date.
std::optional<CalendarDate> readHistoryDate(std::string_view text);

// A share as the file names it: in UTF-8 without surrounding blanks, and the line it is
// first named on (0 when it is named by the file's name).
struct HistoryShare {
  std::string name;
  int line = 0;
};

struct HistoryRow {
  std::uint32_t share = 0;  // index into HistoryFile::shares
  MarketDate date = 0;
  SharePrice price = 0;  // never 0: a row without a price names its share but is not kept
  int line = 0;
};

struct HistoryFile {
  std::vector<HistoryShare> shares;  // in the order first named
  std::vector<HistoryRow> rows;      // in the order of the file
  ProblemList problems;              // the rows are not to be used when there are any
};

// Reads the file's text (UTF-8, an optional byte-order mark, LF or CR LF line ends,
// quoted fields). Blank lines are skipped; an empty close, "null" or "-" is no price.
// Prices are read by readPrice in the given unit; dates must lie in the years the
// prices file can hold.
HistoryFile readHistoryCsv(const std::filesystem::path& file, std::string_view text, priced::PriceUnit unit);

}  // namespace tarnwick::importer
