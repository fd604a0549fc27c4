/*
 * Converts the two portfolio files to and from the table's cell texts. parsePortfolioFile picks a
 * layout from the first four bytes and cuts the rest into fixed-size records. decodePortfolioFile
 * turns each record whose share the store still holds into a row through holdingCells.
 * encodePortfolioFile goes the other way, always in the current layout, and stops at the first
 * cell that does not read. PortfolioColumnMap carries the column order both ways as a header.
 * loadPortfolio falls back from the ".dat" to the ".bak", and savePortfolio encodes before any
 * file is written.
 */
#include "core/portfolio/portfolio_file.h"

#include <algorithm>
#include <system_error>

#include "core/store/price_text.h"

namespace tarnwick {

const std::array<std::string_view, PortfolioColumnCount> PortfolioColumnTitles = {
    "Name of Share",
    "Day Ch%",
    "Total Chg%",
    "Av Pos",
    "Price Now",
    "Price Paid",
    "Date of Purchase",
    "No. Shares",
    "Purchase Value (\xA3)",
    "Current Value (\xA3)",
};

const std::array<int, PortfolioColumnCount> PortfolioColumnWidths = {70, 29, 35, 21, 31, 31, 62, 40, 49, 49};

namespace {

// With a 9-character name these sizes are: 9+2+2+4 = 17 for current, 9+2+2 = 13 for three-bit, and
// 1+9+2 = 12 for headerless.
constexpr std::size_t CurrentRecordSize = 17;
constexpr std::size_t ThreeBitHeaderSize = 4;
constexpr std::size_t ThreeBitRecordSize = 13;
constexpr std::size_t HeaderlessRecordSize = 12;
constexpr std::uint8_t HeaderlessLengthByte = NameWidth;

// Little-endian: the bytes 0x34, 0x12 read as 0x1234.
std::uint16_t read16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t read32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(std::uint8_t(value));
  out.push_back(std::uint8_t(value >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(value >> shift));
}

// 0, or a real calendar date: the one text form reads back as the same value.
bool validPurchaseDate(PurchaseDate date) { return date == 0 || parsePurchaseDate(purchaseDateText(date)) == date; }

// A price text the save may write: "-" for no price, or one whose whole pence fit the
// 14 bits and which does not read as 0. This keeps a mistyped or negative price from being
// stored as some other price or as none.
std::optional<SharePrice> storablePrice(std::string_view text) {
  // "-" becomes price 0, the value a record uses for no price. A typed "0" is refused by the test
  // below, so 0 comes only from "-".
  if (text == "-") return SharePrice{0};
  const auto price = parseKeepablePrice(text);
  if (!price || *price == 0) return std::nullopt;
  return price;
}

}  // namespace

// --- Column map ---

PortfolioColumnMap::PortfolioColumnMap() {
  // Logical column i at grid column i.
  for (int i = 0; i < PortfolioColumnCount; ++i) grid_[std::size_t(i)] = i;
}

std::optional<PortfolioColumnMap> PortfolioColumnMap::fromGridColumns(
    const std::array<int, PortfolioColumnCount>& gridColumns) {
  // The name must stay at grid column 0. Rejecting out-of-range values and repeats leaves ten
  // distinct values from 0..9, which is a permutation. For example {0,2,1,3,...} passes, while
  // {0,1,1,...} fails at the second 1.
  if (gridColumns[0] != 0) return std::nullopt;
  std::array<bool, PortfolioColumnCount> seen{};
  for (const int column : gridColumns) {
    if (column < 0 || column >= PortfolioColumnCount || seen[std::size_t(column)]) return std::nullopt;
    seen[std::size_t(column)] = true;
  }
  PortfolioColumnMap map;
  map.grid_ = gridColumns;
  return map;
}

std::optional<PortfolioColumnMap> PortfolioColumnMap::fromHeader(const std::array<std::uint8_t, HeaderSize>& header) {
  // Bytes 0-3 hold logical columns 0-7, four bits each. Byte 4 holds column 8 in its low half and
  // column 9 in its high half. The standard order reads as 0x76543210 followed by 0x98.
  const std::uint32_t first = read32(header.data());
  std::array<int, PortfolioColumnCount> columns{};
  for (int i = 0; i < 8; ++i) columns[std::size_t(i)] = int(first >> (4 * i) & 15);
  columns[8] = header[4] & 15;
  columns[9] = header[4] >> 4;
  return fromGridColumns(columns);
}

std::optional<PortfolioColumnMap> PortfolioColumnMap::fromThreeBitHeader(std::uint32_t header) {
  // Any bit above bit 20 means this is not a three-bit header. Three bits name only 0-7, so
  // columns 7-9 stay in place, and the permutation check then forces columns 0-6 to use 0..6.
  if (header >> 21 != 0) return std::nullopt;
  std::array<int, PortfolioColumnCount> columns{};
  for (int i = 0; i < 7; ++i) columns[std::size_t(i)] = int(header >> (3 * i) & 7);
  for (int i = 7; i < PortfolioColumnCount; ++i) columns[std::size_t(i)] = i;
  return fromGridColumns(columns);
}

// The inverse of fromHeader: fromHeader(header()) gives this map back.
std::array<std::uint8_t, PortfolioColumnMap::HeaderSize> PortfolioColumnMap::header() const {
  std::uint32_t first = 0;
  for (int i = 0; i < 8; ++i) first |= std::uint32_t(grid_[std::size_t(i)]) << (4 * i);
  return {std::uint8_t(first), std::uint8_t(first >> 8), std::uint8_t(first >> 16), std::uint8_t(first >> 24),
          std::uint8_t(grid_[8] | grid_[9] << 4)};
}

// Returns -1 when no logical column sits at that grid column, which a valid map never does for
// 0..9.
int PortfolioColumnMap::logicalColumn(int gridColumn) const {
  const auto found = std::find(grid_.begin(), grid_.end(), gridColumn);
  return found == grid_.end() ? -1 : int(found - grid_.begin());
}

// Grid column 0 holds the name and cannot move. Example, moving 2 to 5 in the standard order:
// logical 3, 4 and 5 drop to grid 2, 3 and 4, and logical 2 goes to grid 5. The moved column's own
// entry is skipped and then set last. Logical 0 is never touched because its grid column 0 lies
// outside every shifted range.
bool PortfolioColumnMap::moveColumn(int from, int to) {
  const auto movable = [](int column) { return column >= 1 && column < PortfolioColumnCount; };
  if (!movable(from) || !movable(to) || from == to) return false;
  const int moved = logicalColumn(from);
  for (int j = 1; j < PortfolioColumnCount; ++j) {
    int& column = grid_[std::size_t(j)];
    if (j == moved) continue;
    if (to < from && column >= to && column < from) ++column;
    if (to > from && column > from && column <= to) --column;
  }
  grid_[std::size_t(moved)] = to;
  return true;
}

// --- Layouts ---

std::optional<PortfolioFileContent> parsePortfolioFile(const std::vector<std::uint8_t>& bytes) {
  // Four bytes are needed to tell the layouts apart, so an empty file is damaged. The current
  // layout's fifth header byte is checked further down.
  if (bytes.size() < ThreeBitHeaderSize) return std::nullopt;
  PortfolioFileContent content;
  const std::uint32_t first = read32(bytes.data());
  std::size_t offset = 0, recordSize = 0;
  // A valid current header never passes this test, since that would need logical columns 6 and 7
  // both at grid 0. Its lowest byte has the name's 0 in the low four bits, so it is never 9
  // either. The order of the tests therefore never takes a valid current file for another layout.
  if (first >> 21 == 0) {
    const auto columns = PortfolioColumnMap::fromThreeBitHeader(first);
    if (!columns) return std::nullopt;
    content.layout = PortfolioLayout::ThreeBit;
    content.columns = *columns;
    offset = ThreeBitHeaderSize;
    recordSize = ThreeBitRecordSize;
  } else if ((first & 0xFF) == HeaderlessLengthByte) {
    content.layout = PortfolioLayout::Headerless;
    offset = 0;
    recordSize = HeaderlessRecordSize;
  } else {
    if (bytes.size() < PortfolioColumnMap::HeaderSize) return std::nullopt;
    const auto columns = PortfolioColumnMap::fromHeader({bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]});
    if (!columns) return std::nullopt;
    content.layout = PortfolioLayout::Current;
    content.columns = *columns;
    offset = PortfolioColumnMap::HeaderSize;
    recordSize = CurrentRecordSize;
  }
  // A partial last record means the file was cut short: the whole file is suspect.
  if ((bytes.size() - offset) % recordSize != 0) return std::nullopt;

  for (; offset < bytes.size(); offset += recordSize) {
    const std::uint8_t* p = bytes.data() + offset;
    // Skipping the length byte makes p point at the name in every layout, so the offsets below are
    // shared.
    if (content.layout == PortfolioLayout::Headerless) ++p;  // the length byte, unused
    PortfolioRecord record;
    // The name keeps its full width, padding included, because the store is searched by the whole
    // 9-character slot.
    record.name.assign(reinterpret_cast<const char*>(p), NameWidth);
    record.pricePaid = read16(p + NameWidth);
    if (content.layout != PortfolioLayout::Headerless) {
      record.purchaseDate = read16(p + NameWidth + 2);
      // One impossible date rejects the whole file, not just that record.
      if (!validPurchaseDate(record.purchaseDate)) return std::nullopt;
    }
    // Older layouts have no share count, so it stays 0.
    if (content.layout == PortfolioLayout::Current) record.shares = std::int32_t(read32(p + NameWidth + 4));
    content.records.push_back(std::move(record));
  }
  return content;
}

PortfolioRow holdingCells(const PortfolioRecord& record) {
  PortfolioRow row;
  row[NameColumn] = record.name;
  row[PricePaidColumn] = priceText(record.pricePaid);
  row[PurchaseDateColumn] = purchaseDateText(record.purchaseDate);
  row[SharesColumn] = std::to_string(record.shares);
  return row;
}

std::optional<LoadedPortfolio> decodePortfolioFile(const std::vector<std::uint8_t>& bytes, const PriceStore& store) {
  const auto content = parsePortfolioFile(bytes);
  if (!content) return std::nullopt;
  LoadedPortfolio loaded;
  loaded.layout = content->layout;
  loaded.columns = content->columns;
  for (const PortfolioRecord& record : content->records) {
    // Unknown shares are counted rather than reported one by one, so the caller learns only how
    // many went.
    if (findShare(store, record.name)) {
      loaded.rows.push_back(holdingCells(record));
    } else {
      ++loaded.dropped;
    }
  }
  return loaded;
}

PortfolioEncoding encodePortfolioFile(const PortfolioColumnMap& columns, const std::vector<PortfolioRow>& rows) {
  PortfolioEncoding encoding;
  std::vector<std::uint8_t> bytes;
  // Every row adds exactly CurrentRecordSize bytes, so this reserve covers the whole output.
  bytes.reserve(PortfolioColumnMap::HeaderSize + CurrentRecordSize * rows.size());
  for (const std::uint8_t byte : columns.header()) bytes.push_back(byte);

  for (std::size_t r = 0; r < rows.size(); ++r) {
    const PortfolioRow& row = rows[r];
    // `bytes` is moved into the result only after every row passes, so a refused encoding carries
    // no partial output.
    const auto refuse = [&](int column) {
      encoding.badRow = int(r);
      encoding.badColumn = column;
      return encoding;
    };
    const std::string& name = row[NameColumn];
    // The name is written raw, with no padding. Any other length would shift every later field of
    // the file.
    if (name.size() != std::size_t(NameWidth)) return refuse(NameColumn);
    const auto price = storablePrice(row[PricePaidColumn]);
    if (!price) return refuse(PricePaidColumn);
    const auto date = parsePurchaseDate(row[PurchaseDateColumn]);
    if (!date) return refuse(PurchaseDateColumn);
    const auto shares = parseWholeNumber(row[SharesColumn]);
    if (!shares) return refuse(SharesColumn);

    bytes.insert(bytes.end(), name.begin(), name.end());
    put16(bytes, *price);
    put16(bytes, *date);
    // A negative count is written as its two's-complement bits, and the int32_t cast on load gives
    // the same number back.
    put32(bytes, std::uint32_t(*shares));
  }
  encoding.bytes = std::move(bytes);
  return encoding;
}

// --- Files ---

std::string portfolioBaseName(int portfolio) { return portfolio == 2 ? "portfolio2" : "portfolio"; }

std::filesystem::path portfolioFilePath(const std::filesystem::path& folder, std::string_view base,
                                        std::string_view extension) {
  return folder / (std::string(base) + "." + std::string(extension));
}

PortfolioLoad loadPortfolioFile(const std::filesystem::path& file, const PriceStore& store) {
  PortfolioLoad load;
  load.file = file;
  std::error_code error;
  // The error_code form does not throw. Only "not found" counts as missing; every other result,
  // including an error from status, goes on to the read.
  const auto status = std::filesystem::status(file, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    load.status = PortfolioLoad::Status::Missing;
    return load;
  }
  const auto bytes = readWholeFile(file);
  // A file that gives no bytes and one that does not decode both count as Damaged.
  const auto decoded = bytes ? decodePortfolioFile(*bytes, store) : std::nullopt;
  if (!decoded) {
    load.status = PortfolioLoad::Status::Damaged;
    return load;
  }
  load.status = PortfolioLoad::Status::Loaded;
  load.portfolio = *decoded;
  return load;
}

PortfolioLoad loadPortfolio(const std::filesystem::path& folder, std::string_view base, const PriceStore& store) {
  PortfolioLoad load = loadPortfolioFile(portfolioFilePath(folder, base, "dat"), store);
  if (load.status == PortfolioLoad::Status::Loaded) return load;
  PortfolioLoad backup = loadPortfolioFile(portfolioFilePath(folder, base, "bak"), store);
  // With neither readable, say what became of the ".dat": a damaged one matters more
  // than a missing backup.
  if (backup.status != PortfolioLoad::Status::Loaded && load.status == PortfolioLoad::Status::Damaged) return load;
  return backup;
}

SaveResult savePortfolio(const std::filesystem::path& folder, std::string_view base, const PortfolioColumnMap& columns,
                         const std::vector<PortfolioRow>& rows, FileOps& ops) {
  const PortfolioEncoding encoding = encodePortfolioFile(columns, rows);
  if (!encoding.ok()) {
    // badRow is a valid index here, since ok() is false only after refuse set it.
    const PortfolioRow& row = rows[std::size_t(encoding.badRow)];
    std::string_view name = row[NameColumn];
    // Trailing padding is trimmed for the message. An all-space name gives npos + 1 = 0, which is
    // an empty name.
    name = name.substr(0, name.find_last_not_of(' ') + 1);
    SaveResult result;
    result.ok = false;
    // The holding is numbered from 1 for the user, while badRow counts from 0.
    result.error = "Cannot save the portfolio: holding " + std::to_string(encoding.badRow + 1) + " (" +
                   std::string(name) + ") has \"" + row[std::size_t(encoding.badColumn)] + "\" in \"" +
                   std::string(PortfolioColumnTitles[std::size_t(encoding.badColumn)]) + "\".";
    return result;
  }
  return saveGeneration(folder, std::string(base), encoding.bytes, ops);
}

}  // namespace tarnwick
