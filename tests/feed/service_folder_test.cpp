// The service's folder: its listing and its day files, kept in step with the program day
// after day.

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "feed/service/service_folder.h"
#include "support/numbered_share.h"
#include "support/service_fixture.h"
#include "support/temp_folder.h"

namespace tarnwick::priced {
namespace {

namespace fs = std::filesystem;

// Runs one folder through init and five attempted days, checking after each one that the listing
// agrees with the program rebuilt from the day files written so far.
TEST(PricedFolder, InitThenDayAfterDayKeepsTheListingInStepWithTheProgram) {
  TempFolder folder;
  PriceStore store = storeWith({"OLD"}, {"A", "B", "C"});
  store.DayDates[DayCount - 1] = date(2025, 6, 13);
  ASSERT_TRUE(initService(folder.path(), store, false).ok);
  // A second init on the same folder must be refused, so init never overwrites an existing
  // listing.
  const auto refused = initService(folder.path(), store, false);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.errors.front().find("already has a listing"), std::string::npos);

  struct Step {
    MarketDate date;
    std::vector<std::pair<std::string, SharePrice>> prices, revisions;
    std::string error;  // empty: the day is added
  };
  // The steps alternate between refused and accepted days: a date not after the latest, an
  // accepted day, a repeat of that date, a refused revision, and finally a valid day that prices D
  // at 0 and brings OLD back.
  const Step steps[] = {
      {date(2025, 6, 13), {{"A", 1}}, {}, "must come after 2025-06-13"},
      {date(2025, 6, 16), {{"A", 10}, {"C", 30}, {"D", 40}}, {{"B", 21}}, ""},
      {date(2025, 6, 16), {{"A", 11}}, {}, "must come after 2025-06-16"},
      {date(2025, 6, 17), {{"C", 31}, {"A", 11}, {"D", 41}}, {{"B", 22}}, "the revision names B"},
      {date(2025, 6, 17), {{"C", 31}, {"A", 11}, {"D", 0}, {"OLD", 51}}, {{"D", 42}}, ""},
  };
  // A copy of the store that each accepted day file is merged into, standing in for a reader that
  // replays the folder.
  PriceStore program = store;
  for (const Step& step : steps) {
    SCOPED_TRACE(isoDateText(step.date) + " " + step.error);
    const fs::path file = folder.path() / dayFileName(step.date);
    // Taken before the call so a refused day can be shown to leave both the folder's entries and
    // the listing bytes unchanged.
    const auto filesBefore = folderEntries(folder.path());
    const auto listingBefore = fileBytes(folder.path() / ListingFileName);
    const AddedDay added = addDay(folder.path(), step.date, pricesFor(step.prices), pricesFor(step.revisions));
    if (!step.error.empty()) {
      ASSERT_FALSE(added.outcome.ok);
      EXPECT_NE(added.outcome.errors.front().find(step.error), std::string::npos) << added.outcome.errors.front();
      EXPECT_EQ(folderEntries(folder.path()), filesBefore);
      EXPECT_EQ(fileBytes(folder.path() / ListingFileName), listingBefore);
      continue;
    }
    ASSERT_TRUE(added.outcome.ok) << added.outcome.errors.front();
    EXPECT_EQ(added.file, file);
    // Merges the bytes actually written, so the check below compares the listing against what the
    // file really contains.
    program = mergedInto(program, fileBytes(file));
    std::string error;
    const auto listing = readListing(folder.path(), error);
    ASSERT_TRUE(listing) << error;
    EXPECT_EQ(listing->latest, step.date);
    EXPECT_EQ(listing->names, listedNames(program));
  }
  EXPECT_EQ(listedNames(program), (std::vector<std::string>{"A", "C", "D", "OLD"}));
  EXPECT_EQ(program.DelistedCount, 1);  // B left; OLD took over its old history
  EXPECT_EQ(program.row(findShare(program, padName("OLD")).value())[0], 100);
  // The refused steps leave no file behind, so only the two accepted dates appear.
  EXPECT_EQ(folderEntries(folder.path()), (std::set<std::string>{"listing.txt", "250616.dat", "250617.dat"}));
}

TEST(PricedFolder, RefusesWithoutAListingAndADayTooBigForTheFormat) {
  TempFolder folder;
  // With no listing in the folder, the error must point the user at the init command.
  const AddedDay orphan = addDay(folder.path(), date(2025, 6, 16), pricesFor({{"A", 1}}), {});
  EXPECT_FALSE(orphan.outcome.ok);
  EXPECT_NE(orphan.outcome.errors.front().find("tarnwick-priced init"), std::string::npos);

  // Prices that do not compress: 2 bytes a share cannot shrink much below 2 bytes.
  std::vector<std::string> names;
  std::vector<std::pair<std::string, SharePrice>> prices;
  // A fixed seed keeps the 6000 prices the same on every run.
  std::mt19937 random(7);
  for (int i = 0; i < 6000; ++i) {
    names.push_back(numberedShare(i));
    // The low 14 bits hold 1 to 16383 and two random high bits are added, so all 16 bits vary;
    // 6000 such shares need about 12000 bytes, above the 8192 limit.
    prices.push_back({names.back(), SharePrice((1 + random() % 16383) | (random() % 4) << 14)});
  }
  std::string error;
  // Writes the listing directly, so the oversized day is not refused merely because its shares are
  // missing from the listing.
  ASSERT_TRUE(writeFileAtomically(folder.path() / ListingFileName, encodeListing({date(2025, 6, 13), names}), error));
  const AddedDay big = addDay(folder.path(), date(2025, 6, 16), pricesFor(prices), {});
  EXPECT_FALSE(big.outcome.ok);
  EXPECT_NE(big.outcome.errors.front().find("at most 8192"), std::string::npos);
  // The refused day leaves no partial day file.
  EXPECT_EQ(folderEntries(folder.path()), std::set<std::string>{"listing.txt"});
}

}  // namespace
}  // namespace tarnwick::priced
