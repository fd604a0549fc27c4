/*
 * Tests portfolio files. parsePortfolioFile reads bytes in one of three layouts into a
 * PortfolioColumnMap and PortfolioRecords. decodePortfolioFile also turns each record whose name
 * is in a PriceStore into a row of cell texts through holdingCells. encodePortfolioFile writes
 * edited rows back in the current layout, or names the first cell it cannot read. loadPortfolio,
 * loadPortfolioFile and savePortfolio add the .dat and .bak pair on disk. The helpers build files
 * byte by byte, little-endian, so each layout is checked field by field.
 */
#include "core/portfolio/portfolio_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "support/store_fixture.h"
#include "core/store/price_text.h"
#include "support/numbered_share.h"

namespace tarnwick {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Columns = std::array<int, PortfolioColumnCount>;

// These are single-byte texts for the half and three-quarter marks that follow the whole pennies
// in a price cell.
const std::string Half(1, char(189));
const std::string ThreeQuarters(1, char(190));

// gridColumns()[logical] is the grid column that shows that logical column, and Standard shows
// each one at its own position.
constexpr Columns Standard = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
// "Price Now" dragged from grid column 4 to grid column 8 in the standard order.
constexpr Columns PriceNowAtEight = {0, 1, 2, 3, 8, 4, 5, 6, 7, 9};

// fromGridColumns yields nothing for an invalid arrangement, so value() is used here only on valid
// ones.
PortfolioColumnMap mapOf(const Columns& columns) { return PortfolioColumnMap::fromGridColumns(columns).value(); }

// A date packs the day into the low 5 bits, the month into the next 4 and the years since 1950
// from bit 9, as the check dateOf(7, 3, 2004) == 54*512 + 3*32 + 7 shows.
PurchaseDate dateOf(int day, int month, int year) { return makePurchaseDate({year, month, day}); }

void put(Bytes& bytes, std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }
void put16(Bytes& bytes, std::uint16_t value) {
  bytes.insert(bytes.end(), {std::uint8_t(value), std::uint8_t(value >> 8)});
}
void put32(Bytes& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(std::uint8_t(value >> shift));
}

// Files of each layout, written out field by field.
Bytes currentFile(const Bytes& header, const std::vector<PortfolioRecord>& records) {
  Bytes bytes = header;
  for (const auto& r : records) {
    put(bytes, r.name);
    put16(bytes, r.pricePaid);
    put16(bytes, r.purchaseDate);
    put32(bytes, std::uint32_t(r.shares));
  }
  return bytes;
}
// The three-bit layout is a 32-bit column header, then name, price and date per record, with no
// shares field.
Bytes threeBitFile(std::uint32_t header, const std::vector<PortfolioRecord>& records) {
  Bytes bytes;
  put32(bytes, header);
  for (const auto& r : records) {
    put(bytes, r.name);
    put16(bytes, r.pricePaid);
    put16(bytes, r.purchaseDate);
  }
  return bytes;
}
// The headerless layout gives each record a byte 9, the name and the price, 12 bytes in all.
Bytes headerlessFile(const std::vector<PortfolioRecord>& records) {
  Bytes bytes;
  for (const auto& r : records) {
    bytes.push_back(9);
    put(bytes, r.name);
    put16(bytes, r.pricePaid);
  }
  return bytes;
}

// Two logical columns share each byte, with the even one in the low nibble, so 0x10 puts logical 0
// at grid 0 and logical 1 at grid 1.
const Bytes StandardHeader = {0x10, 0x32, 0x54, 0x76, 0x98};

// Shares S0 .. S3 (slot names padded to nine characters).
const PriceStore Market = testStore(4, 1);
std::string slot(int i) { return padName(numberedShare(i)); }

// Fills only the four stored columns, and the other cells keep their default text.
PortfolioRow entered(std::string name, std::string price, std::string date, std::string shares) {
  PortfolioRow row;
  row[NameColumn] = std::move(name);
  row[PricePaidColumn] = std::move(price);
  row[PurchaseDateColumn] = std::move(date);
  row[SharesColumn] = std::move(shares);
  return row;
}

TEST(PortfolioColumnMap, HeaderHoldsTheGridColumnOfEachLogicalColumnInFourBits) {
  struct Case {
    Columns columns;
    Bytes header;
  };
  // In PriceNowAtEight, logical 4 at grid 8 and logical 5 at grid 4 make the third byte 0x48.
  const Case cases[] = {
      {Standard, StandardHeader},
      {PriceNowAtEight, {0x10, 0x32, 0x48, 0x65, 0x97}},
      {{0, 9, 8, 7, 6, 5, 4, 3, 2, 1}, {0x90, 0x78, 0x56, 0x34, 0x12}},
  };
  for (const auto& [columns, header] : cases) {
    SCOPED_TRACE(testing::PrintToString(header));
    const PortfolioColumnMap map = mapOf(columns);
    const auto encoded = map.header();
    EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), header);
    EXPECT_EQ(PortfolioColumnMap::fromHeader(encoded), map);
    // logicalColumn must invert gridColumn for every logical column.
    for (int logical = 0; logical < PortfolioColumnCount; ++logical)
      EXPECT_EQ(map.logicalColumn(map.gridColumn(logical)), logical);
  }
  EXPECT_EQ(PortfolioColumnMap().gridColumns(), Standard);
}

TEST(PortfolioColumnMap, RefusesAnythingButAPermutationWithTheNameFirst) {
  const Columns bad[] = {
      {1, 0, 2, 3, 4, 5, 6, 7, 8, 9},   // the name moved
      {0, 1, 1, 3, 4, 5, 6, 7, 8, 9},   // a column twice
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 10},  // beyond the grid
      {0, 1, 2, 3, 4, 5, 6, 7, 8, -1},
  };
  for (const Columns& columns : bad) EXPECT_FALSE(PortfolioColumnMap::fromGridColumns(columns));
  const std::array<std::uint8_t, 5> badHeaders[] = {
      {0x01, 0x32, 0x54, 0x76, 0x98}, {0x10, 0x32, 0x54, 0x76, 0x88}, {0x10, 0x32, 0x54, 0x76, 0xA8}};
  for (const auto& header : badHeaders) EXPECT_FALSE(PortfolioColumnMap::fromHeader(header));
}

TEST(PortfolioColumnMap, ColumnMovesShiftTheColumnsBetween) {
  struct Case {
    Columns before;
    int from, to;
    Columns after;
  };
  // from and to are grid positions. The column shown at from moves to to, and the columns between
  // shift one place toward from. So Standard 4 → 8 puts Price Now at 8 and moves grid 5..8 to
  // 4..7.
  const Case cases[] = {
      {Standard, 4, 8, PriceNowAtEight},
      {PriceNowAtEight, 8, 4, Standard},
      {Standard, 9, 1, {0, 2, 3, 4, 5, 6, 7, 8, 9, 1}},
      {Standard, 1, 9, {0, 9, 1, 2, 3, 4, 5, 6, 7, 8}},
      {PriceNowAtEight, 5, 6, {0, 1, 2, 3, 8, 4, 6, 5, 7, 9}},
  };
  for (const auto& [before, from, to, after] : cases) {
    SCOPED_TRACE(testing::Message() << from << " -> " << to);
    PortfolioColumnMap map = mapOf(before);
    EXPECT_TRUE(map.moveColumn(from, to));
    EXPECT_EQ(map.gridColumns(), after);
  }
  // The name column stays where it is; so does everything on a move to nowhere.
  for (const auto& [from, to] : {std::pair{0, 3}, {3, 0}, {3, 3}, {3, 10}, {-1, 2}}) {
    PortfolioColumnMap map = mapOf(PriceNowAtEight);
    EXPECT_FALSE(map.moveColumn(from, to)) << from << " -> " << to;
    EXPECT_EQ(map.gridColumns(), PriceNowAtEight);
  }
}

TEST(PortfolioFile, TellsTheThreeLayoutsApart) {
  const PortfolioRecord full{slot(1), 250, dateOf(7, 3, 2004), 10};
  const PortfolioRecord noShares{slot(2), 32768 + 12, dateOf(31, 12, 2004), 0};
  const PortfolioRecord priceOnly{slot(3), 99, 0, 0};
  // Three-bit: "Day Ch%" and "Total Chg%" swapped (fields 0, 2, 1, 3, 4, 5, 6).
  const std::uint32_t swapped = 2 << 3 | 1 << 6 | 3 << 9 | 4 << 12 | 5 << 15 | 6 << 18;
  struct Case {
    const char* name;
    Bytes bytes;
    PortfolioLayout layout;
    Columns columns;
    std::vector<PortfolioRecord> records;
  };
  // Each 3-bit field i holds the grid column of logical column i. There are only seven fields, so
  // logical 7 to 9 keep their standard grid columns.
  const Case cases[] = {
      {"current, header only", StandardHeader, PortfolioLayout::Current, Standard, {}},
      {"current", currentFile({0x10, 0x32, 0x48, 0x65, 0x97}, {full, noShares}), PortfolioLayout::Current,
       PriceNowAtEight, {full, noShares}},
      {"three-bit", threeBitFile(swapped, {full, noShares}), PortfolioLayout::ThreeBit,
       {0, 2, 1, 3, 4, 5, 6, 7, 8, 9}, {{full.name, full.pricePaid, full.purchaseDate, 0}, noShares}},
      {"three-bit, standard, empty", threeBitFile(0x1AC688, {}), PortfolioLayout::ThreeBit, Standard, {}},
      {"headerless", headerlessFile({priceOnly, noShares}), PortfolioLayout::Headerless, Standard,
       {priceOnly, {noShares.name, noShares.pricePaid, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto content = parsePortfolioFile(c.bytes);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->layout, c.layout);
    EXPECT_EQ(content->columns.gridColumns(), c.columns);
    EXPECT_EQ(content->records, c.records);
  }
  EXPECT_EQ(threeBitFile(0x1AC688, {}), (Bytes{0x88, 0xC6, 0x1A, 0x00}));  // 0..6 in 3-bit fields
  // Two headerless records of 12 bytes each.
  EXPECT_EQ(headerlessFile({priceOnly, noShares}).size(), 24u);
}

TEST(PortfolioFile, DamagedFilesAreRefusedWhole) {
  const PortfolioRecord good{slot(1), 250, dateOf(7, 3, 2004), 10};
  const Bytes current = currentFile(StandardHeader, {good});
  const Bytes threeBit = threeBitFile(0x1AC688, {good});
  const Bytes headerless = headerlessFile({good});
  const auto cut = [](Bytes bytes) {
    bytes.pop_back();
    return bytes;
  };
  const auto withDate = [&](PurchaseDate date) {
    return currentFile(StandardHeader, {good, {slot(2), 1, date, 1}});
  };
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"three bytes", {0x10, 0x32, 0x54}},
      {"current header without its fifth byte", {0x10, 0x32, 0x54, 0x76}},
      {"current, partial record", cut(current)},
      {"current, a byte too many", [&] {
         Bytes b = current;
         b.push_back(0);
         return b;
       }()},
      {"three-bit, partial record", cut(threeBit)},
      {"headerless, partial record", cut(headerless)},
      {"name not at grid column 0", currentFile({0x01, 0x32, 0x54, 0x76, 0x98}, {good})},
      {"grid column 10", currentFile({0x10, 0x32, 0x54, 0x76, 0xA8}, {good})},
      {"column twice", currentFile({0x10, 0x32, 0x54, 0x76, 0x88}, {good})},
      {"three-bit header of zeros", threeBitFile(0, {good})},
      {"three-bit column twice", threeBitFile(0x1AC680, {good})},
      {"month 13", withDate(54 * 512 + 13 * 32 + 1)},
      {"day 0", withDate(54 * 512 + 3 * 32)},
      {"30 February", withDate(54 * 512 + 2 * 32 + 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A damaged file gives nothing from parse or decode, not even the records read before the
    // damage.
    EXPECT_FALSE(parsePortfolioFile(c.bytes));
    EXPECT_FALSE(decodePortfolioFile(c.bytes, Market));
  }
}

TEST(PortfolioFile, LoadShowsEachRecordAsTheTextsOfItsCells) {
  // Every record is a holding of slot 1, named in the loop: with slot(1) in the table,
  // GCC 12 at -O3 wrongly warns that a record's name may be destroyed uninitialised.
  struct Case {
    SharePrice pricePaid;
    PurchaseDate purchaseDate;
    std::int32_t shares;
    std::string price, date, sharesText;
  };
  // Bits 14 and 15 of a price count quarters, so 32768 + 123 shows "123" and the half mark. 49152
  // with no whole pennies shows only the three-quarter mark. A price of 0 and a date of 0 each
  // show "-".
  const Case cases[] = {
      {250, dateOf(7, 3, 2004), 10, "250", "7/3/2004", "10"},
      {32768 + 123, 54 * 512 + 12 * 32 + 31, -5, "123" + Half, "31/12/2004", "-5"},
      {49152, dateOf(1, 1, 1950), INT_MAX, ThreeQuarters, "1/1/1950", "2147483647"},
      {0, 0, INT_MIN, "-", "-", "-2147483648"},
      {16383, dateOf(31, 12, 2077), 0, "16383", "31/12/2077", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    // This is the date packing that the literal dates in these cases rely on.
    EXPECT_EQ(dateOf(7, 3, 2004), 54 * 512 + 3 * 32 + 7);
    const PortfolioRow row = holdingCells({slot(1), c.pricePaid, c.purchaseDate, c.shares});
    EXPECT_EQ(row, entered(slot(1), c.price, c.date, c.sharesText));
  }
}

TEST(PortfolioFile, DropsHoldingsOfSharesNoLongerInTheStore) {
  const PortfolioRecord first{slot(0), 100, 0, 1};  // slot 0, which a lookup must tell from "not found"
  const PortfolioRecord gone{padName("GONE"), 100, 0, 2};
  const PortfolioRecord unpadded{std::string("S3\0\0\0\0\0\0\0", NameWidth), 100, 0, 3};
  const PortfolioRecord last{slot(3), 100, 0, 4};
  // gone and the NUL-padded unpadded name match no share in Market and are dropped. first appears
  // twice and stays twice, in file order.
  const Bytes bytes = currentFile(StandardHeader, {gone, first, unpadded, last, first});

  const auto loaded = decodePortfolioFile(bytes, Market);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->dropped, 2);
  ASSERT_EQ(loaded->rows.size(), 3u);
  EXPECT_EQ(loaded->rows[0], holdingCells(first));
  EXPECT_EQ(loaded->rows[1], holdingCells(last));
  EXPECT_EQ(loaded->rows[2], holdingCells(first));  // the same share twice stays twice

  // With an empty store all five records drop, yet the load still succeeds.
  const auto none = decodePortfolioFile(bytes, PriceStore{});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->rows.empty());
  EXPECT_EQ(none->dropped, 5);
}

TEST(PortfolioFile, CurrentLayoutRoundTripsByteForByte) {
  const Bytes files[] = {
      StandardHeader,
      {0x10, 0x32, 0x48, 0x65, 0x97},
      currentFile(StandardHeader, {{slot(1), 250, dateOf(7, 3, 2004), 10}}),
      currentFile({0x90, 0x78, 0x56, 0x34, 0x12}, {{slot(2), 0, 0, 0},
                                                    {slot(1), 16384, dateOf(29, 2, 2000), -7},
                                                    {slot(3), 49152 + 16383, dateOf(31, 12, 2077), INT_MIN},
                                                    {slot(2), 32768 + 5, dateOf(1, 1, 1950), INT_MAX}}),
  };
  for (const Bytes& bytes : files) {
    SCOPED_TRACE(bytes.size());
    const auto loaded = decodePortfolioFile(bytes, Market);
    ASSERT_TRUE(loaded);
    // Decoding to cell texts and encoding again must reproduce the header, the record order and
    // every field. That includes a 0 price and date, the quarter bits, and INT_MIN and INT_MAX
    // shares.
    const PortfolioEncoding again = encodePortfolioFile(loaded->columns, loaded->rows);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.bytes, bytes);
  }
  // 5 header bytes plus one 17-byte record.
  EXPECT_EQ(files[2].size(), 22u);
}

TEST(PortfolioFile, OlderLayoutsAreWrittenBackInTheCurrentOne) {
  const PortfolioRecord a{slot(1), 250, dateOf(7, 3, 2004), 0}, b{slot(2), 99, 0, 0};
  const std::uint32_t swapped = 2 << 3 | 1 << 6 | 3 << 9 | 4 << 12 | 5 << 15 | 6 << 18;
  struct Case {
    const char* name;
    Bytes old;
    Bytes header;
    std::vector<PortfolioRecord> records;
  };
  // The swapped three-bit map is written as a current header with logical 1 at grid 2 and logical
  // 2 at grid 1, hence 0x20 and 0x31. Headerless dates read back as 0.
  const Case cases[] = {
      {"three-bit", threeBitFile(swapped, {a, b}), {0x20, 0x31, 0x54, 0x76, 0x98}, {a, b}},
      {"headerless", headerlessFile({a, b}), StandardHeader, {{a.name, a.pricePaid, 0, 0}, b}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto loaded = decodePortfolioFile(c.old, Market);
    ASSERT_TRUE(loaded);
    // Older layouts hold no shares, so each row shows "0" and is written back with 0.
    for (const PortfolioRow& row : loaded->rows) EXPECT_EQ(row[SharesColumn], "0");
    const PortfolioEncoding written = encodePortfolioFile(loaded->columns, loaded->rows);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(written.bytes, currentFile(c.header, c.records));
    EXPECT_EQ(written.bytes.size(), 5 + 17 * c.records.size());
  }
}

TEST(PortfolioFile, SaveRefusesTextsThatDoNotReadBack) {
  const PortfolioRow good = entered(slot(1), "12" + Half, "7/3/2004", "10");
  struct Case {
    PortfolioRow bad;
    int column;
  };
  const auto with = [&](int column, std::string text) {
    PortfolioRow row = good;
    row[std::size_t(column)] = std::move(text);
    return Case{row, column};
  };
  // Each case breaks one cell of an otherwise valid row. A price of 16384 would need bit 14, and
  // 2147483648 does not fit 32 signed bits. Dates before 1950 or after 2077 are refused along with
  // dates that do not exist or are in another format.
  const Case cases[] = {
      with(NameColumn, "S1"),
      with(NameColumn, slot(1) + " "),
      with(PricePaidColumn, ""),
      with(PricePaidColumn, "0"),
      with(PricePaidColumn, "abc"),
      with(PricePaidColumn, "16384"),    // would reach into the fraction bits
      with(PricePaidColumn, "-5" + Half),
      with(PurchaseDateColumn, ""),
      with(PurchaseDateColumn, "30/2/2004"),
      with(PurchaseDateColumn, "31/12/1949"),
      with(PurchaseDateColumn, "1/1/2078"),
      with(PurchaseDateColumn, "2004-03-07"),
      with(SharesColumn, ""),
      with(SharesColumn, "12x"),
      with(SharesColumn, "1.5"),
      with(SharesColumn, "2147483648"),
  };
  for (const auto& [bad, column] : cases) {
    SCOPED_TRACE(testing::Message() << column << " \"" << bad[std::size_t(column)] << "\"");
    // The bad row appears twice after a good one. Only the first, row 1, is named, and no bytes at
    // all come back.
    const PortfolioEncoding encoding = encodePortfolioFile(PortfolioColumnMap(), {good, bad, bad});
    EXPECT_FALSE(encoding.ok());
    EXPECT_EQ(encoding.badRow, 1);
    EXPECT_EQ(encoding.badColumn, column);
    EXPECT_TRUE(encoding.bytes.empty());
  }
  // What the table may hold besides the load's own forms.
  const PortfolioEncoding fine =
      encodePortfolioFile(PortfolioColumnMap(), {good, entered(slot(2), "-", "-", "-3"),
                                                 entered(slot(3), "16383" + ThreeQuarters, " 1/1/50", " +7"),
                                                 entered(slot(0), "12p", "07/03/04", "0")});
  ASSERT_TRUE(fine.ok());
  const auto back = parsePortfolioFile(fine.bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->records, (std::vector<PortfolioRecord>{{slot(1), 32768 + 12, dateOf(7, 3, 2004), 10},
                                                         {slot(2), 0, 0, -3},
                                                         {slot(3), 49152 + 16383, dateOf(1, 1, 1950), 7},
                                                         {slot(0), 12, dateOf(7, 3, 2004), 0}}));
}

TEST(PortfolioFiles, LoadTriesTheBackupWhenTheCurrentFileIsMissingOrDamaged) {
  const Bytes one = currentFile(StandardHeader, {{slot(1), 250, 0, 1}});
  const Bytes two = currentFile(StandardHeader, {{slot(2), 250, 0, 2}});
  const Bytes damaged(one.begin(), one.end() - 1);
  using Status = PortfolioLoad::Status;
  struct Case {
    std::optional<Bytes> dat, bak;
    Status status;
    const char* from;
    std::size_t rows;
  };
  // The .dat wins when it parses, and a missing or damaged .dat falls back to the .bak. When both
  // fail, the .dat is reported if it exists, otherwise the .bak, whether that is damaged or
  // missing. The map stays default in every case here.
  const Case cases[] = {
      {one, two, Status::Loaded, "portfolio2.dat", 1},
      {std::nullopt, two, Status::Loaded, "portfolio2.bak", 1},
      {damaged, two, Status::Loaded, "portfolio2.bak", 1},
      {damaged, std::nullopt, Status::Damaged, "portfolio2.dat", 0},
      {damaged, damaged, Status::Damaged, "portfolio2.dat", 0},
      {std::nullopt, damaged, Status::Damaged, "portfolio2.bak", 0},
      {std::nullopt, std::nullopt, Status::Missing, "portfolio2.bak", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.status) << " " << c.from);
    TempFolder folder;
    if (c.dat) writeBytes(folder.path() / "portfolio2.dat", *c.dat);
    if (c.bak) writeBytes(folder.path() / "portfolio2.bak", *c.bak);
    const PortfolioLoad load = loadPortfolio(folder.path(), portfolioBaseName(2), Market);
    EXPECT_EQ(load.status, c.status);
    EXPECT_EQ(load.file.filename(), c.from);
    EXPECT_EQ(load.portfolio.rows.size(), c.rows);
    EXPECT_EQ(load.portfolio.columns, PortfolioColumnMap());
  }
  // A ".dat" that cannot be read at all counts as damaged.
  TempFolder folder;
  std::filesystem::create_directory(folder.path() / "portfolio.dat");
  EXPECT_EQ(loadPortfolioFile(folder.path() / "portfolio.dat", Market).status, Status::Damaged);
  // The base name carries the portfolio number, as "portfolio2" above shows, while portfolio 1 has
  // the bare name.
  EXPECT_EQ(portfolioBaseName(1), "portfolio");
}

TEST(PortfolioFiles, SaveKeepsOneOlderGenerationAndWritesNothingItCannotRead) {
  TempFolder folder;
  const PortfolioRow a = entered(slot(1), "250", "7/3/2004", "10");
  const PortfolioRow b = entered(slot(2), "99", "-", "5");
  ASSERT_TRUE(savePortfolio(folder.path(), "portfolio", PortfolioColumnMap(), {a}).ok);
  // After two saves the .bak holds what the first save wrote and the .dat holds the second, with
  // its moved column.
  ASSERT_TRUE(savePortfolio(folder.path(), "portfolio", mapOf(PriceNowAtEight), {a, b}).ok);

  const auto load = [&](const char* extension) {
    return loadPortfolioFile(portfolioFilePath(folder.path(), "portfolio", extension), Market);
  };
  EXPECT_EQ(load("bak").portfolio.rows, (std::vector<PortfolioRow>{a}));
  EXPECT_EQ(load("dat").portfolio.rows, (std::vector<PortfolioRow>{a, b}));
  EXPECT_EQ(load("dat").portfolio.columns, mapOf(PriceNowAtEight));

  // One row that will not encode refuses the whole save. The error names the holding counting from
  // 1 with its trimmed share name, the bad text and the column title. Both files stay as they
  // were, with no other entry left in the folder.
  const SaveResult refused =
      savePortfolio(folder.path(), "portfolio", PortfolioColumnMap(), {a, entered(slot(2), "99", "-", "many")});
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("holding 2 (S2)"), std::string::npos) << refused.error;
  EXPECT_NE(refused.error.find("\"many\" in \"No. Shares\""), std::string::npos) << refused.error;
  EXPECT_EQ(load("dat").portfolio.rows, (std::vector<PortfolioRow>{a, b}));
  EXPECT_EQ(load("bak").portfolio.rows, (std::vector<PortfolioRow>{a}));
  EXPECT_EQ(folderEntries(folder.path()), (std::set<std::string>{"portfolio.bak", "portfolio.dat"}));
}

}  // namespace
}  // namespace tarnwick
