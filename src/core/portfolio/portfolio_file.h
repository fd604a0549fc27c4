// The portfolio files "portfolio.dat" and "portfolio2.dat" (each with its ".bak"): the
// order of the table's columns and one record per holding. The table keeps a holding as
// the texts of its cells; a load turns each record into those texts and a save reads
// them back, so the file and the table meet only here.
//
// Layouts, all little-endian, records running to the end of the file:
//   current     5-byte header: ten 4-bit fields, the grid column of logical column i in
//               bits 4i..4i+3; then 17-byte records: name (9), price paid (2),
//               purchase date (2), number of shares (signed 32-bit). The only one written.
//   three-bit   4-byte header below 2^21: seven 3-bit fields for logical columns 0-6,
//               columns 7-9 in place; then 13-byte records without the number of shares.
//   headerless  12-byte records: a length byte (unused), name (9), price paid (2).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/generation_file.h"
#include "core/store/price_store.h"

namespace tarnwick {

// The ten logical columns of the portfolio table, in the standard order.
enum PortfolioColumn : int {
  NameColumn,           // "Name of Share": the share's name slot text, padding included
  DayChangeColumn,      // "Day Ch%"
  TotalChangeColumn,    // "Total Chg%"
  AveragePosColumn,     // "Av Pos"
  PriceNowColumn,       // "Price Now"
  PricePaidColumn,      // "Price Paid"        entered
  PurchaseDateColumn,   // "Date of Purchase"  entered
  SharesColumn,         // "No. Shares"        entered
  PurchaseValueColumn,  // "Purchase Value (£)"
  CurrentValueColumn,   // "Current Value (£)"
  PortfolioColumnCount
};

// Titles (Windows-1252, the pound sign is 0xA3) and widths in pixels, by logical column.
extern const std::array<std::string_view, PortfolioColumnCount> PortfolioColumnTitles;
extern const std::array<int, PortfolioColumnCount> PortfolioColumnWidths;
constexpr int PortfolioTitleRowHeight = 28;

// One holding as the texts of its cells, indexed by logical column.
using PortfolioRow = std::array<std::string, PortfolioColumnCount>;

// For each logical column, the grid column that shows it. Always a permutation of 0..9
// with the name at grid column 0: every way of making one keeps that.
class PortfolioColumnMap {
 public:
  static constexpr std::size_t HeaderSize = 5;

  PortfolioColumnMap();  // the standard order, logical column i at grid column i

  // nullopt unless `gridColumns` is a permutation of 0..9 with entry 0 equal to 0.
  static std::optional<PortfolioColumnMap> fromGridColumns(const std::array<int, PortfolioColumnCount>& gridColumns);
  // The 5-byte header of the current layout; nullopt when its fields are no such map.
  static std::optional<PortfolioColumnMap> fromHeader(const std::array<std::uint8_t, HeaderSize>& header);
  // The 32-bit header of the three-bit layout; nullopt when its fields are no such map.
  static std::optional<PortfolioColumnMap> fromThreeBitHeader(std::uint32_t header);

  std::array<std::uint8_t, HeaderSize> header() const;

  int gridColumn(int logical) const { return grid_[std::size_t(logical)]; }
  int logicalColumn(int gridColumn) const;
  const std::array<int, PortfolioColumnCount>& gridColumns() const { return grid_; }

  // The grid has moved the column at grid column `from` to grid column `to` (both 1..9);
  // the columns between shift by one towards `from`. Other values leave the map as it is
  // and return false.
  bool moveColumn(int from, int to);

  friend bool operator==(const PortfolioColumnMap&, const PortfolioColumnMap&) = default;

 private:
  std::array<int, PortfolioColumnCount> grid_;
};

enum class PortfolioLayout { Current, ThreeBit, Headerless };

// One record as the file holds it.
struct PortfolioRecord {
  std::string name;  // NameWidth characters
  SharePrice pricePaid = 0;
  PurchaseDate purchaseDate = 0;
  std::int32_t shares = 0;  // 0 in both older layouts
  friend bool operator==(const PortfolioRecord&, const PortfolioRecord&) = default;
};

struct PortfolioFileContent {
  PortfolioLayout layout = PortfolioLayout::Current;
  PortfolioColumnMap columns;
  std::vector<PortfolioRecord> records;
};

// Tells the layout apart by the first four bytes V: V < 2^21 three-bit, else a lowest
// byte of 9 headerless, else current. nullopt for a damaged file: shorter than its
// header, a partial last record, a header that is no valid column map, or a purchase
// date that is neither 0 nor a calendar date from 1950 to 2077.
std::optional<PortfolioFileContent> parsePortfolioFile(const std::vector<std::uint8_t>& bytes);

// A record's entered cells: the name, priceText of the price paid, the date as
// day/month/four-digit year ("-" for none) and the number of shares. The computed cells
// are left empty.
PortfolioRow holdingCells(const PortfolioRecord& record);

struct LoadedPortfolio {
  PortfolioLayout layout = PortfolioLayout::Current;
  PortfolioColumnMap columns;
  std::vector<PortfolioRow> rows;  // in file order, entered cells only
  int dropped = 0;                 // records whose share no name slot of the store holds
};

// The holdings of a file whose share is still in the store (a name slot equal to the
// record's 9 characters); the others are dropped without a word, as a share deleted
// since the save. nullopt for a damaged file (see parsePortfolioFile).
std::optional<LoadedPortfolio> decodePortfolioFile(const std::vector<std::uint8_t>& bytes, const PriceStore& store);

// The current layout of a table. Each row's entered texts must read back: the name
// exactly NameWidth characters; the price paid "-" or a text parsePrice reads as a price
// above 0 with at most 16383 whole pence; the date "-" or a date parsePurchaseDate
// accepts; the number of shares a signed 32-bit whole number. Otherwise nothing is
// encoded and the first offending cell is named.
struct PortfolioEncoding {
  std::vector<std::uint8_t> bytes;
  int badRow = -1;     // index in the rows given
  int badColumn = -1;  // logical column
  bool ok() const { return badRow < 0; }
};
PortfolioEncoding encodePortfolioFile(const PortfolioColumnMap& columns, const std::vector<PortfolioRow>& rows);

// The base names of the two portfolios' files: "portfolio" and "portfolio2".
std::string portfolioBaseName(int portfolio);
// base + ".dat" or base + ".bak" in the folder.
std::filesystem::path portfolioFilePath(const std::filesystem::path& folder, std::string_view base,
                                        std::string_view extension);

struct PortfolioLoad {
  enum class Status { Loaded, Missing, Damaged };
  Status status = Status::Missing;
  LoadedPortfolio portfolio;   // empty, in the standard order, unless Loaded
  std::filesystem::path file;  // the file it came from, or the last one tried
};

// Reads one file. A file that exists but cannot be read counts as damaged.
PortfolioLoad loadPortfolioFile(const std::filesystem::path& file, const PriceStore& store);
// base + ".dat", and base + ".bak" when the ".dat" is missing or damaged.
PortfolioLoad loadPortfolio(const std::filesystem::path& folder, std::string_view base, const PriceStore& store);

// Encodes the table and saves it as base + ".dat", the previous ".dat" becoming the
// ".bak". A text that does not read fails the save before any file is touched, with a
// message naming the holding and the cell.
SaveResult savePortfolio(const std::filesystem::path& folder, std::string_view base, const PortfolioColumnMap& columns,
                         const std::vector<PortfolioRow>& rows, FileOps& ops = systemFileOps());

}  // namespace tarnwick
