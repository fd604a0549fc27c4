/*
 * Checks the prices file. encodePricesFile turns a store into bytes, and decodePricesFile reads
 * them back or refuses them. loadPricesFile and savePricesFile read and write tarnwick.dat or
 * tarnwick.bak in a folder, and the file saved before becomes the backup when a new save is made.
 * testStore, TempFolder, writeBytes and folderEntries come from the support headers.
 */
#include "core/store/prices_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_folder.h"
#include "support/store_fixture.h"

namespace tarnwick {
namespace {

TEST(PricesFile, RoundTripsByteForByte) {
  // An empty store is the four count bytes plus the day dates, 1004 bytes in all, and each share
  // adds 1009 bytes: nine for its name and its row of two-byte prices.
  for (const auto& [shares, delisted, size] : {std::tuple{0, 0, 1004}, {2, 1, 3022}, {3, 3, 4031}}) {
    SCOPED_TRACE(shares);
    const PriceStore store = testStore(shares, delisted);
    const auto bytes = encodePricesFile(store);
    ASSERT_EQ(bytes.size(), std::size_t(size));
    const auto decoded = decodePricesFile(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, store);
    // Re-encoding the decoded store must give the same bytes, so no field is lost or normalised on
    // the way through.
    EXPECT_EQ(encodePricesFile(*decoded), bytes);
  }
}

TEST(PricesFile, LayoutIsLittleEndianInFieldOrder) {
  PriceStore store = testStore(2, 1);
  const auto bytes = encodePricesFile(store);
  // The share count is a little-endian 16-bit value in bytes 0 and 1, and the delisted count
  // starts at byte 2. Names follow at byte 4, nine per share, then the two-byte day dates, with
  // the price rows last.
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 1);
  EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 22), store.NameBlock);
  const std::size_t dates = 4 + 18;
  EXPECT_EQ(bytes[dates] | bytes[dates + 1] << 8, store.DayDates[0]);
  const std::size_t lastPrice = bytes.size() - 2;
  EXPECT_EQ(bytes[lastPrice] | bytes[lastPrice + 1] << 8, store.row(1)[DayCount - 1]);
}

TEST(PricesFile, RejectsFilesWhoseLengthOrCountsDoNotMatch) {
  const auto good = encodePricesFile(testStore(2, 1));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<std::uint8_t> shorter(good.begin(), good.end() - 1);
  auto longer = good;
  longer.push_back(0);
  auto tooManyDelisted = good;
  tooManyDelisted[2] = 3;
  auto countTooHigh = good;
  countTooHigh[0] = 3;
  // The decoder refuses any length other than the one the counts require, and a delisted count
  // above the share count.
  const Case cases[] = {{"empty", {}},
                        {"counts only", {0, 0, 0, 0}},
                        {"one byte short", shorter},
                        {"one byte long", longer},
                        {"more delisted than shares", tooManyDelisted},
                        {"count beyond the data", countTooHigh}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(decodePricesFile(c.bytes));
  }
}

TEST(PricesFile, LoadFailsOnMissingUnreadableOrDamagedFiles) {
  TempFolder folder;
  // The second argument picks the extension. A missing file, a folder in its place, and three
  // bytes that do not decode all give no store.
  EXPECT_FALSE(loadPricesFile(folder.path(), "dat"));
  std::filesystem::create_directory(folder.path() / "tarnwick.bak");
  EXPECT_FALSE(loadPricesFile(folder.path(), "bak"));
  writeBytes(folder.path() / "tarnwick.dat", {1, 2, 3});
  EXPECT_FALSE(loadPricesFile(folder.path(), "dat"));
  const PriceStore store = testStore(3, 1);
  writeBytes(folder.path() / "tarnwick.dat", encodePricesFile(store));
  EXPECT_EQ(loadPricesFile(folder.path(), "dat"), store);
}

TEST(PricesFile, SaveKeepsThePreviousGenerationAsBackup) {
  TempFolder folder;
  const PriceStore first = testStore(1, 0), second = testStore(2, 1), third = testStore(3, 2);

  ASSERT_TRUE(savePricesFile(folder.path(), first).ok);
  EXPECT_EQ(loadPricesFile(folder.path(), "dat"), first);
  // The first save has no earlier file to keep, so no backup appears.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "tarnwick.bak"));

  ASSERT_TRUE(savePricesFile(folder.path(), second).ok);
  ASSERT_TRUE(savePricesFile(folder.path(), third).ok);
  EXPECT_EQ(loadPricesFile(folder.path(), "dat"), third);
  EXPECT_EQ(loadPricesFile(folder.path(), "bak"), second);
  // No other entries are left in the folder after the saves.
  EXPECT_EQ(folderEntries(folder.path()), (std::set<std::string>{"tarnwick.bak", "tarnwick.dat"}));
}

TEST(PricesFile, SaveWithoutCurrentFileKeepsTheBackup) {
  TempFolder folder;
  const PriceStore old = testStore(1, 0), fresh = testStore(2, 0);
  writeBytes(folder.path() / "tarnwick.bak", encodePricesFile(old));
  // With no current file to move aside, the existing backup is left as it was.
  ASSERT_TRUE(savePricesFile(folder.path(), fresh).ok);
  EXPECT_EQ(loadPricesFile(folder.path(), "dat"), fresh);
  EXPECT_EQ(loadPricesFile(folder.path(), "bak"), old);
}

TEST(PricesFile, SaveIntoMissingFolderReportsTheSystemError) {
  TempFolder folder;
  const auto result = savePricesFile(folder.path() / "gone", testStore(1, 0));
  EXPECT_FALSE(result.ok);
  // The error carries both the system's own message and the name of the file it was writing.
  EXPECT_NE(result.error.find("No such file or directory"), std::string::npos) << result.error;
  EXPECT_NE(result.error.find("tarnwick.dat"), std::string::npos) << result.error;
}

}  // namespace
}  // namespace tarnwick
