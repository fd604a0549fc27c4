// A portfolio file as read when the window opens or the portfolio is switched or reverted:
// any bytes, read in whichever of the three layouts their first bytes say, against a
// small store with delisted namesakes.
//
// A taken file has a column map that is a permutation with the name column first, and
// whole records; every holding the store knows is kept and the others are counted as
// dropped. Saving what was read writes a current-layout file that reads back as the
// same holdings, and byte for byte the file itself when it was in the current layout.
// Column moves made on the map keep it a permutation with the name column first.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "core/portfolio/portfolio_file.h"

using namespace tarnwick;

namespace {

const PriceStore& store() {
  static const PriceStore s = fuzz::sampleStore(2);
  return s;
}

void checkColumnMap(const PortfolioColumnMap& map) {
  const auto& grid = map.gridColumns();
  FUZZ_CHECK(grid[0] == 0);
  std::array<bool, PortfolioColumnCount> seen{};
  for (int logical = 0; logical < PortfolioColumnCount; ++logical) {
    const int column = grid[std::size_t(logical)];
    FUZZ_CHECK(column >= 0 && column < PortfolioColumnCount);
    FUZZ_CHECK(!seen[std::size_t(column)]);
    seen[std::size_t(column)] = true;
    FUZZ_CHECK(map.logicalColumn(column) == logical);
  }
  FUZZ_CHECK(PortfolioColumnMap::fromHeader(map.header()) == map);
}

bool heldByStore(const std::string& name) {
  for (int slot = 0; slot < store().ShareCount(); ++slot)
    if (shareName(store(), slot) == name) return true;
  return false;
}

std::size_t headerSize(PortfolioLayout layout) {
  switch (layout) {
    case PortfolioLayout::Current:
      return PortfolioColumnMap::HeaderSize;
    case PortfolioLayout::ThreeBit:
      return 4;
    case PortfolioLayout::Headerless:
      return 0;
  }
  return 0;
}

std::size_t recordSize(PortfolioLayout layout) {
  switch (layout) {
    case PortfolioLayout::Current:
      return 17;
    case PortfolioLayout::ThreeBit:
      return 13;
    case PortfolioLayout::Headerless:
      return 12;
  }
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  const auto content = parsePortfolioFile(bytes);
  const auto loaded = decodePortfolioFile(bytes, store());
  FUZZ_CHECK(content.has_value() == loaded.has_value());
  if (!content) return 0;

  // The layout follows from the first four bytes.
  const std::uint32_t first = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 | std::uint32_t(data[2]) << 16 |
                              std::uint32_t(data[3]) << 24;
  const PortfolioLayout layout = first >> 21 == 0              ? PortfolioLayout::ThreeBit
                                 : (first & 0xFF) == NameWidth ? PortfolioLayout::Headerless
                                                               : PortfolioLayout::Current;
  FUZZ_CHECK(content->layout == layout);
  FUZZ_CHECK(loaded->layout == layout);
  FUZZ_CHECK(size >= headerSize(layout));
  FUZZ_CHECK((size - headerSize(layout)) % recordSize(layout) == 0);
  FUZZ_CHECK(content->records.size() == (size - headerSize(layout)) / recordSize(layout));
  checkColumnMap(content->columns);
  FUZZ_CHECK(loaded->columns == content->columns);
  if (layout == PortfolioLayout::Headerless) FUZZ_CHECK(content->columns == PortfolioColumnMap());

  // Every record is either a row, in file order, or dropped.
  FUZZ_CHECK(loaded->rows.size() + std::size_t(loaded->dropped) == content->records.size());
  std::size_t row = 0;
  for (const PortfolioRecord& record : content->records) {
    FUZZ_CHECK(record.name.size() == std::size_t(NameWidth));
    if (layout != PortfolioLayout::Current) FUZZ_CHECK(record.shares == 0);
    if (layout == PortfolioLayout::Headerless) FUZZ_CHECK(record.purchaseDate == 0);
    if (!heldByStore(record.name)) continue;
    FUZZ_CHECK(row < loaded->rows.size());
    FUZZ_CHECK(loaded->rows[row] == holdingCells(record));
    ++row;
  }
  FUZZ_CHECK(row == loaded->rows.size());

  // Saving every record writes the current layout, which reads back as the same holdings.
  std::vector<PortfolioRow> all;
  for (const PortfolioRecord& record : content->records) all.push_back(holdingCells(record));
  const PortfolioEncoding saved = encodePortfolioFile(content->columns, all);
  FUZZ_CHECK(saved.ok());
  if (layout == PortfolioLayout::Current) FUZZ_CHECK(saved.bytes == bytes);
  const auto reread = parsePortfolioFile(saved.bytes);
  FUZZ_CHECK(reread.has_value());
  FUZZ_CHECK(reread->layout == PortfolioLayout::Current);
  FUZZ_CHECK(reread->columns == content->columns);
  FUZZ_CHECK(reread->records == content->records);

  // Saving the rows the window shows.
  const PortfolioEncoding shown = encodePortfolioFile(loaded->columns, loaded->rows);
  FUZZ_CHECK(shown.ok());
  if (layout == PortfolioLayout::Current && loaded->dropped == 0) FUZZ_CHECK(shown.bytes == bytes);

  // Column moves chosen by the last bytes of the file.
  PortfolioColumnMap map = content->columns;
  for (std::size_t i = size > 4 ? size - 4 : 0; i < size; ++i) {
    const int from = data[i] % 11, to = data[i] / 11 % 11;
    const PortfolioColumnMap before = map;
    const bool moved = map.moveColumn(from, to);
    FUZZ_CHECK(moved == (from >= 1 && from <= 9 && to >= 1 && to <= 9 && from != to));
    checkColumnMap(map);
    if (!moved)
      FUZZ_CHECK(map == before);
    else
      FUZZ_CHECK(map.logicalColumn(to) == before.logicalColumn(from));
  }
  return 0;
}
