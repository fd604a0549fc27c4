// Whole history files as sites, banks and spreadsheets write them: each file settling its
// own order of day and month and its own decimal mark, the encodings, line ends and title
// lines of real downloads, and rows that do not read refused one by one at their lines
// while the others are kept.

#include "feed/history/history_file.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/store/price_text.h"

namespace tarnwick::history {
namespace {

// The rows as "line share date quarters", the quarters those of the price as written,
// followed by "£" or "p" for a price marked so and " GBP" or " GBX" for one declared so.
std::string rowsText(const HistoryFile& file) {
  std::string text;
  for (const HistoryRow& row : file.rows) {
    if (!text.empty()) text += "; ";
    text += std::to_string(row.line) + " " + file.shares[row.share].name + " " + isoDateText(row.date) + " " +
            std::to_string(quarterPence(row.price));
    text += row.mark == PriceMark::Pounds ? "\xC2\xA3" : row.mark == PriceMark::Pence ? "p" : "";
    text += row.declared == PriceMark::Pounds ? " GBP" : row.declared == PriceMark::Pence ? " GBX" : "";
  }
  return text;
}

// The problems as "line: message; ...".
std::string problemsText(const HistoryFile& file) {
  std::string text;
  for (const importer::ImportProblem& problem : file.problems.first())
    text += (text.empty() ? "" : "; ") + std::to_string(problem.line) + ": " + problem.message;
  return text;
}

// The text in UTF-16 with its byte-order mark, as a spreadsheet saves "Unicode text".
std::string utf16(std::u16string_view text, bool littleEnd) {
  std::string bytes = littleEnd ? "\xFF\xFE" : "\xFE\xFF";
  for (const char16_t unit : text) {
    const char low = char(unit & 0xFF), high = char(unit >> 8);
    bytes += littleEnd ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

TEST(HistoryFile, SettlesTheOrderOfDayAndMonthForEachFile) {
  struct Case {
    const char* text;
    DateOrder given;
    const char* rows;
    const char* problems = "";
    const char* undecidedBy = "";  // the example of a file whose order is left open
  };
  const Case cases[] = {
      // A date with a day above 12 settles the dates before it too.
      {"Date,Close\n03/12/2026,100\n14/12/2026,101\n", DateOrder::Undecided, "2 A 2026-12-03 400; 3 A 2026-12-14 404"},
      {"Date,Close\n12/03/2026,100\n12/14/2026,101\n", DateOrder::Undecided, "2 A 2026-12-03 400; 3 A 2026-12-14 404"},
      {"Date,Close\n03/12/26,100\n14/12/26,101\n", DateOrder::Undecided, "2 A 2026-12-03 400; 3 A 2026-12-14 404"},
      // The file's own dates over the order given.
      {"Date,Close\n14/12/2026,100\n03/12/2026,101\n", DateOrder::MonthFirst, "2 A 2026-12-14 400; 3 A 2026-12-03 404"},
      // Dates that read either way: the order given, else no rows and the question.
      {"Date,Close\n03/12/2026,100\n04/12/2026,101\n", DateOrder::Undecided, "", "", "03/12/2026"},
      {"Date,Close\n03/12/2026,100\n04/12/2026,101\n", DateOrder::DayFirst, "2 A 2026-12-03 400; 3 A 2026-12-04 404"},
      {"Date,Close\n03/12/2026,100\n04/12/2026,101\n", DateOrder::MonthFirst, "2 A 2026-03-12 400",
       "3: check the order of day and month in this file: \"4/12/2026\" reads as 2026-04-12, a Sunday, when markets "
       "do not trade"},
      // Both orders in one file: its dates are checked, none read.
      {"Date,Close\n14/12/2026,100\n12/15/2026,101\n", DateOrder::DayFirst, "",
       "0: check the dates of this file: \"14/12/2026\" (line 2) has the day first and \"12/15/2026\" (line 3) the "
       "month first"},
      // Dates that need no order are read whatever is given.
      {"Date,Close\n2026-12-14,100\n16 Dec 2026,101\n", DateOrder::MonthFirst,
       "2 A 2026-12-14 400; 3 A 2026-12-16 404"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const HistoryFile file = readHistoryFile("A.csv", c.text, c.given);
    EXPECT_EQ(rowsText(file), c.rows);
    EXPECT_EQ(problemsText(file), c.problems);
    EXPECT_EQ(file.orderUndecided, *c.undecidedBy != '\0');
    EXPECT_EQ(file.orderExample, c.undecidedBy);
  }
}

TEST(HistoryFile, SettlesTheDecimalMarkForEachFileFromItsCloses) {
  struct Case {
    const char* text;
    const char* rows;
    const char* problems = "";
  };
  const Case cases[] = {
      {"Date;Close\n14.12.2026;6,7243\n15.12.2026;6,72\n", "2 A 2026-12-14 27; 3 A 2026-12-15 27"},
      {"Datum;Schluss\n14.12.2026;13.049,85\n15.12.2026;13.100,5\n", "2 A 2026-12-14 52199; 3 A 2026-12-15 52402"},
      {"Date\tClose\n2026-12-14\t640,5\n", "2 A 2026-12-14 2562"},
      {"Date|Close\n2026-12-14|640.5\n", "2 A 2026-12-14 2562"},
      // A close that leaves it open takes the mark another close shows, wherever it is.
      {"Date;Close\n14.12.2026;1.234\n15.12.2026;6,5\n", "2 A 2026-12-14 4936; 3 A 2026-12-15 26"},
      {"Date;Close\n14.12.2026;1,234\n15.12.2026;640.5\n", "2 A 2026-12-14 4936; 3 A 2026-12-15 2562"},
      {"Date;Close\n14.12.2026;640\n15.12.2026;641\n", "2 A 2026-12-14 2560; 3 A 2026-12-15 2564"},
      // Only the closes count: an open price with a comma leaves the closes' point alone.
      {"Date;Open;Close\n14.12.2026;6,5;640.5\n", "2 A 2026-12-14 2562"},
      // Left open, or shown both ways: the file is refused at its header.
      {"Date;Close\n14.12.2026;1.234\n15.12.2026;1.240\n", "",
       "1: write the close \"1.234\" (line 2) with its decimals (such as 1.234,00): it reads as a whole number with "
       "a thousands separator or as three decimals, and no other close of the file tells which"},
      {"Prices of A\nDate;Close\n14.12.2026;6,72\n15.12.2026;6.72\n", "",
       "2: write the closes with one decimal mark: \"6,72\" (line 3) has a decimal comma and \"6.72\" (line 4) a "
       "decimal point"},
      // A file separated by commas has no decimal comma.
      {"Date,Close\n2026-12-14,\"6,72\"\n2026-12-15,\"1,234\"\n", "3 A 2026-12-15 4936",
       "2: correct the close: \"6,72\" is not a number"},
      {"Date,Close\n2026-12-14,6,7243\n", "",
       "2: give each row the header's 2 fields (separated by ,): this one has 3; a price with a decimal comma needs "
       "quotes, or a file separated by ; or tabs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const HistoryFile file = readHistoryFile("A.csv", c.text, DateOrder::Undecided);
    EXPECT_EQ(rowsText(file), c.rows);
    EXPECT_EQ(problemsText(file), c.problems);
  }
}

TEST(HistoryFile, ReadsTheEncodingsLineEndsAndTitleLinesOfRealDownloads) {
  const std::string elevenTitles = "Prices\n\n\n\n\n\n\n\n\n\n\nDate,Close\n2026-12-14,1\n";
  struct Case {
    const char* what;
    std::string text;
    const char* rows;
    const char* file = "VOD.L.csv";
  };
  const Case cases[] = {
      {"byte-order mark and CR LF",
       "\xEF\xBB\xBF"
       "Date,Close\r\n2026-12-14,640.5\r\n2026-12-15,641\r\n",
       "2 VOD.L 2026-12-14 2562; 3 VOD.L 2026-12-15 2564"},
      {"CR alone", "Date,Close\r2026-12-14,90\r2026-12-15,91\r", "2 VOD.L 2026-12-14 360; 3 VOD.L 2026-12-15 364"},
      {"UTF-16, little end first", utf16(u"Date\tClose\r\n2026-12-14\t\u00A36.17\r\n", true),
       "2 VOD.L 2026-12-14 25\xC2\xA3"},
      {"UTF-16, big end first", utf16(u"Date\tClose\r\n2026-12-14\t617p\r\n", false), "2 VOD.L 2026-12-14 2468p"},
      {"a pound sign in Windows-1252",
       "Date,Close\n2026-12-14,\xA3"
       "6.17\n",
       "2 VOD.L 2026-12-14 25\xC2\xA3"},
      {"a site's title lines and starred headers",
       "Historical prices for VOD.L\n\nDate,Close*,Adj Close**\n2026-12-14,#N/A,1\n2026-12-15,50,1\n",
       "5 VOD.L 2026-12-15 200"},
      {"ten title lines", "Prices\n\n\n\n\n\n\n\n\n\nDate,Close\n2026-12-14,1\n", "12 VOD.L 2026-12-14 4"},
      {"blank rows, a row of empty fields, no line end at the end", "Date,Close\n\n,\n  \n2026-12-14,1",
       "5 VOD.L 2026-12-14 4"},
      {"quoted fields with blanks inside the quotes", "Date,Symbol,Close\n\" 2026-12-14 \",\" VOD.L \",\" 640 \"\n",
       "2 VOD.L 2026-12-14 2560"},
      {"many shares named by their rows, in any order",
       "Date,Ticker,Close\n2026-12-15,B,1\n2026-12-14,A,2\n2026-12-14,B,3\n",
       "2 B 2026-12-15 4; 3 A 2026-12-14 8; 4 B 2026-12-14 12"},
      {"a browser's second copy names the share of the first", "Date,Close\n2026-12-14,1\n", "2 BDEV 2026-12-14 4",
       "BDEV Historical Data (1).csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HistoryFile file = readHistoryFile(c.file, c.text, DateOrder::Undecided);
    EXPECT_EQ(problemsText(file), "");
    EXPECT_EQ(rowsText(file), c.rows);
  }
  // Past ten title lines, or with nothing at all, a file is no price history.
  for (const std::string& text : {elevenTitles, std::string()}) {
    const HistoryFile file = readHistoryFile("A.csv", text, DateOrder::Undecided);
    EXPECT_TRUE(file.noPriceColumns);
    EXPECT_TRUE(file.rows.empty());
    ASSERT_EQ(file.problems.count(), 1u);
    EXPECT_EQ(file.problems.first().front().line, 1);
  }
}

TEST(HistoryFile, RefusesEachRowThatDoesNotReadAtItsLineAndKeepsTheOthers) {
  const HistoryFile file = readHistoryFile("m.csv",
                                           "Date,Ticker,Close,Currency\n"
                                           "2026-12-14,VOD.L,640,GBX\n"
                                           "2026-12-14,VOD.L\n"
                                           "2026-12-14,\"BP.L,480,GBX\n"
                                           "2026-12-14,AAPL,190.5,USD\n"
                                           "14th Dec,BP.L,480,GBX\n"
                                           "2026-12-15,BP.L,-480,GBX\n"
                                           "2026-12-19,BP.L,480,GBX\n"
                                           "1999-12-31,BP.L,480,GBX\n"
                                           "2128-01-03,BP.L,480,GBX\n"
                                           "2026-02-30,BP.L,480,GBX\n"
                                           "2026-12-15,BP.L,n/a,GBX\n"
                                           "2026-12-15,BP.L,4.81,GBP\n"
                                           "2026-12-16,BP.L,482p,\n",
                                           DateOrder::Undecided);
  const char* const expected[] = {
      "3: give each row the header's 4 fields (separated by ,): this one has 2",
      "4: close the quoted field: a quote is not closed properly",
      "5: leave out the rows in other currencies: this one is in \"USD\", and only prices in pence (GBX, GBp) and "
      "pounds (GBP, \xC2\xA3) are stored",
      "6: the date \"14th Dec\" does not read; write dates as 2026-12-16, 16/12/2026, 12/16/2026, 16.12.2026, 16 Dec "
      "2026 or Dec 16, 2026",
      "7: correct the close: \"-480\" is negative",
      "8: leave out the rows of weekends: 2026-12-19 is a Saturday, when markets do not trade",
      "9: leave out the rows before 2000: 1999-12-31 lies before the first year the prices file holds",
      "10: leave out the rows after 2127: 2128-01-03 lies after the last year the prices file holds",
      "11: give a day that exists: \"2026-02-30\" names none",
  };
  std::string problems;
  for (const char* problem : expected) problems += (problems.empty() ? "" : "; ") + std::string(problem);
  EXPECT_EQ(problemsText(file), problems);
  EXPECT_EQ(rowsText(file), "2 VOD.L 2026-12-14 2560 GBX; 13 BP.L 2026-12-15 19 GBP; 14 BP.L 2026-12-16 1928p");
  // The currencies differ from row to row: the file as a whole declares none.
  EXPECT_EQ(file.declared, PriceMark::None);
}

}  // namespace
}  // namespace tarnwick::history
