// tarnwick-import: prices files built from price history in CSV files, the input it
// refuses with nothing written, and the price-service folder it starts.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "core/store/generation_file.h"
#include "core/store/price_text.h"
#include "core/store/prices_file.h"
#include "support/temp_folder.h"
#include "support/store_fixture.h"
#include "tools/import/import_command.h"
#include "feed/service/service_folder.h"

namespace tarnwick::importer {
namespace {

namespace fs = std::filesystem;

constexpr SharePrice Half = 2 << 14;

void writeText(const fs::path& file, std::string_view text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

std::vector<std::uint8_t> fileBytes(const fs::path& file) {
  return readWholeFile(file).value_or(std::vector<std::uint8_t>{});
}

// The market day (Monday to Friday) `days` market days after the weekday `date`.
CalendarDate marketDayAfter(const CalendarDate& date, int days) {
  std::chrono::sys_days day = std::chrono::sys_days(std::chrono::year(date.year) / date.month / date.day);
  for (int left = days; left > 0;) {
    day += std::chrono::days(1);
    const std::chrono::weekday weekday{day};
    if (weekday != std::chrono::Saturday && weekday != std::chrono::Sunday) --left;
  }
  const std::chrono::year_month_day next{day};
  return {int(next.year()), int(unsigned(next.month())), int(unsigned(next.day()))};
}

struct CommandRun {
  int status = 0;
  std::string out, err;
};

// A temporary folder with the input under in/ and the prices file's default folder data/.
class ImportTest : public ::testing::Test {
 protected:
  fs::path temp() const { return temp_.path(); }
  fs::path in() const { return temp_.path() / "in"; }
  fs::path out() const { return temp_.path() / "out"; }
  fs::path data() const { return temp_.path() / "data"; }

  CommandRun run(std::vector<std::string> arguments, bool terminal = false) const {
    std::ostringstream out, err;
    CommandRun result;
    result.status = runImportCommand(arguments, [this] { return data(); }, {out, err, terminal});
    result.out = out.str();
    result.err = err.str();
    return result;
  }

 private:
  TempFolder temp_;
};

// --- A market built from both layouts -------------------------------------------

// Five market days, 4 to 8 March 2024. GONE has left the market after the third; ABC has
// no price on the third; ZED's 101.125 and 101.375 are exact halves between quarters, one
// rounding down to the even quarter and one up; ÉCU is stored in Windows-1252, after
// every ASCII name.
PriceStore expectedMarket() {
  PriceStore store;
  for (int day = 0; day < 5; ++day) store.DayDates[DayCount - 5 + day] = makeMarketDate({2024, 3, 4 + day});
  const auto prices = [&store](std::string_view name, std::vector<SharePrice> days) {
    const auto row = store.row(store.addShare(name));
    std::copy(days.begin(), days.end(), row.end() - 5);
  };
  prices("GONE", {50, 51, 52, 0, 0});
  store.DelistedCount = 1;
  prices("ABC", {100, SharePrice(100 | Half), 0, 102, 103});
  prices("ZED", {101, SharePrice(101 | Half), 7, 8, 9});
  prices("ab", {1, 2, 3, 4, 5});
  prices(
      "\xC9"
      "CU",
      {200, 201, 202, 203, 204});
  return store;
}

constexpr const char* ExpectedSummary =
    "tarnwick-import: 4 shares listed, 1 delisted, 5 market days from 2024-03-04 to 2024-03-08, written to ";

TEST_F(ImportTest, BuildsThePricesFileFromAFolderOfOneShareFilesByteForByte) {
  // A byte-order mark and CR LF ends; quoted fields; day/month/year dates; a file further
  // down; files that are not CSV are left alone.
  writeText(in() / "ABC.csv",
            "\xEF\xBB\xBF"
            "Date,Open,High,Low,Close,Adj Close,Volume\r\n"
            "2024-03-04,1,1,1,100,1,10\r\n2024-03-05,1,1,1,100.5,1,10\r\n2024-03-06,1,1,1,null,1,0\r\n"
            "2024-03-07,1,1,1,102,1,10\r\n2024-03-08,1,1,1,103,1,10\r\n");
  writeText(in() / "ZED.csv",
            " date , CLOSE \n4/3/2024,101.125\n5/3/2024,101.375\n6/3/2024,7\n7/3/2024,8\n8/3/2024,9\n");
  writeText(in() / "more" / "GONE.CSV", "Date,Close\n2024-03-04,\"50\"\n2024-03-05,51\n2024-03-06,52\n2024-03-07,-\n");
  writeText(in() / "more" / "ab.csv",
            "Date,Close\n\n2024-03-04,1\n2024-03-05,2\n2024-03-06,3\n2024-03-07,4\n2024-03-08,5\n");
  writeText(in() /
                "\xC3\x89"
                "CU.csv",
            "Date,Close\n2024-03-04,200\n2024-03-05,201\n2024-03-06,202\n2024-03-07,203\n2024-03-08,204\n");
  writeText(in() / "notes.txt", "not prices");

  const CommandRun result = run({in()});

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(fileBytes(data() / "tarnwick.dat"), encodePricesFile(expectedMarket()));
  EXPECT_EQ(result.out, ExpectedSummary + (data() / "tarnwick.dat").string() + "\n");
  EXPECT_EQ(result.err, "");
}

TEST_F(ImportTest, BuildsThePricesFileFromOneFileOfManySharesInPoundsByteForByte) {
  // Shares in any order, a price given twice alike, and a company name beside the symbol.
  writeText(in() / "market.csv",
            "Name,Date,Close,Symbol\n"
            "Zed plc,2024-03-04,1.01125,ZED\n\"Abc, Inc.\",4/3/2024,1,ABC\nGone Ltd,2024-03-04,0.5,GONE\n"
            "Ab,2024-03-04,0.01,ab\nEcu,2024-03-04,2,\xC3\x89"
            "CU\n"
            "x,2024-03-05,1.01375,ZED\nx,2024-03-05,1.005,ABC\nx,2024-03-05,0.51,GONE\nx,2024-03-05,0.02,ab\n"
            "x,2024-03-05,2.01,\xC3\x89"
            "CU\nx,2024-03-05,1.005,ABC\n"
            "x,6/3/2024,0.07,ZED\nx,6/3/2024,,ABC\nx,6/3/2024,0.52,GONE\nx,6/3/2024,0.03,ab\nx,6/3/2024,2.02,\xC3\x89"
            "CU\n"
            "x,2024-03-07,0.08,ZED\nx,2024-03-07,1.02,ABC\nx,2024-03-07,0.04,ab\nx,2024-03-07,2.03,\xC3\x89"
            "CU\n"
            "x,2024-03-08,0.09,ZED\nx,2024-03-08,1.03,ABC\nx,2024-03-08,0.05,ab\nx,2024-03-08,2.04,\xC3\x89"
            "CU\n");

  const CommandRun result = run({"--pounds", "--out", out(), in() / "market.csv"});

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(fileBytes(out() / "tarnwick.dat"), encodePricesFile(expectedMarket()));
  EXPECT_EQ(result.out, ExpectedSummary + (out() / "tarnwick.dat").string() + "\n");
}

TEST_F(ImportTest, KeepsTheLatest500MarketDaysAndLeavesOutSharesWithoutAPriceOnThem) {
  const CalendarDate start{2020, 1, 1};  // a Wednesday
  std::string csv = "Date,Ticker,Close\n";
  for (int day = 0; day < DayCount + 20; ++day) {
    csv += isoDateText(marketDayAfter(start, day)) + ",KEEP," + std::to_string(100 + day) + "\n";
    if (day < 20) csv += isoDateText(marketDayAfter(start, day)) + ",OLD,5\n";
  }
  writeText(in() / "market.csv", csv);

  const CommandRun result = run({"--out", out(), in()});

  ASSERT_EQ(result.status, 0) << result.err;
  const auto store = loadPricesFile(out(), "dat");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->ShareCount(), 1);
  EXPECT_EQ(shareName(*store, 0), "KEEP     ");
  EXPECT_EQ(store->DayDates.front(), makeMarketDate(marketDayAfter(start, 20)));
  EXPECT_EQ(store->DayDates.back(), makeMarketDate(marketDayAfter(start, DayCount + 19)));
  EXPECT_EQ(store->row(0).front(), 120);
  EXPECT_EQ(store->row(0).back(), 100 + DayCount + 19);
  EXPECT_NE(result.out.find("; 20 earlier market days not kept; 1 share without a price on the days kept left out"),
            std::string::npos)
      << result.out;
}

TEST_F(ImportTest, RenameStoresAShareUnderTheNameGiven) {
  writeText(in() / "LONGNAME123.csv", "Date,Close\n2024-03-04,10\n");
  writeText(in() / "market.csv", "Date,Symbol,Close\n2024-03-04,\xE6\x97\xA5\xE6\x9C\xAC,20\n");

  const CommandRun result = run({"--out", out(), "--rename", "LONGNAME123=LONG",
                                 "--rename=\xE6\x97\xA5\xE6\x9C\xAC=NIPPON", "--rename", "UNUSED=U", in()});

  ASSERT_EQ(result.status, 0) << result.err;
  const auto store = loadPricesFile(out(), "dat");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->NameBlock, "LONG     NIPPON   ");
  EXPECT_NE(result.err.find("\"UNUSED\""), std::string::npos) << result.err;
}

// --- Refusals ------------------------------------------------------------------

TEST_F(ImportTest, RefusesBadInputNamingFileAndLineAndWritesNothing) {
  struct Case {
    const char* what;
    const char* file;  // under in/
    const char* text;
    std::vector<const char*> expected;  // in the error output
  };
  const Case cases[] = {
      {"no name", "m.csv", "Date,Name,Close\n2024-03-04,,1\n", {"m.csv:2: a share has no name"}},
      {"long name",
       "m.csv",
       "Date,Name,Close\n2024-03-04,A,1\n2024-03-04,TENLETTERS,1\n",
       {"m.csv:3: the name \"TENLETTERS\" is longer than 9 characters", "--rename \"TENLETTERS=NEW\""}},
      {"long file name",
       "TENLETTERS.csv",
       "Date,Close\n2024-03-04,1\n",
       {"TENLETTERS.csv: the name \"TENLETTERS\" is longer than 9", "--rename"}},
      {"not Windows-1252",
       "m.csv",
       "Date,Name,Close\n2024-03-04,\xE6\x97\xA5,1\n",
       {"m.csv:2: the name \"\xE6\x97\xA5\" is not UTF-8 text that Windows-1252 can hold", "--rename"}},
      {"two prices on a date",
       "m.csv",
       "Date,Name,Close\n2024-03-04,A,1\n2024-03-04,A,2\n",
       {"m.csv:3: \"A\" has two prices on 2024-03-04: 2 here and 1 at ", "m.csv:2"}},
      {"date that does not read",
       "m.csv",
       "Date,Name,Close\n2024-03-04,A,1\n2024-02-30,A,1\n",
       {"m.csv:3: the date \"2024-02-30\" does not read"}},
      {"day/month date that does not exist",
       "m.csv",
       "Date,Name,Close\n4/3/2024,A,1\n30/2/2024,A,1\n",
       {"m.csv:3: the date \"30/2/2024\" does not read"}},
      {"day/month date with a two-digit year",
       "m.csv",
       "Date,Name,Close\n4/3/2024,A,1\n5/3/24,A,1\n",
       {"m.csv:3: the date \"5/3/24\" does not read"}},
      {"day and month swapped onto a weekend",
       "m.csv",
       "Date,Name,Close\n12/03/2026,A,1\n12/04/2026,A,1\n",
       {"m.csv:3: check that this file's dates are day/month/year: \"12/04/2026\" reads as 2026-04-12, a Sunday"}},
      {"weekend day", "m.csv", "Date,Name,Close\n2024-03-04,A,1\n2024-03-09,A,1\n",
       {"m.csv:3: leave out the rows of weekends: 2024-03-09 is a Saturday"}},
      {"date before 2000",
       "m.csv",
       "Date,Name,Close\n31/12/1999,A,1\n",
       {"m.csv:2: the date 1999-12-31 lies before 2000"}},
      {"date after 2127",
       "m.csv",
       "Date,Name,Close\n2128-01-01,A,1\n",
       {"m.csv:2: the date 2128-01-01 lies after 2127"}},
      {"price that does not read",
       "m.csv",
       "Date,Name,Close\n2024-03-04,A,1p\n",
       {"m.csv:2: the close \"1p\" is not a number"}},
      {"negative price", "m.csv", "Date,Name,Close\n2024-03-04,A,-1\n", {"m.csv:2: the close \"-1\" is negative"}},
      {"price beyond 14 bits",
       "m.csv",
       "Date,Name,Close\n2024-03-04,A,16384\n",
       {"m.csv:2: the close \"16384\" is 16384 pence or more; the prices file holds whole pence in 14 bits"}},
      {"names differing in case",
       "m.csv",
       "Date,Name,Close\n2024-03-04,Abc,1\n2024-03-04,ABC,1\n",
       {"m.csv:3: the names \"ABC\" and \"Abc\" (", "m.csv:2) differ only in case"}},
      {"unknown header", "m.csv", "When,Name,Price\n2024-03-04,A,1\n", {"m.csv:1: the header names neither"}},
      {"unclosed quote", "m.csv", "Date,Name,Close\n2024-03-04,\"A,1\n", {"m.csv:2: a quoted field is not closed"}},
      {"missing field", "m.csv", "Date,Name,Close\n2024-03-04,A\n", {"m.csv:2: the row has 2 fields"}},
      {"no prices", "m.csv", "Date,Name,Close\n2024-03-04,A,null\n", {"the input holds no prices"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(in());
    writeText(in() / c.file, c.text);

    const CommandRun result = run({"--out", out(), in()});

    EXPECT_EQ(result.status, 1);
    for (const char* expected : c.expected) EXPECT_NE(result.err.find(expected), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("nothing written"), std::string::npos);
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(out()));
  }
}

TEST_F(ImportTest, ListsTheFirstTwentyProblemsOfAllSourcesAndCountsTheRest) {
  writeText(in() / "a.csv", "Date,Close\n2024-03-04,x\n");
  std::string many = "Date,Close\n";
  for (int line = 0; line < 24; ++line) many += "2024-03-04,-" + std::to_string(line + 1) + "\n";
  writeText(in() / "b.csv", many);

  const CommandRun result = run({"--out", out(), temp() / "nowhere", in()});

  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("nowhere: no such file or folder"), std::string::npos);
  EXPECT_NE(result.err.find("a.csv:2:"), std::string::npos);
  EXPECT_NE(result.err.find("b.csv:19:"), std::string::npos);
  EXPECT_EQ(result.err.find("b.csv:20:"), std::string::npos);
  EXPECT_NE(result.err.find("... and 6 more\n"), std::string::npos) << result.err;
}

TEST_F(ImportTest, KeepsAnExistingPricesFileUnlessForcedAndThenAsTheBackup) {
  writeText(in() / "A.csv", "Date,Close\n2024-03-04,1\n");
  const std::vector<std::uint8_t> old = encodePricesFile(testStore(2, 0));
  fs::create_directories(out());
  writeBytes(out() / "tarnwick.dat", old);

  const CommandRun refused = run({"--out", out(), in()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("tarnwick.dat exists already; --force replaces it"), std::string::npos) << refused.err;
  EXPECT_EQ(folderEntries(out()), std::set<std::string>{"tarnwick.dat"});
  EXPECT_EQ(fileBytes(out() / "tarnwick.dat"), old);

  const CommandRun forced = run({"--force", "--out", out(), in()});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(fileBytes(out() / "tarnwick.bak"), old);
  const auto store = loadPricesFile(out(), "dat");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->NameBlock, padName("A"));
}

TEST_F(ImportTest, UsageErrorsExitWithTwoAndHelpShowsTheUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--out", "x"},
      {"--rename", "NOEQUALS", "x"},
      {"--rename", "A=TENLETTERS", "x"},
      {"--rename", "A=B", "--rename", "A=C", "x"},
      {"--out", "a", "--out", "b", "x"},
      {"--pounds=yes", "x"},
      {"--frobnicate", "x"},
      {"x", "--service"},
  };
  for (const auto& arguments : cases) {
    const CommandRun result = run(arguments);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find("usage: tarnwick-import"), std::string::npos);
  }
  const CommandRun help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, importUsage());
}

// --- Progress and the price service ----------------------------------------------

TEST_F(ImportTest, ShowsProgressWhenReadingManyFiles) {
  for (int file = 0; file < 40; ++file)
    writeText(in() / std::string("S").append(std::to_string(file)).append(".csv"), "Date,Close\n2024-03-04,1\n");

  const CommandRun piped = run({"--out", out(), in()});
  EXPECT_EQ(piped.err.substr(0, piped.err.find('\n') + 1), "tarnwick-import: read 4 of 40 files\n");
  EXPECT_EQ(std::count(piped.err.begin(), piped.err.end(), '\n'), 10);
  EXPECT_TRUE(piped.err.ends_with("read 40 of 40 files\n"));

  const CommandRun onTerminal = run({"--force", "--out", out(), in()}, true);
  EXPECT_EQ(std::count(onTerminal.err.begin(), onTerminal.err.end(), '\r'), 40);
  EXPECT_EQ(std::count(onTerminal.err.begin(), onTerminal.err.end(), '\n'), 1);
  EXPECT_TRUE(onTerminal.err.ends_with("\rtarnwick-import: read 40 of 40 files\n"));
}

TEST_F(ImportTest, StartsAPriceServiceFolderFromTheNewFile) {
  writeText(in() / "m.csv",
            "Date,Name,Close\n2024-03-04,B,1\n2024-03-04,A,2\n2024-03-04,GONE,3\n"
            "2024-03-05,B,1\n2024-03-05,A,2\n");
  const fs::path service = temp() / "service";

  const CommandRun result = run({"--out", out(), "--service", service, in()});

  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("; price service started in " + service.string()), std::string::npos) << result.out;
  std::string error;
  const auto listing = priced::readListing(service, error);
  ASSERT_TRUE(listing) << error;
  EXPECT_EQ(listing->latest, makeMarketDate({2024, 3, 5}));
  EXPECT_EQ(listing->names, (std::vector<std::string>{"A", "B"}));

  // A second import into the same folders is refused there, and the prices stay as they were.
  writeText(in() / "m.csv", "Date,Name,Close\n2024-03-06,C,1\n");
  fs::remove(out() / "tarnwick.dat");
  const CommandRun again = run({"--out", out(), "--service", service, in()});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("already has a listing"), std::string::npos) << again.err;
  EXPECT_FALSE(fs::exists(out() / "tarnwick.dat"));
}

}  // namespace
}  // namespace tarnwick::importer
