/*
 * Checks the tarnwick-scan command in two stages. First, parseScanArguments turns an argument list
 * into ScanOptions against a fixed today, or reports Help or a one-line usage error. Then runScan
 * reads a prices file from the --dir folder and prints a list, graph data, prices, alerts or a
 * portfolio to the given streams. Most run tests write the market from scanMarket as tarnwick.dat
 * into a temporary folder and call scan(), which appends --dir, requires parsing to succeed and
 * returns the status with both streams. The Windows-1252 conversion behind the UTF-8 names in the
 * output is tested on its own, and the last test covers loading tarnwick.bak when tarnwick.dat
 * fails.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "core/portfolio/portfolio_file.h"
#include "tools/scan/scan_lists.h"
#include "tools/scan/scan_options.h"
#include "core/store/prices_file.h"
#include "core/text/windows1252.h"

namespace tarnwick::scan {
namespace {

// Parsing works out default dates from this fixed day: to defaults to it and from to the day
// before.
const CalendarDate Today{2022, 5, 16};

// Joins the arguments with single spaces, for SCOPED_TRACE labels.
std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& arg : args) text += (text.empty() ? "" : " ") + arg;
  return text;
}

TEST(ScanArguments, ReadsOptionsBeforeAndAfterTheList) {
  struct Case {
    std::vector<std::string> args;
    std::function<void(ScanOptions&)> expect;  // changes from the defaults
  };
  // Each lambda sets only the fields that differ from a default ScanOptions whose to is Today and
  // whose from is the day before.
  const std::vector<Case> cases = {
      {{"shares"}, [](ScanOptions&) {}},
      {{"--dir", "/data/market", "above", "--avg1=5", "--avg2", "3", "--exponential", "--no-crossing", "--within", "0",
        "--rising", "--falling", "--scope", "no-pennies", "--format", "csv"},
       [](ScanOptions& o) {
         o.folder = "/data/market";
         o.command = ScanCommand::Above;
         o.average1 = 5;
         o.average2 = 3;
         o.averageType = AverageType::Exponential;
         o.recentCrossing = false;
         // "--within 0" both turns priceWithin on and sets percentDiff to 0.
         o.priceWithin = true;
         o.percentDiff = 0;
         o.rising = o.falling = true;
         o.scope = Scope::NoPennies;
         o.format = OutputFormat::Csv;
       }},
      {{"--no-crossing", "below", "--crossing", "99"},  // the later option wins
       [](ScanOptions& o) {
         // recentCrossing stays at its default because --crossing 99 comes after --no-crossing; it
         // also sets crossingDays.
         o.command = ScanCommand::Below;
         o.crossingDays = 99;
       }},
      {{"risers", "--to", "2021-03-31", "--period", "month"},
       [](ScanOptions& o) {
         o.command = ScanCommand::Risers;
         o.to = {2021, 3, 31};
         // A month back from 2021-03-31 lands on 2021-02-28, the last day of February.
         o.from = {2021, 2, 28};
         o.period = MoversPeriod::Month;
       }},
      {{"--period=two-years", "fallers"},
       [](ScanOptions& o) {
         o.command = ScanCommand::Fallers;
         // Two years back from Today, 2022-05-16, gives 2020-05-16, while to stays Today.
         o.from = {2020, 5, 16};
         o.period = MoversPeriod::TwoYears;
       }},
      {{"risers", "--from", "2022-06-01"},  // taken as given, even after the to-date
       [](ScanOptions& o) {
         o.command = ScanCommand::Risers;
         o.from = {2022, 6, 1};
         // A given --from also sets fromGiven and switches the period to AsAbove.
         o.fromGiven = true;
         o.period = MoversPeriod::AsAbove;
       }},
      {{"alerts", "--rules", "mine.txt"},
       [](ScanOptions& o) {
         o.command = ScanCommand::Alerts;
         o.rulesFile = "mine.txt";
       }},
      {{"highs", "--highlow", "99", "--months", "1", "--scope=only-pennies"},
       [](ScanOptions& o) {
         o.command = ScanCommand::Highs;
         o.highLowPercent = 99;
         o.highLowMonths = 1;
         o.scope = Scope::OnlyPennies;
       }},
      {{"--recent", "500", "--", "recent"},
       [](ScanOptions& o) {
         // The "--" ends the options, so "recent" is read as the list and 500 as the value of
         // --recent.
         o.command = ScanCommand::Recent;
         o.recentDays = 500;
       }},
      {{"--graph-months=3", "history", "ZED", "--avg1", "5"},
       [](ScanOptions& o) {
         o.command = ScanCommand::History;
         o.operands = {"ZED"};
         o.graphMonths = 3;
         o.average1 = 5;
       }},
      {{"history", "--", "--odd name"},  // a name that looks like an option
       [](ScanOptions& o) {
         o.command = ScanCommand::History;
         // Everything after "--" is taken as an operand, spaces included.
         o.operands = {"--odd name"};
       }},
      {{"portfolio", "portfolio2.bak", "--avg1", "3", "--exponential", "--format", "text"},
       [](ScanOptions& o) {
         o.command = ScanCommand::Portfolio;
         // "--format text" changes nothing here, so text is the default format.
         o.operands = {"portfolio2.bak"};
         o.average1 = 3;
         o.averageType = AverageType::Exponential;
       }},
  };
  for (const auto& [args, expect] : cases) {
    SCOPED_TRACE(joined(args));
    const ParsedArguments parsed = parseScanArguments(args, Today);
    ASSERT_EQ(parsed.outcome, ParsedArguments::Outcome::Run) << parsed.error;
    ScanOptions expected;
    expected.to = Today;
    expected.from = {2022, 5, 15};
    expect(expected);
    // The options are compared whole with operator==, so any field the parser sets beyond the
    // lambda's fails the case.
    EXPECT_TRUE(parsed.options == expected);
  }
}

// Help is returned for -h alone and for --help at the end of a list of other options.
TEST(ScanArguments, HelpWinsWherever) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-h"}, {"risers", "--avg1", "0", "--help"}})
    EXPECT_EQ(parseScanArguments(args, Today).outcome, ParsedArguments::Outcome::Help) << joined(args);
}

TEST(ScanArguments, RejectsEveryBadValueWithAOneLineReason) {
  struct Case {
    std::vector<std::string> args;
    std::string reasonPart;
  };
  // Each case's error must contain the named option or word. --from and --period clash in either
  // order, and an empty "--dir=" is refused just like a missing value.
  const std::vector<Case> cases = {
      {{"risers", "--period", "0"}, "--period"},
      {{"risers", "--period", "fortnight"}, "--period"},
      {{"risers", "--period", "Day"}, "--period"},
      {{"above", "--avg1", "500"}, "--avg1"},
      {{"above", "--avg2", "0"}, "--avg2"},
      {{"above", "--crossing", "0"}, "--crossing"},
      {{"above", "--crossing", "100"}, "--crossing"},
      {{"above", "--within", "100"}, "--within"},
      {{"above", "--within", "-1"}, "--within"},
      {{"above", "--within", "5%"}, "--within"},
      {{"above", "--within", ""}, "--within"},
      {{"highs", "--highlow", "100"}, "--highlow"},
      {{"highs", "--months", "25"}, "--months"},
      {{"highs", "--months", "0"}, "--months"},
      {{"recent", "--recent", "0"}, "--recent"},
      {{"recent", "--recent", "501"}, "--recent"},
      {{"risers", "--to", "2021-02-29"}, "--to"},
      {{"risers", "--to", "yesterday"}, "--to"},
      {{"risers", "--to", "2021-3-01"}, "--to"},
      {{"risers", "--to", "1999-12-31"}, "--to"},
      {{"risers", "--from", "2128-01-01"}, "--from"},
      {{"risers", "--to", "2000-01-01"}, "before 2000"},  // the day before cannot be held
      {{"risers", "--from", "2022-01-03", "--period", "week"}, "--from and --period"},
      {{"--period", "week", "risers", "--from", "2022-01-03"}, "--from and --period"},
      {{"--scope", "some", "shares"}, "--scope"},
      {{"--format", "xml", "shares"}, "--format"},
      {{"--dir=", "shares"}, "--dir"},
      {{"shares", "--dir"}, "--dir needs a value"},
      {{"--exponential=yes", "above"}, "--exponential"},
      {{"--frobnicate", "shares"}, "unknown option --frobnicate"},
      {{"-x", "shares"}, "unknown option -x"},
      {{}, "no LIST"},
      {{"--scope", "all"}, "no LIST"},
      {{"sharez"}, "sharez"},
      {{"risers", "fallers"}, "fallers"},
      {{"history", "ZED", "--graph-months", "0"}, "--graph-months"},
      {{"history", "ZED", "--graph-months", "25"}, "--graph-months"},
      {{"history"}, "history needs NAME"},
      {{"history", "ZED", "FLAT"}, "FLAT"},
      {{"portfolio"}, "portfolio needs FILE"},
      {{"portfolio", "portfolio.dat", "portfolio2.dat"}, "portfolio2.dat"},
  };
  for (const auto& [args, reasonPart] : cases) {
    SCOPED_TRACE(joined(args));
    const ParsedArguments parsed = parseScanArguments(args, Today);
    ASSERT_EQ(parsed.outcome, ParsedArguments::Outcome::UsageError);
    EXPECT_NE(parsed.error.find(reasonPart), std::string::npos) << parsed.error;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
  }
}

TEST(ScanText, ConvertsWindows1252ToUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"ABC 12", "ABC 12"},
      {"\x80", "\xE2\x82\xAC"},  // euro sign
      {"\x9F", "\xC5\xB8"},      // Y with diaeresis
      {"\x81", "\xC2\x81"},      // undefined: its own code point
      {"\xA0\xBD\xC9\xFF", "\xC2\xA0\xC2\xBD\xC3\x89\xC3\xBF"},
  };
  // ASCII passes unchanged, and each other byte becomes two or three UTF-8 bytes, as the cases
  // show.
  for (const auto& [text, utf8] : cases) EXPECT_EQ(windows1252ToUtf8(text), utf8) << text;
}

// A small market over 500 consecutive calendar days from 2021-01-01 to 2022-05-15:
// every price 100p until the latest day, on which "A,B" rises 10%, ZED 5% and Q"T falls
// 10%; CAF\xC9 is a penny share at 20p, NEW is first priced on the latest day, and the
// two delisted shares lost their prices ten days ago.
PriceStore scanMarket() {
  using namespace std::chrono;
  PriceStore store;
  // Days are filled one calendar day apart from 2021-01-01: the 365 days of 2021 plus 134 more
  // reach 2022-05-15 at index 499.
  const sys_days first = year(2021) / January / 1;
  for (int day = 0; day < DayCount; ++day) {
    const year_month_day date(first + days(day));
    store.DayDates[day] = makeMarketDate({int(date.year()), int(unsigned(date.month())), int(unsigned(date.day()))});
  }
  struct Share {
    std::string name;
    SharePrice usual;
    SharePrice latest;
  };
  // usual is the price on every earlier day and latest the price on the latest day. A price of 0
  // means none, so NEW has no price before the latest day.
  const Share shares[] = {{"ZULU", 100, 0},  {"alpha", 100, 0},  {"A,B", 100, 110},   {"Q\"T", 100, 90},
                          {"ZED", 100, 105}, {"FLAT", 100, 100}, {"CAF\xC9", 20, 20}, {"NEW", 0, 200}};
  for (const Share& share : shares) {
    const int slot = store.addShare(share.name);
    auto row = store.row(slot);
    // A share with no latest price also loses its price on the nine days before the latest. With
    // DayCount at 500, its last price is at index 489, 2022-05-05, the date the prices test shows
    // for alpha and ZULU.
    for (int day = 0; day < DayCount - 1; ++day) row[day] = day < DayCount - 10 || share.latest != 0 ? share.usual : 0;
    row[DayCount - 1] = share.latest;
  }
  // The run tests expect alpha and ZULU, the two shares without a latest price, in the delisted
  // list.
  store.DelistedCount = 2;
  return store;
}

struct RunResult {
  int status = -1;
  std::string out, err;
};

RunResult scan(const std::filesystem::path& folder, std::vector<std::string> args) {
  // --dir goes after the test's own arguments. Parsing must succeed, and the run's status and both
  // streams are returned for checking.
  args.insert(args.end(), {"--dir", folder.string()});
  const ParsedArguments parsed = parseScanArguments(args, Today);
  EXPECT_EQ(parsed.outcome, ParsedArguments::Outcome::Run) << parsed.error;
  std::ostringstream out, err;
  RunResult result;
  result.status = runScan(parsed.options, out, err);
  result.out = out.str();
  result.err = err.str();
  return result;
}

TEST(ScanRun, PrintsEachListAsTheWindowShowsItOrAsCsv) {
  TempFolder folder;
  writeBytes(folder.path() / "tarnwick.dat", encodePricesFile(scanMarket()));
  const std::string cafe = "CAF\xC3\x89";
  // Text rows pad each name to nine characters. CSV quotes a name holding a comma or quote and
  // doubles the quote. Names sort without regard to case, and shares includes the delisted pair.
  // Risers to 2022-05-14 is empty because every price that day and the day before is 100p.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"shares"}, "A,B      \nalpha    \n" + cafe + "     \nFLAT     \nNEW      \nQ\"T      \nZED      \nZULU     \n"},
      {{"shares", "--scope", "only-pennies", "--format", "csv"}, "name\n" + cafe + "\n"},
      {{"shares", "--scope", "no-pennies", "--format", "csv"},
       "name\n\"A,B\"\nalpha\nFLAT\nNEW\n\"Q\"\"T\"\nZED\nZULU\n"},
      {{"delisted"}, "alpha    \nZULU     \n"},
      {{"delisted", "--format", "csv"}, "name\nalpha\nZULU\n"},
      {{"risers", "--to", "2022-05-15"}, "A,B       10%\nZED       5%\n"},
      {{"risers", "--to", "2022-05-15", "--format", "csv"}, "name,change\n\"A,B\",10\nZED,5\n"},
      {{"fallers", "--to", "2022-05-15", "--format", "csv"}, "name,change\n\"Q\"\"T\",-10\n"},
      {{"fallers", "--to", "2022-05-15"}, "Q\"T       10%\n"},
      {{"risers", "--to", "2022-05-14"}, ""},
      {{"above", "--avg1", "3", "--avg2", "2"}, "A,B      \nZED      \n"},
      {{"below", "--avg1", "2", "--avg2", "3"}, ""},
      {{"below", "--no-crossing", "--format", "csv"}, "name\n" + cafe + "\nFLAT\n\"Q\"\"T\"\n"},
      {{"highs"}, "A,B      \nZED      \n"},
      {{"lows", "--format", "csv"}, "name\n" + cafe + "\nFLAT\nNEW\n\"Q\"\"T\"\n"},
      {{"recent"}, "NEW      \n"},
      {{"recent", "--scope", "only-pennies"}, ""},
  };
  for (const auto& [args, expected] : cases) {
    SCOPED_TRACE(joined(args));
    const RunResult result = scan(folder.path(), args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, "");
  }
}

// One entry per line without its newline; a trailing newline adds no empty entry.
std::vector<std::string> outputLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ScanRun, PrintsTheGraphDataOfOneShareAsCsv) {
  TempFolder folder;
  writeBytes(folder.path() / "tarnwick.dat", encodePricesFile(scanMarket()));
  struct Case {
    std::vector<std::string> args;
    std::size_t rows;
    std::vector<std::string> firstRows;
    std::string lastRow;
  };
  // One month gives the 20 day rows from 2022-04-26 to 2022-05-15.
  const std::vector<std::string> oneMonth = {"--graph-months", "1"};
  // An average period of 1 leaves its column empty, so these cases print only dates and prices.
  const std::vector<std::string> noAverage = {"--graph-months", "1", "--avg1", "1", "--avg2", "1"};
  auto with = [](std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // The name lookup ignores case and trailing spaces ("zed  "), and the lowercase UTF-8 spelling
  // finds the penny share stored in Windows-1252.
  const Case cases[] = {
      // One average (period 2) in slot 1; 1 month is the day columns from 2022-04-26.
      {with({"history", "ZED", "--avg1", "1", "--avg2", "2"}, oneMonth),
       20,
       {"2022-04-26,100,100,"},
       "2022-05-15,105,102.5,"},
      {with({"history", "zed  "}, noAverage), 20, {"2022-04-26,100,,"}, "2022-05-15,105,,"},
      {with({"history", "caf\xC3\xA9"}, noAverage), 20, {"2022-04-26,20,,"}, "2022-05-15,20,,"},
      // (4 x 100 + 100 + 100 + 20) / 6 listed shares, then (110 + 90 + 105 + 100 + 20 + 200) / 6.
      {with({"history", "allshareavg"}, noAverage), 20, {"2022-04-26,103.333336,,"}, "2022-05-15,104.166664,,"},
      // 24 months, simple 28 and 87: each line starts when its window is full.
      {{"history", "A,B"}, 500, {"2021-01-01,100,,"}, "2022-05-15,110,100.35714,100.114944"},
      {{"history", "FLAT", "--exponential", "--avg1", "5", "--avg2", "3"},
       500,
       {"2021-01-01,100,,", "2021-01-02,100,,", "2021-01-03,100,100,", "2021-01-04,100,100,", "2021-01-05,100,100,100"},
       "2022-05-15,100,100,100"},
      // First priced on the latest day: one row, too little history for an average.
      {{"history", "NEW"}, 1, {"2022-05-15,200,,"}, "2022-05-15,200,,"},
  };
  for (const auto& [args, rows, firstRows, lastRow] : cases) {
    SCOPED_TRACE(joined(args));
    const RunResult result = scan(folder.path(), args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> lines = outputLines(result.out);
    ASSERT_EQ(lines.size(), rows + 1);
    // In the exponential FLAT case the shorter period, 3, fills the first average column from the
    // third row, and 5 fills the second from the fifth row.
    EXPECT_EQ(lines.front(), "date,price,average1,average2");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 1 + long(firstRows.size())), firstRows);
    // For A,B the last averages are (27 × 100 + 110) / 28 = 100.35714 and (86 × 100 + 110) / 87 =
    // 100.114944.
    EXPECT_EQ(lines.back(), lastRow);
  }

  // An unknown name exits 1 with nothing on out.
  const RunResult unknown = scan(folder.path(), {"history", "NOSUCH"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.out, "");
  EXPECT_NE(unknown.err.find("no share named \"NOSUCH\""), std::string::npos) << unknown.err;
}

// The market of the lists with quarters in two latest prices and one share never priced:
// FLAT rises a quarter penny, CAF\xC9 falls one, EMPTY has no price at all.
TEST(ScanRun, PricesShowsEachSharesLatestPriceItsDateAndChange) {
  PriceStore store = scanMarket();
  // Bits from 14 up carry quarters of a penny on top of the pence, so 100 | Quarter reads as 100
  // and a quarter.
  constexpr SharePrice Quarter = 1 << 14, ThreeQuarters = 3 << 14;
  store.row(*findShare(store, padName("FLAT")))[DayCount - 1] = SharePrice(100 | Quarter);
  store.row(*findShare(store, padName("CAF\xC9")))[DayCount - 1] = SharePrice(19 | ThreeQuarters);
  // EMPTY is added with no price set on any day.
  store.addShare("EMPTY");
  TempFolder folder;
  writeBytes(folder.path() / "tarnwick.dat", encodePricesFile(store));

  const std::string cafe = "CAF\xC3\x89", quarter = "\xC2\xBC", threeQuarters = "\xC2\xBE";
  // Change is against the day before. The penny share's 19 and three quarters from 20 is a quarter
  // down, -1.25%, and FLAT's quarter up on 100 is +0.25%. alpha and ZULU show 2022-05-05, their
  // last priced day, with no change. NEW has no earlier price, so its change is n/a in text and
  // empty in CSV.
  const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
      {{"prices"},
       {"Name       Date         Price   Change      Change%  Status",
        "A,B        2022-05-15     110      +10      +10.00%  listed",
        "alpha      2022-05-05     100        0        0.00%  delisted",
        cafe + "       2022-05-15     19" + threeQuarters + "       -" + quarter + "       -1.25%  listed",
        "EMPTY      n/a            n/a      n/a          n/a  listed",
        "FLAT       2022-05-15    100" + quarter + "       +" + quarter + "       +0.25%  listed",
        "NEW        2022-05-15     200      n/a          n/a  listed",
        "Q\"T        2022-05-15      90      -10      -10.00%  listed",
        "ZED        2022-05-15     105       +5       +5.00%  listed",
        "ZULU       2022-05-05     100        0        0.00%  delisted"}},
      {{"prices", "--format", "csv"},
       {"name,date,price,change,change%,status",
        "\"A,B\",2022-05-15,110,+10,+10.00,listed",
        "alpha,2022-05-05,100,0,0.00,delisted",
        cafe + ",2022-05-15,19" + threeQuarters + ",-" + quarter + ",-1.25,listed",
        "EMPTY,,,,,listed",
        "FLAT,2022-05-15,100" + quarter + ",+" + quarter + ",+0.25,listed",
        "NEW,2022-05-15,200,,,listed",
        "\"Q\"\"T\",2022-05-15,90,-10,-10.00,listed",
        "ZED,2022-05-15,105,+5,+5.00,listed",
        "ZULU,2022-05-05,100,0,0.00,delisted"}},
      // Without the penny shares: CAF\xC9, and EMPTY, never priced above 50p.
      {{"prices", "--scope", "no-pennies", "--format", "csv"},
       {"name,date,price,change,change%,status",
        "\"A,B\",2022-05-15,110,+10,+10.00,listed",
        "alpha,2022-05-05,100,0,0.00,delisted",
        "FLAT,2022-05-15,100" + quarter + ",+" + quarter + ",+0.25,listed",
        "NEW,2022-05-15,200,,,listed",
        "\"Q\"\"T\",2022-05-15,90,-10,-10.00,listed",
        "ZED,2022-05-15,105,+5,+5.00,listed",
        "ZULU,2022-05-05,100,0,0.00,delisted"}},
  };
  for (const auto& [args, lines] : cases) {
    SCOPED_TRACE(joined(args));
    const RunResult result = scan(folder.path(), args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(outputLines(result.out), lines);
  }
}

// Builds a portfolio row from text cells: the padded name, price paid, purchase date and number of
// shares, with the other cells as a default PortfolioRow holds them.
PortfolioRow holding(std::string name, std::string price, std::string date, std::string shares) {
  PortfolioRow row;
  row[NameColumn] = padName(name);
  row[PricePaidColumn] = std::move(price);
  row[PurchaseDateColumn] = std::move(date);
  row[SharesColumn] = std::move(shares);
  return row;
}

// alerts: the rules of the folder (or --rules) fired on the latest day, or from --from on,
// as the log's CSV; a line that does not read is named and the rest still fire.
TEST(ScanRun, PrintsTheAlertsTheRulesFire) {
  TempFolder folder;
  writeBytes(folder.path() / "tarnwick.dat", encodePricesFile(scanMarket()));
  const PortfolioEncoding file = encodePortfolioFile({}, {holding("Q\"T", "100", "7/3/2004", "10")});
  ASSERT_TRUE(file.ok());
  writeBytes(folder.path() / "portfolio.dat", file.bytes);
  // market above 104 catches A,B at 110, ZED at 105 and NEW at 200. ZED's day-move is 100p to
  // 105p. Q"T, held at 100p paid, now stands at 90p, 10% below.
  const std::string rules = "market above 104\nZED day-move 5%\nholdings falls 10%\nZED sideways\n";
  writeBytes(folder.path() / "alerts.txt", std::vector<std::uint8_t>(rules.begin(), rules.end()));

  const std::string expected =
      "date,share,rule,close,detail\n"
      "2022-05-15,\"A,B\",market above 104,110,above 104p\n"
      "2022-05-15,ZED,market above 104,105,above 104p\n"
      "2022-05-15,NEW,market above 104,200,above 104p\n"  // first priced that day
      "2022-05-15,ZED,ZED day-move 5%,105,up 5.0% from 100p\n"
      "2022-05-15,\"Q\"\"T\",holdings falls 10%,90,\"Portfolio 1: paid 100p, 10.0% below\"\n";
  // From 2022-01-01 the output is the same, because every price is flat until the latest day;
  // within a rule, the shares come in the store's order.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"alerts"}, {"alerts", "--from", "2022-01-01"}}) {
    const RunResult run = scan(folder.path(), args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected) << args.size();
    EXPECT_EQ(run.err, "tarnwick-scan: alerts.txt line 4: \"sideways\" is no condition: use above P, below P, "
                       "crosses-above short|long, crosses-below short|long, averages-cross-up, averages-cross-down, "
                       "falls N%, day-move N%, new-high M, new-low M or delisted\n");
  }
  // A rules file that does not exist exits 1 with nothing on out.
  const RunResult missing = scan(folder.path(), {"alerts", "--rules", (folder.path() / "none.txt").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
}

TEST(ScanRun, PrintsAPortfolioAsTheTableComputesIt) {
  TempFolder folder;
  writeBytes(folder.path() / "tarnwick.dat", encodePricesFile(scanMarket()));
  // GONE has no share in the store and gets no row, and the penny share's row has no price paid.
  const std::vector<PortfolioRow> holdings = {
      holding("ZED", "100", "7/3/2004", "10"),   holding("A,B", "99\xBD", "31/12/2004", "3"),
      holding("GONE", "100", "-", "5"),          holding("CAF\xC9", "-", "-", "1000"),
      holding("NEW", "150", "1/1/1950", "1"),
  };
  PortfolioColumnMap moved;
  moved.moveColumn(4, 8);  // the order of the columns in the window does not matter here
  const PortfolioEncoding file = encodePortfolioFile(moved, holdings);
  ASSERT_TRUE(file.ok());
  writeBytes(folder.path() / "portfolio.dat", file.bytes);
  // The same portfolio bytes, named by a full path outside the data folder.
  TempFolder elsewhere;
  writeBytes(elsewhere.path() / "held.bak", file.bytes);

  const std::string header =
      "Name of Share,Day Ch%,Total Chg%,Av Pos,Price Now,Price Paid,Date of Purchase,No. Shares,"
      "Purchase Value (\xC2\xA3),Current Value (\xC2\xA3)";
  // In whole pounds, purchases are 10 + 3 + 0 + 2 = 15 and current values 10 + 3 + 200 + 2 = 215,
  // so the change is (215 − 15) / 15 = +1333%.
  const std::string total = "Total,,+1333,,,,,,15,215";  // 21500 / 15 = 1433.3 per cent
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> holdings;
  };
  // A,B's total change is 110 / 99.5, +11%, and NEW's is 200 / 150, +33%. A,B's 3 × 110p is 3.3
  // pounds and 3 × 99.5p is 2.985, both shown as 3. NEW's 150p paid shows as 2 pounds. With both
  // averages set to 9, every Av Pos reads n/a.
  const Case cases[] = {
      {{"portfolio", "portfolio.dat"},
       {"ZED,+5,+5,+,105,100,7/3/2004,10,10,10",  // 10.5 pounds go to even
        "\"A,B\",+10,+11,+,110,99\xC2\xBD,31/12/2004,3,3,3",
        "CAF\xC3\x89,0,,-,20,-,-,1000,0,200",  // no price paid: no total change
        "NEW,,+33,+,200,150,1/1/1950,1,2,2"}},     // no price the day before: no day change
      {{"portfolio", (elsewhere.path() / "held.bak").string(), "--avg1", "9", "--avg2", "9"},
       {"ZED,+5,+5,n/a,105,100,7/3/2004,10,10,10", "\"A,B\",+10,+11,n/a,110,99\xC2\xBD,31/12/2004,3,3,3",
        "CAF\xC3\x89,0,,n/a,20,-,-,1000,0,200", "NEW,,+33,n/a,200,150,1/1/1950,1,2,2"}},
      {{"--exponential", "portfolio", "portfolio.dat", "--format", "text"},
       {"ZED,+5,+5,+,105,100,7/3/2004,10,10,10", "\"A,B\",+10,+11,+,110,99\xC2\xBD,31/12/2004,3,3,3",
        "CAF\xC3\x89,0,,-,20,-,-,1000,0,200",
        "NEW,,+33,-,200,150,1/1/1950,1,2,2"}},  // too little history for an exponential average
  };
  for (const auto& [args, rows] : cases) {
    SCOPED_TRACE(joined(args));
    const RunResult result = scan(folder.path(), args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    std::vector<std::string> expected = {header};
    expected.insert(expected.end(), rows.begin(), rows.end());
    expected.push_back(total);
    EXPECT_EQ(outputLines(result.out), expected);
  }

  // An empty portfolio is a header and a total.
  writeBytes(folder.path() / "portfolio2.dat", encodePortfolioFile(PortfolioColumnMap(), {}).bytes);
  EXPECT_EQ(scan(folder.path(), {"portfolio", "portfolio2.dat"}).out, header + "\nTotal,,0,,,,,,0,0\n");

  // cut.dat is the portfolio one byte short, and portfolio.bak was never written; each failure
  // exits 1, names the file and gives its reason.
  writeBytes(folder.path() / "cut.dat", std::vector<std::uint8_t>(file.bytes.begin(), file.bytes.end() - 1));
  const std::pair<const char*, const char*> failures[] = {{"portfolio.bak", "cannot be found"},
                                                          {"cut.dat", "is damaged"}};
  for (const auto& [name, reason] : failures) {
    const RunResult result = scan(folder.path(), {"portfolio", name});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(name), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(reason), std::string::npos) << result.err;
  }
}

TEST(ScanRun, FallsBackToTheBackupAndNamesTheFolderWhenNeitherLoads) {
  const auto good = encodePricesFile(scanMarket());
  // The prices file with its last byte removed.
  const std::vector<std::uint8_t> damaged(good.begin(), good.end() - 1);
  struct Case {
    std::optional<std::vector<std::uint8_t>> dat, bak;
    std::string reason;  // after "tarnwick-scan: ", DIR standing for the folder; empty: loaded
  };
  // tarnwick.dat is tried first and tarnwick.bak when it is missing or damaged; a run that loads
  // prints the delisted list, alpha and ZULU.
  const Case cases[] = {
      {std::nullopt, good, ""},
      {damaged, good, ""},
      {damaged, std::nullopt, "tarnwick.dat in DIR is damaged or cannot be read, and there is no tarnwick.bak"},
      {std::nullopt, damaged, "tarnwick.bak in DIR is damaged or cannot be read, and there is no tarnwick.dat"},
      {damaged, damaged, "tarnwick.dat and tarnwick.bak in DIR are damaged or cannot be read"},
      {std::nullopt, std::nullopt, "no tarnwick.dat or tarnwick.bak in DIR"},
  };
  for (const auto& [dat, bak, reason] : cases) {
    SCOPED_TRACE(testing::Message() << "dat " << (dat ? dat->size() : 0) << ", bak " << (bak ? bak->size() : 0));
    TempFolder folder;
    if (dat) writeBytes(folder.path() / "tarnwick.dat", *dat);
    if (bak) writeBytes(folder.path() / "tarnwick.bak", *bak);
    const RunResult result = scan(folder.path(), {"delisted"});
    EXPECT_EQ(result.status, reason.empty() ? 0 : 1);
    EXPECT_EQ(result.out, reason.empty() ? "alpha    \nZULU     \n" : "");
    std::string expected = reason.empty() ? "" : "tarnwick-scan: " + reason + "\n";
    // The expected message names the test's folder where the reason says DIR.
    if (const auto at = expected.find("DIR"); at != std::string::npos) expected.replace(at, 3, folder.path().string());
    EXPECT_EQ(result.err, expected);
  }

  // The folder is named as a path from the root, without a "." the user typed.
  TempFolder empty;
  EXPECT_EQ(scan(empty.path() / ".", {"shares"}).err,
            "tarnwick-scan: no tarnwick.dat or tarnwick.bak in " + empty.path().string() + "\n");
}

}  // namespace
}  // namespace tarnwick::scan
