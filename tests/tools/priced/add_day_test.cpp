// tarnwick-priced add-day: the limit on shares leaving, the dry run, prices in pounds.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/download/day_price_file.h"
#include "feed/service/service_folder.h"
#include "support/service_fixture.h"
#include "support/temp_folder.h"
#include "tools/priced/add_day_command.h"

namespace tarnwick::priced {
namespace {

namespace fs = std::filesystem;

// The cases show that when a day passes both limits, as 73 of 512 does, the reason names the
// tenth.
TEST(PricedAddDay, RefusesMoreThanATenthOfTheListedSharesOrMoreThanFiftyLeaving) {
  struct Case {
    std::size_t leaving, listed;
    std::optional<std::string> reason;
  };
  // nullopt means the day is allowed; otherwise the text is the reason given.
  const Case cases[] = {
      {0, 0, std::nullopt},
      {0, 5, std::nullopt},
      {1, 10, std::nullopt},          // exactly a tenth
      {1, 9, "more than a tenth"},    // one of fewer than ten is already too many
      {2, 20, std::nullopt},
      {2, 19, "more than a tenth"},
      {50, 500, std::nullopt},        // both limits reached, neither passed
      {50, 499, "more than a tenth"},
      {51, 510, "more than 50"},      // within a tenth, but more than 50
      {50, 100000, std::nullopt},
      {51, 100000, "more than 50"},
      {73, 512, "more than a tenth"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.leaving << " of " << c.listed);
    // tooManyLeaving returns an optional reason, compared here with the case's nullopt or text.
    EXPECT_EQ(tooManyLeaving(c.leaving, c.listed), c.reason);
  }
}

// Output and exit status of one command run; -1 stays only if the command was never run.
struct CommandRun {
  int status = -1;
  std::string out, err;
};

// A service folder whose listing holds `names` as of Friday 2025-06-13, and a folder
// for the CSV files a command reads.
class AddDayFolder {
 public:
  // The EXPECT shows the write error in the test output rather than leaving a missing listing to
  // fail later checks.
  explicit AddDayFolder(std::vector<std::string> names) {
    std::string error;
    EXPECT_TRUE(writeFileAtomically(days() / ListingFileName, encodeListing({date(2025, 6, 13), std::move(names)}),
                                    error))
        << error;
  }
  fs::path days() const { return days_.path(); }
  // Writes a CSV into the inputs folder, kept apart from days so the checks on the days folder's
  // entries see only what the command writes there.
  fs::path csv(const std::string& name, std::string_view text) const {
    const fs::path file = inputs_.path() / name;
    writeBytes(file, bytesOf(text));
    return file;
  }
  // Monday 2025-06-16, the next market day, from the prices in pence.
  AddDayOptions nextDay(std::string_view prices) const {
    // Only days, date and prices are set; each test sets further options itself.
    AddDayOptions options;
    options.days = days();
    options.date = date(2025, 6, 16);
    options.prices = csv("prices.csv", prices);
    return options;
  }
  // Raw bytes of the listing, so a test can show a refused run leaves it unchanged.
  std::vector<std::uint8_t> listingBytes() const { return fileBytes(days() / ListingFileName); }

 private:
  // Each AddDayFolder gets its own two temporary folders, so cases never see each other's files.
  TempFolder days_, inputs_;
};

// The days of these tests lie in the week of Monday 2025-06-16; "today" is its Friday.
const CalendarDate Today{2025, 6, 20};

// Collects both streams and the status so a test can check the text of a refusal as well as its
// exit code.
CommandRun addDayRun(const AddDayOptions& options, const CalendarDate& today = Today) {
  std::ostringstream out, err;
  CommandRun run;
  run.status = runAddDay(options, today, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

std::vector<std::string> twentyShares() {
  std::vector<std::string> names;
  // Names S0 to S19, matching the listing AddDayFolder writes for twentyShares().
  for (int i = 0; i < 20; ++i) names.push_back(std::string("S").append(std::to_string(i)));
  return names;
}

// Prices for the twenty shares but those given.
std::string pricesWithout(std::set<std::string> leaving, std::string_view more = "") {
  std::string text = "name,price\n";
  for (const std::string& name : twentyShares())
    if (!leaving.count(name)) text += name + ",100\n";
  return text + std::string(more);
}

TEST(PricedAddDay, ADayTakingTooManySharesOffIsRefusedUnlessAllowed) {
  AddDayFolder folder(twentyShares());
  const auto listing = folder.listingBytes();
  // Three of twenty is more than a tenth (two would be exactly a tenth), so the day is refused.
  AddDayOptions options = folder.nextDay(pricesWithout({"S3", "S7", "S11"}));

  const CommandRun refused = addDayRun(options);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "tarnwick-priced: the day would take 3 of 20 listed shares off the market (more than a tenth); "
            "check PRICES.csv or give --allow-delistings\n");
  EXPECT_EQ(refused.out, "");
  // Only the listing remains in the days folder: a refused day writes no day file.
  EXPECT_EQ(folderEntries(folder.days()), std::set<std::string>{"listing.txt"});
  EXPECT_EQ(folder.listingBytes(), listing);

  options.allowDelistings = true;
  const CommandRun allowed = addDayRun(options);
  EXPECT_EQ(allowed.status, 0) << allowed.err;
  // 20 listed less 3 leaving gives 17.
  EXPECT_NE(allowed.out.find("17 listed shares"), std::string::npos) << allowed.out;
  EXPECT_NE(allowed.out.find("3 delisted: S3, S7, S11"), std::string::npos) << allowed.out;
  // The day file is named for its date: 2025-06-16 gives 250616.dat.
  EXPECT_EQ(folderEntries(folder.days()), (std::set<std::string>{"listing.txt", "250616.dat"}));

  // Two of twenty is a tenth: no need to ask.
  AddDayFolder within(twentyShares());
  // Two of twenty is exactly a tenth, matching the {2, 20} case of the table above.
  EXPECT_EQ(addDayRun(within.nextDay(pricesWithout({"S0", "S19"}))).status, 0);
}

TEST(PricedAddDay, DryRunNamesTheSharesLeavingAndJoiningAndWritesNothing) {
  AddDayFolder folder(twentyShares());
  const auto listing = folder.listingBytes();
  // One share leaves and two new names join, one of them with "-" for no price, giving 20 − 1 + 2
  // = 21 listed after the day.
  AddDayOptions options = folder.nextDay(pricesWithout({"S4"}, "CAF\xC3\x89,12.5\nNEW,-\n"));
  // A revision of the day before for S4, the share that leaves on this day.
  options.revisions = folder.csv("revisions.csv", "S4,99.75\n");
  options.dryRun = true;

  const CommandRun run = addDayRun(options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Each line is searched for on its own, so the report may hold more between them.
  for (const char* line :
       {"Date: 2025-06-16 (Monday)\n", "Listed shares: 20 before the day, 21 after\n",
        "Leaving the market (1):\n  S4\n", "New shares (2):\n  CAF\xC3\x89\n  NEW\n",
        "Revised prices of the day before (1):\n  S4            99\xC2\xBE\n",
        "Prices (21, 1 without a price):\n  S0            100\n",
        "  CAF\xC3\x89          12\xC2\xBD\n  NEW             -\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin\n" << run.out;
  EXPECT_EQ(folderEntries(folder.days()), std::set<std::string>{"listing.txt"});
  EXPECT_EQ(folder.listingBytes(), listing);

  // A dry run ends as the day would: refused, still with the report to check.
  options.prices = folder.csv("prices.csv", pricesWithout({"S1", "S2", "S3"}));
  const CommandRun refused = addDayRun(options);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("Leaving the market (3):\n  S1\n  S2\n  S3\n"), std::string::npos) << refused.out;
  EXPECT_NE(refused.err.find("3 of 20 listed shares"), std::string::npos) << refused.err;
  EXPECT_EQ(folderEntries(folder.days()), std::set<std::string>{"listing.txt"});
}

TEST(PricedAddDay, PoundsAreReadForThePricesAndTheRevisions) {
  AddDayFolder folder({"A", "B", "C"});
  AddDayOptions options = folder.nextDay("A,1.2345\nB,12\nC,0.00375\n");
  options.revisions = folder.csv("revisions.csv", "B,0.995\n");
  options.unit = PriceUnit::Pounds;
  const CommandRun run = addDayRun(options);
  ASSERT_EQ(run.status, 0) << run.err;

  const auto content = parseDayPriceFile(fileBytes(folder.days() / "250616.dat"), 3);
  ASSERT_TRUE(content);
  // Pounds are turned to pence: 1.2345 reads as 123p with Half, 12 as 1200 and 0.00375 as Half
  // alone.
  EXPECT_EQ(content->prices, (std::vector<SharePrice>{SharePrice(123 | Half), 1200, Half}));
  // B's 0.995 pounds is 99p with Half, at index 1 since B is the second listed name.
  EXPECT_EQ(content->revisions, (std::vector<DayContent::Revision>{{1, SharePrice(99 | Half)}}));

  // The same text read as pence is a different day.
  options.unit = PriceUnit::Pence;
  options.date = date(2025, 6, 17);
  options.revisions.reset();
  ASSERT_EQ(addDayRun(options).status, 0);
  EXPECT_EQ(parseDayPriceFile(fileBytes(folder.days() / "250617.dat"), 3)->prices,
            (std::vector<SharePrice>{SharePrice(1 | Quarter), 12, SharePrice(0)}));
}

TEST(PricedAddDay, RenamesAreKeptForLaterDaysSuffixesDroppedAndAPriceBeyondTheFileLeftEmpty) {
  AddDayFolder folder({"SMIN", "VOD", "GAW"});
  // The VOD.L suffix is dropped, the quoted "1,640.5" reads with its thousands comma, and GAW's
  // 16616 lies past what a day file holds.
  AddDayOptions options = folder.nextDay("SMITHSGROUP,250\nVOD.L,\"1,640.5\"\nGAW,16616\n");
  // A renames file may hold "#" comment lines.
  options.renames = folder.csv("renames.txt", "# short names\nSMITHSGROUP=SMIN\n");

  const CommandRun first = addDayRun(options);
  ASSERT_EQ(first.status, 0) << first.err;
  // The warning gives file and line (":3:") and the run still succeeds.
  EXPECT_EQ(first.err, options.prices.string() +
                           ":3: GAW reaches 16,616p; the prices file holds prices up to 16,383\xC2\xBEp, so GAW is left "
                           "without a price on this day\n");
  // The renames file is copied byte for byte into the days folder, which is how the next run maps
  // the same names.
  EXPECT_EQ(fileBytes(folder.days() / RenamesFileName), fileBytes(*options.renames));
  // GAW, left without a price, is stored as 0.
  EXPECT_EQ(parseDayPriceFile(fileBytes(folder.days() / "250616.dat"), 3)->prices,
            (std::vector<SharePrice>{250, SharePrice(1640 | Half), 0}));

  // The next evening maps the same names without being told.
  options = folder.nextDay("SMITHSGROUP,251\nVOD.L,1641\nGAW,16000\n");
  options.date = date(2025, 6, 17);
  const CommandRun second = addDayRun(options);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(parseDayPriceFile(fileBytes(folder.days() / "250617.dat"), 3)->prices,
            (std::vector<SharePrice>{251, 1641, 16000}));
}

// A day that cannot be a market day that has ended, or a name that a day file would have
// to cut, is refused before anything is written, the first line saying what to do.
TEST(PricedAddDay, RefusesWeekendsFutureDatesAndNamesTooLongToStore) {
  struct Case {
    const char* what;
    MarketDate date;
    std::string prices;
    std::string firstLine;
  };
  // All twenty shares keep a price, so only the date or the long name can cause the refusal.
  const std::string prices = pricesWithout({});
  const Case cases[] = {
      {"a Saturday", date(2025, 6, 14), prices,
       "tarnwick-priced: give the date of the market day the prices are for: 2025-06-14 is a Saturday, and markets "
       "do not trade at weekends"},
      {"a Sunday", date(2025, 6, 15), prices,
       "tarnwick-priced: give the date of the market day the prices are for: 2025-06-15 is a Sunday, and markets do "
       "not trade at weekends"},
      {"the Monday after today", date(2025, 6, 23), prices,
       "tarnwick-priced: give the date of a market day that has ended: 2025-06-23 is after today, 2025-06-20"},
      {"a name of ten characters", date(2025, 6, 16), prices + "SMITHSGROUP,250\n",
       "tarnwick-priced: give these names short ones of at most 9 characters in a --renames FILE of OLD=NEW lines: "
       "the prices file holds no longer name, and a name cut short would start a new share"},
  };
  // Each case gets a fresh folder, so nothing one case writes can sway the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AddDayFolder folder(twentyShares());
    const std::vector<std::uint8_t> listing = folder.listingBytes();
    AddDayOptions options = folder.nextDay(c.prices);
    options.date = c.date;
    const CommandRun run = addDayRun(options);
    EXPECT_EQ(run.status, 1);
    const std::string& expected = c.firstLine;
    // Only the first line is compared; the checks for the weekend, the future and the long name
    // each give their own first line.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), expected);
    // Listing bytes unchanged and no day file: nothing was written before the refusal.
    EXPECT_EQ(folder.listingBytes(), listing);
    EXPECT_FALSE(fs::exists(folder.days() / dayFileName(c.date)));
  }
}

// A bank holiday is refused as a weekend is, since the London market does not trade; with
// --force it is added, for a day the market opened all the same. A weekend stays refused.
TEST(PricedAddDay, RefusesABankHolidayUnlessForced) {
  // firstLine holds the expected first error line, or nullopt when the day must be added.
  struct Case {
    const char* what;
    MarketDate date;
    bool force;
    std::optional<std::string> firstLine;  // nullopt: added
  };
  const Case cases[] = {
      {"the summer bank holiday", date(2025, 8, 25), false,
       "tarnwick-priced: give the date of the market day the prices are for: 2025-08-25 is a bank holiday, when the "
       "London market does not trade (--force adds it all the same, for a day it opened)"},
      {"the summer bank holiday with --force", date(2025, 8, 25), true, std::nullopt},
      {"the Tuesday after it", date(2025, 8, 26), false, std::nullopt},
      {"a Saturday with --force", date(2025, 8, 23), true,
       "tarnwick-priced: give the date of the market day the prices are for: 2025-08-23 is a Saturday, and markets "
       "do not trade at weekends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AddDayFolder folder(twentyShares());
    AddDayOptions options = folder.nextDay(pricesWithout({}));
    options.date = c.date;
    options.force = c.force;
    // Today is Friday 2025-08-29, so every date in the cases lies in the past and only the bank
    // holiday or weekend check can refuse it.
    const CommandRun run = addDayRun(options, {2025, 8, 29});
    // A refused case must exit 1 and an added one 0; a day file exists exactly when the day was
    // added.
    EXPECT_EQ(run.status, c.firstLine ? 1 : 0) << run.err;
    if (c.firstLine) {
      EXPECT_EQ(run.err.substr(0, run.err.find('\n')), *c.firstLine);
    }
    EXPECT_EQ(fs::exists(folder.days() / dayFileName(c.date)), !c.firstLine);
  }
}

}  // namespace
}  // namespace tarnwick::priced
