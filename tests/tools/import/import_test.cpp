// tarnwick-import: prices files built from price history in CSV files, the input it
// refuses with nothing written, a folder another program has open left alone, and the
// price-service folder it starts.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/store/generation_file.h"
#include "core/store/price_text.h"
#include "core/store/prices_file.h"
#include "core/text/windows1252.h"
#include "feed/service/service_folder.h"
#include "places/folder_lock.h"
#include "support/store_fixture.h"
#include "support/temp_folder.h"
#include "support/zip_writer.h"
#include "tools/import/import_command.h"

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
// no price on the third, which takes the price of the second; ZED's 11.125 and 11.375 are
// exact halves between quarters, one rounding down to the even quarter and one up; ÉCU is
// stored in Windows-1252, after every ASCII name.
PriceStore expectedMarket() {
  PriceStore store;
  for (int day = 0; day < 5; ++day) store.DayDates[DayCount - 5 + day] = makeMarketDate({2024, 3, 4 + day});
  const auto prices = [&store](std::string_view name, std::vector<SharePrice> days) {
    const auto row = store.row(store.addShare(name));
    std::copy(days.begin(), days.end(), row.end() - 5);
  };
  prices("GONE", {50, 51, 52, 0, 0});
  store.DelistedCount = 1;
  prices("AB", {1, 2, 3, 4, 5});
  prices("ABC", {100, SharePrice(100 | Half), SharePrice(100 | Half), 102, 103});
  prices("ZED", {11, SharePrice(11 | Half), 7, 8, 9});
  prices(
      "\xC9"
      "CU",
      {200, 201, 202, 203, 204});
  return store;
}

std::string expectedSummary(const fs::path& pricesFile, const std::string& poundsLine = "") {
  return "tarnwick-import: 4 shares listed, 1 delisted, 5 market days from 2024-03-04 to 2024-03-08, written to " +
         pricesFile.string() +
         "\ntarnwick-import: stored as delisted, their prices ending before 2024-03-08 (last day in brackets): GONE "
         "(2024-03-06)\ntarnwick-import: 1 day without a price took the price of the day before: ABC 1\n" +
         poundsLine;
}

TEST_F(ImportTest, BuildsThePricesFileFromAFolderOfOneShareFilesByteForByte) {
  // A byte-order mark and CR LF ends; quoted fields; day/month/year dates; a file further
  // down; a text file that is no price history is left out and listed, other files alone.
  writeText(in() / "ABC.csv",
            "\xEF\xBB\xBF"
            "Date,Open,High,Low,Close,Adj Close,Volume\r\n"
            "2024-03-04,1,1,1,100,1,10\r\n2024-03-05,1,1,1,100.5,1,10\r\n2024-03-06,1,1,1,null,1,0\r\n"
            "2024-03-07,1,1,1,102,1,10\r\n2024-03-08,1,1,1,103,1,10\r\n");
  writeText(in() / "ZED.csv", " date , CLOSE \n4/3/2024,11.125\n5/3/2024,11.375\n6/3/2024,7\n7/3/2024,8\n8/3/2024,9\n");
  writeText(in() / "more" / "GONE.CSV", "Date,Close\n2024-03-04,\"50\"\n2024-03-05,51\n2024-03-06,52\n2024-03-07,-\n");
  writeText(in() / "more" / "ab.csv",
            "Date,Close\n\n2024-03-04,1\n2024-03-05,2\n2024-03-06,3\n2024-03-07,4\n2024-03-08,5\n");
  writeText(in() /
                "\xC3\x89"
                "CU.csv",
            "Date,Close\n2024-03-04,200\n2024-03-05,201\n2024-03-06,202\n2024-03-07,203\n2024-03-08,204\n");
  writeText(in() / "notes.txt", "not prices");
  writeText(in() / "photo.jpg", "not read");

  const CommandRun result = run({"--date-order", "dmy", in()});

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(fileBytes(data() / "tarnwick.dat"), encodePricesFile(expectedMarket()));
  EXPECT_EQ(result.out, expectedSummary(data() / "tarnwick.dat",
                                        "tarnwick-import: 1 file left out as no price history (no date and close "
                                        "columns): " +
                                            (in() / "notes.txt").string() + "\n"));
  EXPECT_EQ(result.err, "");
}

TEST_F(ImportTest, BuildsThePricesFileFromOneFileOfManySharesInPoundsByteForByte) {
  // Shares in any order, a price given twice alike, and a company name beside the symbol.
  writeText(in() / "market.csv",
            "Name,Date,Close,Symbol\n"
            "Zed plc,2024-03-04,0.11125,ZED\n\"Abc, Inc.\",4/3/2024,1,ABC\nGone Ltd,2024-03-04,0.5,GONE\n"
            "Ab,2024-03-04,0.01,AB\nEcu,2024-03-04,2,\xC3\x89"
            "CU\n"
            "x,2024-03-05,0.11375,ZED\nx,2024-03-05,1.005,ABC\nx,2024-03-05,0.51,GONE\nx,2024-03-05,0.02,AB\n"
            "x,2024-03-05,2.01,\xC3\x89"
            "CU\nx,2024-03-05,1.005,ABC\n"
            "x,6/3/2024,0.07,ZED\nx,6/3/2024,,ABC\nx,6/3/2024,0.52,GONE\nx,6/3/2024,0.03,AB\nx,6/3/2024,2.02,\xC3\x89"
            "CU\n"
            "x,2024-03-07,0.08,ZED\nx,2024-03-07,1.02,ABC\nx,2024-03-07,0.04,AB\nx,2024-03-07,2.03,\xC3\x89"
            "CU\n"
            "x,2024-03-08,0.09,ZED\nx,2024-03-08,1.03,ABC\nx,2024-03-08,0.05,AB\nx,2024-03-08,2.04,\xC3\x89"
            "CU\n");

  const CommandRun result = run({"--pounds", in() / "market.csv", "--date-order=dmy", "--out", out()});

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(fileBytes(out() / "tarnwick.dat"), encodePricesFile(expectedMarket()));
  EXPECT_EQ(result.out, expectedSummary(out() / "tarnwick.dat", "tarnwick-import: 1 file read as pounds: " +
                                                                    (in() / "market.csv").string() + "\n"));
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

// Bank holidays are no weekend: another market's files may have prices on them, so they
// are kept as market days, and the summary names them.
TEST_F(ImportTest, KeepsPricesOnBankHolidaysAndNamesTheDays) {
  writeText(in() / "ABC.csv",
            "Date,Close\n2024-12-23,100\n2024-12-24,101\n2024-12-25,102\n2024-12-26,103\n2024-12-27,104\n"
            "2024-12-30,105\n2024-12-31,106\n2025-01-01,107\n2025-01-02,108\n");

  const CommandRun result = run({"--out", out(), in()});

  ASSERT_EQ(result.status, 0) << result.err;
  const auto store = loadPricesFile(out(), "dat");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->DayDates[DayCount - 7], makeMarketDate({2024, 12, 25}));
  EXPECT_EQ(store->row(0)[DayCount - 7], 102);
  EXPECT_NE(result.out.find("9 market days from 2024-12-23 to 2025-01-02"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\ntarnwick-import: 3 market days on bank holidays, when the London market does not "
                            "trade, kept as the files give them: 2024-12-25, 2024-12-26, 2025-01-01\n"),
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

// --- The shapes investors download, and the traps in them ------------------------

// The market days that hold a date, then each share's prices on them in slot order:
// "2026-12-14 2026-12-16\nVOD 640½ -\n" ("-" for no price).
std::string storeText(const PriceStore& store) {
  std::string text;
  const int first = firstMarketDay(store);
  for (int day = first; day < DayCount; ++day) text += (day > first ? " " : "") + isoDateText(store.DayDates[day]);
  text += "\n";
  for (int slot = 0; slot < store.ShareCount(); ++slot) {
    std::string name = shareName(store, slot);
    text += windows1252ToUtf8(name.substr(0, name.find_last_not_of(' ') + 1));
    for (int day = first; day < DayCount; ++day) {
      const SharePrice price = store.row(slot)[std::size_t(day)];
      text += " " + (price == 0 ? std::string("-") : windows1252ToUtf8(priceText(price)));
    }
    text += "\n";
  }
  return text;
}

// The text as a spreadsheet saves "Unicode text": UTF-16, little end first, with its mark.
std::string utf16le(std::string_view ascii) {
  std::string text = "\xFF\xFE";
  for (const char c : ascii) text += std::string{c, '\0'};
  return text;
}

struct ShapeCase {
  const char* what;
  std::vector<std::pair<const char*, std::string>> files;  // under in/
  std::vector<std::string> arguments;                      // before the source in/
  const char* expected;       // the stored market, or the first line of the refusal after the program's name
  const char* reported = "";  // a line of the summary
};

TEST_F(ImportTest, ReadsTheShapesInvestorsDownloadAndRefusesOrRepairsEveryTrap) {
  const std::string yahoo = "Date,Open,High,Low,Close,Adj Close,Volume\n";
  const ShapeCase cases[] = {
      {"data site file: a null row filled, the suffix dropped, an exact half to the even quarter",
       {{"VOD.L.csv", yahoo + "2026-12-14,1,1,1,16.5,600,10\n2026-12-15,null,null,null,null,null,null\n"
                              "2026-12-16,1,1,1,16.125,600,10\n"},
        {"LLOY.L.csv", "Date,Close\n2026-12-14,50\n2026-12-15,51\n2026-12-16,52\n"}},
       {},
       "2026-12-14 2026-12-15 2026-12-16\nLLOY 50 51 52\nVOD 16\xC2\xBD 16\xC2\xBD 16\n",
       "1 day without a price took the price of the day before"},
      {"byte-order mark, CR LF, no Adj Close; gaps kept and the suffix too when asked",
       {{"BP.L.csv",
         "\xEF\xBB\xBF"
         "Date,Open,High,Low,Close,Volume\r\n2026-12-14,1,1,1,480.25,9\r\n"
         "2026-12-15,1,1,1,null,0\r\n2026-12-16,1,1,1,481,9\r\n"},
        {"LLOY.L.csv", "Date,Close\n2026-12-14,50\n2026-12-15,51\n2026-12-16,52\n"}},
       {"--keep-gaps", "--keep-suffix"},
       "2026-12-14 2026-12-15 2026-12-16\nBP.L 480\xC2\xBC - 481\nLLOY.L 50 51 52\n"},
      {"long file in pounds with day/month/year dates",
       {{"ftse.csv",
         "Date,Ticker,Close\n14/12/2026,ITV.L,0.85\n14/12/2026,AZN.L,110.5\n15/12/2026,ITV.L,0.8525\n"
         "15/12/2026,AZN.L,111\n"}},
       {"--pounds", "in/ftse.csv"},
       "2026-12-14 2026-12-15\nAZN 11050 11100\nITV 85 85\xC2\xBC\n"},
      {"spreadsheet export: Price column, newest first, month/day/year, thousands separators",
       {{"AZN.csv",
         "\"Date\",\"Price\",\"Open\",\"High\",\"Low\",\"Vol.\",\"Change %\"\n"
         "\"12/16/2026\",\"3,165.01\",\"1\",\"1\",\"1\",\"1.2M\",\"0.1%\"\n"
         "\"12/15/2026\",\"3,160.00\",\"1\",\"1\",\"1\",\"1.2M\",\"0.1%\"\n"
         "\"12/14/2026\",\"3,150.25\",\"1\",\"1\",\"1\",\"1.2M\",\"0.1%\"\n"}},
       {},
       "2026-12-14 2026-12-15 2026-12-16\nAZN 3150\xC2\xBC 3160 3165\n"},
      {"month names, Close/Last, pound and pence marks",
       {{"A.csv",
         "Date,Close/Last\n\"Dec 14, 2026\",\xC2\xA3"
         "6.17\n15 Dec 2026,617p\n16-Dec-2026,618\n"}},
       {},
       "2026-12-14 2026-12-15 2026-12-16\nA 617 617 618\n"},
      {"every numeric shape, each file settling its own order",
       {{"A.csv", "Date,Close\n14/12/26,100\n16/12/26,101\n"},
        {"B.csv", "Date,Close\n12/14/2026,100\n12/16/2026,101\n"},
        {"C.csv", "Date,Close\n14-12-2026,100\n16-12-2026,101\n"},
        {"D.csv", "Date,Close\n2026/12/14,100\n2026/12/16,101\n"},
        {"E.csv", "Date,Close\n14.12.2026,100\n16.12.2026,101\n"},
        {"F.csv", "Date,Close\n20261214,100\n20261216,101\n"}},
       {},
       "2026-12-14 2026-12-16\nA 100 101\nB 100 101\nC 100 101\nD 100 101\nE 100 101\nF 100 101\n"},
      {"dates that read either way, with the order given",
       {{"A.csv", "Date,Close\n12/01/2026,100\n12/02/2026,101\n"}},
       {"--date-order", "mdy"},
       "2026-12-01 2026-12-02\nA 100 101\n"},
      {"a penny share in pence",
       {{"PEN.csv", "Date,Close\n2026-12-14,4.25\n2026-12-15,4.5\n"}},
       {},
       "2026-12-14 2026-12-15\nPEN 4\xC2\xBC 4\xC2\xBD\n"},
      {"unit slips put back: a few days in pounds, and a day in hundredths of a penny",
       {{"A.csv", "Date,Close\n2026-12-10,640\n2026-12-11,6.17\n2026-12-14,6.18\n2026-12-15,641\n2026-12-16,642\n"},
        {"B.csv", "Date,Close\n2026-12-10,500\n2026-12-11,48754\n2026-12-14,501\n2026-12-15,502\n2026-12-16,503\n"}},
       {},
       "2026-12-10 2026-12-11 2026-12-14 2026-12-15 2026-12-16\nA 640 617 618 641 642\nB 500 487\xC2\xBD 501 502 503\n",
       "A: 2 prices from 2026-12-11 to 2026-12-14 put back into the share's unit (6\xC2\xBCp read as 617p)"},
      {"a price beyond the file leaves out that share only",
       {{"m.csv", "Date,Symbol,Close\n2026-12-14,GAW,16616\n2026-12-14,VOD,64\n2026-12-14,BP,480\n"}},
       {},
       "2026-12-14\nBP 480\nVOD 64\n",
       "GAW reaches 16,616p; the prices file holds prices up to 16,383\xC2\xBEp, so GAW is left out"},
      {"long names given short ones on the command line and in a file",
       {{"0P0000KSPA.L.csv", "Date,Close\n2026-12-14,100\n"},
        {"SMITHSGROUP.csv", "Date,Close\n2026-12-14,200\n"},
        {"../renames.txt", "# short names\nSMITHSGROUP = SMIN\n"}},
       {"--rename", "0P0000KSPA=KSPA", "--renames", "renames.txt"},
       "2026-12-14\nKSPA 100\nSMIN 200\n",
       "2 shares stored under the short name given"},

      // Units settled per file from its own evidence, then its folder's.
      {"pounds shown by a price of 20 or more with four decimals, beside a file that can only be pence",
       {{"AZN.csv", "Date,Close\n2026-12-14,150.1165\n2026-12-15,151.2\n"},
        {"BP.csv", "Date,Close\n2026-12-14,480.25\n2026-12-15,481\n"}},
       {},
       "2026-12-14 2026-12-15\nAZN 15011\xC2\xBE 15120\nBP 480\xC2\xBC 481\n",
       "1 file read as pounds: "},
      {"files without evidence take their folder's pounds",
       {{"AZN.csv", "Date,Close\n2026-12-14,150.1165\n"},
        {"VOD.csv", "Date,Close\n2026-12-14,0.7524\n"},
        {"RR.csv", "Date,Close\n2026-12-14,6.7243\n"},
        {"BP.csv", "Date,Close\n2026-12-14,480.25\n"}},
       {"--pence", "in/BP.csv"},
       "2026-12-14\nAZN 15011\xC2\xBE\nBP 480\xC2\xBC\nRR 672\xC2\xBD\nVOD 75\xC2\xBC\n",
       "3 files read as pounds: "},
      {"float noise of a site's pence is no sign of pounds; a price beyond the file in pounds is pence",
       {{"VOD.L.csv", yahoo + "2026-12-14,1,1,1,569.799988,1,1\n2026-12-15,1,1,1,570.400024,1,1\n"},
        {"TINY.L.csv", "Date,Close\n2026-12-14,121.3\n2026-12-15,122.06\n"}},
       {},
       "2026-12-14 2026-12-15\nTINY 121\xC2\xBC 122\nVOD 569\xC2\xBE 570\xC2\xBD\n"},
      {"units in the close's header and in a currency column",
       {{"a.csv", "Date,Close Price (GBX)\n2026-12-14,150.1165\n"},
        {"b.csv", "Date,Close (GBP)\n2026-12-14,6.17\n"},
        {"m.csv", "Date,Ticker,Close,Currency\n2026-12-14,AZN.L,110.5,GBP\n2026-12-14,VOD.L,75.24,GBp\n"}},
       {},
       "2026-12-14\nA 150\nAZN 11050\nB 617\nVOD 75\xC2\xBC\n"},
      // Separators, decimal marks and header names.
      {"a continental bank's export: ; with a decimal comma, . thousands and dd.mm.yyyy dates",
       {{"bank.csv",
         "Datum;Er\xC3\xB6"
         "ffnung;Schluss\n14.12.2026;1,0;13.049,85\n15.12.2026;1,0;13.100,5\n"},
        {"konto.csv", "Date;Close\n14.12.2026;6,7243\n15.12.2026;6,72\n"}},
       {"--pence", "in/konto.csv"},
       "2026-12-14 2026-12-15\nBANK 13049\xC2\xBE 13100\xC2\xBD\nKONTO 6\xC2\xBE 6\xC2\xBE\n"},
      {"tab and | separated files",
       {{"T.csv", "Date\tOpen\tClose\n2026-12-14\t1\t640.5\n"}, {"P.txt", "Date|Close\n2026-12-14|48.25\n"}},
       {},
       "2026-12-14\nP 48\xC2\xBC\nT 640\xC2\xBD\n"},
      {"a spreadsheet's Unicode text (UTF-16, tabs) and Mac CSV (CR lines), a site's title lines, Close*, #N/A, "
       "a .tsv file",
       {{"UNI.txt", utf16le("Date\tClose\r\n2026-12-14\t100\r\n2026-12-15\t101\r\n")},
        {"TITLED.csv", "Historical prices for TITLED\n\nDate,Close*,Adj Close**\n2026-12-14,#N/A,1\n2026-12-15,50,1\n"},
        {"TABS.tsv", "Date\tClose\n2026-12-14\t7\n2026-12-15\t8\n"},
        {"MAC.csv", "Date,Close\r2026-12-14,90\r2026-12-15,91\r"}},
       {},
       "2026-12-14 2026-12-15\nMAC 90 91\nTABS 7 8\nTITLED - 50\nUNI 100 101\n"},
      {"a bulk database's text file with <> headers, in folders; file names in capitals without a site's words",
       {{"data/daily/uk/lse stocks/1/vod.uk.txt",
         "<TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>,<OPENINT>\n"
         "VOD.UK,D,20261214,000000,1,1,1,75.24,100,0\nVOD.UK,D,20261215,000000,1,1,1,75.5,100,0\n"},
        {"usdates.csv", "Date,Close\n12/14/2026,100\n12/15/2026,101\n"},
        {"BDEV Historical Data.csv", "Date,Price\n12/15/2026,400\n12/14/2026,401\n"}},
       {},
       "2026-12-14 2026-12-15\nBDEV 401 400\nUSDATES 100 101\nVOD 75\xC2\xBC 75\xC2\xBD\n"},

      {"dates that read either way",
       {{"A.csv", "Date,Close\n12/01/2026,100\n12/02/2026,101\n"}},
       {},
       "give --date-order dmy (day/month/year) or --date-order mdy (month/day/year): the dates of "},
      {"dates in both orders in one file",
       {{"A.csv", "Date,Close\n14/12/2026,100\n12/15/2026,101\n"}},
       {},
       "in/A.csv: check the dates of this file: \"14/12/2026\" (line 2) has the day first and \"12/15/2026\" (line 3) "
       "the month first"},
      {"pounds read as pence",
       {{"VOD.L.csv", yahoo + "2026-12-14,1,1,1,6.1699999,1,1\n2026-12-15,1,1,1,6.2,1,1\n"}},
       {},
       " if its prices are in pounds, or --pence "},
      {"a browser's second download",
       {{"VOD.L.csv", "Date,Close\n2026-12-14,640\n"}, {"VOD.L (1).csv", "Date,Close\n2026-12-14,640\n"}},
       {},
       "keep one file for each share: \"VOD\" comes from this file and from "},
      {"a unit slip with --no-repair",
       {{"A.csv", "Date,Close\n2026-12-10,640\n2026-12-11,6.17\n2026-12-14,641\n"}},
       {"--no-repair"},
       "in/A.csv:3: correct the unit of \"A\"'s prices from 2026-12-11 to 2026-12-11 (1 days), or import without "
       "--no-repair"},
      {"a long name",
       {{"0P0000KSPA.L.csv", "Date,Close\n2026-12-14,100\n"}},
       {},
       "give each long name a short one with --rename OLD=NEW or in a --renames FILE of OLD=NEW lines"},
      {"a folder whose files disagree on the unit",
       {{"AZN.csv", "Date,Close\n2026-12-14,150.1165\n"},
        {"VOD.csv", "Date,Close\n2026-12-14,0.7524\n"},
        {"BP.csv", "Date,Close\n2026-12-14,480.25\n"}},
       {},
       "(or either for a file inside it): the evidence of its prices points both ways: \"150.1165\" at "},
      {"a file whose own prices disagree on the unit",
       {{"AZN.csv", "Date,Close\n2026-12-14,150.1165\n2026-12-15,15011.65\n"}},
       {},
       "/AZN.csv (or either for a file inside it): the evidence of its prices points both ways"},
      {"a decimal comma split into two fields",
       {{"RR.csv", "Date,Close\n2026-12-14,6,7243\n"}},
       {},
       "in/RR.csv:2: give each row the header's 2 fields (separated by ,): this one has 3; a price with a decimal "
       "comma needs quotes"},
      {"a decimal mark left open",
       {{"A.csv", "Date;Close\n14.12.2026;1.234\n15.12.2026;1.240\n"}},
       {},
       "in/A.csv:1: write the close \"1.234\" (line 2) with its decimals"},
      {"both decimal marks",
       {{"A.csv", "Date;Close\n14.12.2026;6,72\n15.12.2026;6.72\n"}},
       {},
       "in/A.csv:1: write the closes with one decimal mark: \"6,72\" (line 2) has a decimal comma"},
      {"a close in another currency",
       {{"A.csv", "Date,Close (USD)\n2026-12-14,12.5\n"}},
       {},
       "in/A.csv:1: leave out this file or convert its prices: its closes are in USD"},
      {"a price with a dollar sign",
       {{"A.csv", "Date,Close\n2026-12-14,$12.50\n"}},
       {},
       "in/A.csv:2: correct the close: \"$12.50\" is in another currency; only prices in pence and pounds are stored"},
      {"a row in another currency",
       {{"m.csv", "Date,Ticker,Close,Currency\n2026-12-14,AAPL,190.5,USD\n"}},
       {},
       "in/m.csv:2: leave out the rows in other currencies: this one is in \"USD\""},
      {"no file of price history in a folder",
       {{"notes.txt", "Some notes\n"}, {"list.csv", "Ticker;Name\nVOD;V\n"}},
       {},
       "in/list.csv:1: name the columns in the first line: it needs a Date column and a Close"},

  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(temp());
    fs::create_directories(in());
    for (const auto& [name, text] : c.files) writeText(in() / name, text);
    std::vector<std::string> arguments{"--out", out()};
    for (const std::string& argument : c.arguments)
      arguments.push_back(argument.starts_with("in/") ? (temp() / argument).string()
                          : argument == "renames.txt" ? (temp() / "renames.txt").string()
                                                      : argument);
    arguments.push_back(in());

    const CommandRun result = run(arguments);

    const std::string firstLine = result.err.substr(0, result.err.find('\n'));
    if (result.status == 0) {
      const auto store = loadPricesFile(out(), "dat");
      ASSERT_TRUE(store);
      EXPECT_EQ(storeText(*store), c.expected);
      EXPECT_NE(result.out.find(c.reported), std::string::npos) << result.out;
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_NE(firstLine.find(c.expected), std::string::npos) << firstLine;
      EXPECT_TRUE(firstLine.starts_with("tarnwick-import: ")) << firstLine;
    }
  }
}

// A whole-market bulk database: numbered folders of one-share text files with bracketed
// headers, a long history among them, a share that has left the market, and a readme.
std::vector<std::pair<std::string, std::string>> bulkDatabase() {
  const std::string header = "<TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>,<OPENINT>\n";
  auto compact = [](const CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
    return std::string(text);
  };
  std::string vod = header;
  const CalendarDate start{2010, 1, 4};
  constexpr int Days = 2500;
  for (int day = 0; day < Days; ++day)
    vod += "VOD.UK,D," + compact(marketDayAfter(start, day)) + ",000000,1,1,1," + std::to_string(70 + day % 9) +
           ".25,100,0\n";
  const CalendarDate last = marketDayAfter(start, Days - 1), before = marketDayAfter(start, Days - 2);
  return {
      {"data/daily/uk/lse stocks/1/vod.uk.txt", vod},
      {"data/daily/uk/lse stocks/1/bp.uk.txt", header + "BP.UK,D," + compact(before) +
                                                   ",000000,1,1,1,480.5,9,0\nBP.UK,D," + compact(last) +
                                                   ",000000,1,1,1,481,9,0\n"},
      {"data/daily/uk/lse stocks/2/gone.uk.txt", header + "GONE.UK,D," + compact(before) + ",000000,1,1,1,12,9,0\n"},
      {"data/readme.txt", "Daily prices of the London market.\n"}};
}

TEST_F(ImportTest, ReadsABulkDatabaseZipInPlaceAsItsUnpackedTreeByteForByte) {
  const auto files = bulkDatabase();
  for (const auto& [name, text] : files) writeText(temp() / "tree" / name, text);
  fs::create_directories(in());
  ASSERT_TRUE(writeZip(in() / "bulk.zip", files));

  const CommandRun tree = run({"--out", temp() / "a", temp() / "tree"});
  const CommandRun zipped = run({"--out", temp() / "b", in() / "bulk.zip"});
  const CommandRun folder = run({"--out", temp() / "c", in()});

  ASSERT_EQ(tree.status, 0) << tree.err;
  ASSERT_EQ(zipped.status, 0) << zipped.err;
  ASSERT_EQ(folder.status, 0) << folder.err;
  const auto bytes = fileBytes(temp() / "a" / "tarnwick.dat");
  EXPECT_EQ(fileBytes(temp() / "b" / "tarnwick.dat"), bytes);
  EXPECT_EQ(fileBytes(temp() / "c" / "tarnwick.dat"), bytes);
  const auto store = loadPricesFile(temp() / "b", "dat");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->NameBlock, padName("GONE") + padName("BP") + padName("VOD"));
  EXPECT_NE(zipped.out.find("; the earlier market days, from 2010-01-04, not kept"), std::string::npos) << zipped.out;
  EXPECT_NE(zipped.out.find("1 file left out as no price history (no date and close columns): " +
                            (in() / "bulk.zip" / "data/readme.txt").string()),
            std::string::npos)
      << zipped.out;
  EXPECT_NE(zipped.out.find("stored as delisted, their prices ending before "), std::string::npos);
}

TEST_F(ImportTest, RefusesAnArchiveThatIsNoZipOrHoldsNoPrices) {
  writeText(in() / "bad.zip", "PK but not really a zip");
  fs::create_directories(temp() / "empty");
  ASSERT_TRUE(writeZip(temp() / "empty" / "pictures.zip", {{"photo.jpg", "not prices"}}));

  const CommandRun bad = run({"--out", out(), in() / "bad.zip"});
  const CommandRun empty = run({"--out", out(), temp() / "empty" / "pictures.zip"});

  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("bad.zip: give a zip archive that can be read: "), std::string::npos) << bad.err;
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.err.find("pictures.zip: give an archive of .csv, .txt or .tsv files of prices: it holds none"),
            std::string::npos)
      << empty.err;
  EXPECT_FALSE(fs::exists(out()));
}

TEST_F(ImportTest, IntoAddsAndReplacesSharesOverTheFilesOwnDaysKeepingTheBackup) {
  PriceStore old;
  for (int day = 0; day < 3; ++day) old.DayDates[DayCount - 3 + day] = makeMarketDate({2026, 12, 14 + day});
  for (const char* name : {"AAA", "BBB"}) {
    const auto row = old.row(old.addShare(name));
    std::fill(row.end() - 3, row.end(), SharePrice(100));
  }
  fs::create_directories(out());
  writeBytes(out() / "tarnwick.dat", encodePricesFile(old));
  writeText(in() / "BBB.L.csv", "Date,Close\n2026-12-11,199\n2026-12-14,200\n2026-12-16,202\n");
  writeText(in() / "NEW.csv", "Date,Close\n2026-12-15,300\n2026-12-16,301\n");

  const CommandRun result = run({"--into", out(), in()});

  ASSERT_EQ(result.status, 0) << result.err;
  const auto store = loadPricesFile(out(), "dat");
  ASSERT_TRUE(store);
  EXPECT_EQ(storeText(*store), "2026-12-14 2026-12-15 2026-12-16\nAAA 100 100 100\nBBB 200 200 202\nNEW - 300 301\n");
  EXPECT_EQ(fileBytes(out() / "tarnwick.bak"), encodePricesFile(old));
  EXPECT_NE(result.out.find("1 share added, 1 replaced; 1 price on days the prices file does not hold left out"),
            std::string::npos)
      << result.out;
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
      {"no name",
       "m.csv",
       "Date,Name,Close\n2024-03-04,,1\n",
       {"m.csv:2: name the share of this row: a share has no name"}},
      {"long name",
       "m.csv",
       "Date,Name,Close\n2024-03-04,A,1\n2024-03-04,TENLETTERS,1\n",
       {"tarnwick-import: give each long name a short one with --rename OLD=NEW or in a --renames FILE",
        "m.csv:3: \"TENLETTERS\"\n"}},
      {"long file name", "TENLETTERS.csv", "Date,Close\n2024-03-04,1\n", {"TENLETTERS.csv: \"TENLETTERS\"\n"}},
      {"not Windows-1252",
       "m.csv",
       "Date,Name,Close\n2024-03-04,\xE6\x97\xA5,1\n",
       {"m.csv:2: store it under another name with --rename \"\xE6\x97\xA5=NEW\": the name \"\xE6\x97\xA5\" is not "
        "UTF-8 text that Windows-1252 can hold"}},
      {"two prices on a date",
       "m.csv",
       "Date,Name,Close\n2024-03-04,A,1\n2024-03-04,A,2\n",
       {"m.csv:3: give one price a day: \"A\" has two prices on 2024-03-04: 2p here and 1p at ", "m.csv:2"}},
      {"date that names no day",
       "m.csv",
       "Date,Name,Close\n2024-03-04,A,1\n2024-02-30,A,1\n",
       {"m.csv:3: give a day that exists: \"2024-02-30\" names none"}},
      {"day/month date that names no day",
       "m.csv",
       "Date,Name,Close\n4/3/2024,A,1\n30/2/2024,A,1\n",
       {"m.csv:3: give a day that exists: \"30/2/2024\" names none"}},
      {"date that does not read",
       "m.csv",
       "Date,Name,Close\n4th March,A,1\n",
       {"m.csv:2: the date \"4th March\" does not read; write dates as 2026-12-16"}},
      {"day and month swapped onto a weekend",
       "m.csv",
       "Date,Name,Close\n13/03/2026,A,1\n12/04/2026,A,1\n",
       {"m.csv:3: check the order of day and month in this file: \"12/4/2026\" reads as 2026-04-12, a Sunday"}},
      {"weekend day",
       "m.csv",
       "Date,Name,Close\n2024-03-04,A,1\n2024-03-09,A,1\n",
       {"m.csv:3: leave out the rows of weekends: 2024-03-09 is a Saturday"}},
      {"date before 2000",
       "m.csv",
       "Date,Name,Close\n31/12/1999,A,1\n",
       {"m.csv:2: leave out the rows before 2000: 1999-12-31 lies before"}},
      {"date after 2127",
       "m.csv",
       "Date,Name,Close\n2128-01-03,A,1\n",
       {"m.csv:2: leave out the rows after 2127: 2128-01-03 lies after"}},
      {"price that does not read",
       "m.csv",
       "Date,Name,Close\n2024-03-04,A,1x\n",
       {"m.csv:2: correct the close: \"1x\" is not a number"}},
      {"negative price",
       "m.csv",
       "Date,Name,Close\n2024-03-04,A,-1\n",
       {"m.csv:2: correct the close: \"-1\" is negative"}},
      {"names differing in case",
       "m.csv",
       "Date,Name,Close\n2024-03-04,Abc,1\n2024-03-04,ABC,1\n",
       {"m.csv:3: store one of \"ABC\" and \"Abc\" (", "m.csv:2) under another name with --rename"}},
      {"no date column",
       "m.csv",
       "When,Name,Price\n2024-03-04,A,1\n",
       {"m.csv:1: name the columns in the first line: it needs a Date column and a Close"}},
      {"unclosed quote", "m.csv", "Date,Name,Close\n2024-03-04,\"A,1\n", {"m.csv:2: close the quoted field"}},
      {"missing field",
       "m.csv",
       "Date,Name,Close\n2024-03-04,A\n",
       {"m.csv:2: give each row the header's 3 fields (separated by ,): this one has 2"}},
      {"no prices", "m.csv", "Date,Name,Close\n2024-03-04,A,null\n", {"give prices to import: the input holds none"}},
      {"only a share beyond the file",
       "m.csv",
       "Date,Name,Close\n2024-03-04,A,16384\n",
       {"give prices to import: every share is left out", "A reaches 16,384p"}},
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
  EXPECT_NE(result.err.find("nowhere: give a file or folder that exists"), std::string::npos);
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

// A folder another program has open (here this test, as a window would) is written by no
// import, whether it adds to the prices or replaces them: the refusal names the folder, the
// holder and what to do, and the folder's files stay as they were.
TEST_F(ImportTest, WritesNothingIntoAFolderOpenElsewhere) {
  writeText(in() / "A.csv", "Date,Close\n2024-03-04,1\n");
  const std::vector<std::uint8_t> old = encodePricesFile(testStore(2, 0));
  fs::create_directories(out());
  writeBytes(out() / "tarnwick.dat", old);
  const FolderLock window = FolderLock::take(out(), "tarnwick");
  ASSERT_TRUE(window.held());
  for (const auto& arguments : {std::vector<std::string>{"--into", out(), in()}, {"--force", "--out", out(), in()}}) {
    SCOPED_TRACE(arguments.front());
    const CommandRun refused = run(arguments);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "tarnwick-import: " + out().string() + " is open in tarnwick (pid " +
                               std::to_string(::getpid()) +
                               "): close the Tarnwick window on that folder, or run again later\n"
                               "tarnwick-import: nothing written\n");
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(folderEntries(out()), (std::set<std::string>{"tarnwick.dat", "tarnwick.lock"}));
    EXPECT_EQ(fileBytes(out() / "tarnwick.dat"), old);
  }
}

TEST_F(ImportTest, UsageErrorsExitWithTwoAndHelpShowsTheUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--out", "x"},
      {"--rename", "NOEQUALS", "x"},
      {"--rename", "A=TENLETTERS", "x"},
      {"--rename", "A=B", "--rename", "A=C", "x"},
      {"--out", "a", "--out", "b", "x"},
      {"--date-order", "ymd", "x"},
      {"--into", "a", "--force", "x"},
      {"--renames", "no-such-file", "x"},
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
    writeText(in() / std::string("S").append(std::to_string(file)).append(".csv"), "Date,Close\n2024-03-04,100\n");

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
            "Date,Name,Close\n2024-03-04,B,100\n2024-03-04,A,200\n2024-03-04,GONE,300\n"
            "2024-03-05,B,100\n2024-03-05,A,200\n");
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
