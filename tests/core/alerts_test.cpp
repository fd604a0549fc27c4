#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/alerts/alert_evaluation.h"
#include "core/alerts/alert_log.h"
#include "core/alerts/alert_rules.h"
#include "core/alerts/rules_file.h"
#include "core/store/generation_file.h"
#include "core/store/price_text.h"
#include "support/temp_folder.h"
#include "support/write_protected_folder.h"

namespace tarnwick::alerts {
namespace {

TEST(AlertRules, ReadsEachFormAndRefusesWithTheLineAndWhatWasExpected) {
  const RuleBook book = readAlertRules(
      "# the evening's rules\n"
      "VOD below 60\n"
      "holdings crosses-below long   # sell signals\n"
      "market averages-cross-up\n"
      "portfolio2 falls 15%\n"
      "AZN above \xC2\xA3" "1.20\n"
      "market new-high 12\n"
      "\n"
      "BP day-move 5%\n"
      "market delisted\n"
      "VOD below 60.3\n"
      "VOD sideways 5\n"
      "holdings falls 15\n"
      "market new-high 25\n"
      "TOOLONGNAME above 5\n"
      "holdings\n"
      "BP crosses-above middle\n");
  ASSERT_EQ(book.rules.size(), 8u);
  const AlertRule& vod = book.rules[0];
  EXPECT_EQ(vod.subject, Subject::Share);
  EXPECT_EQ(vod.share, padName("VOD"));
  EXPECT_EQ(vod.condition, Condition::Below);
  EXPECT_EQ(vod.quarters, 240u);
  EXPECT_EQ(vod.lineNumber, 2);
  EXPECT_EQ(book.rules[1].text, "holdings crosses-below long");
  EXPECT_EQ(book.rules[1].line, AverageLine::Long);
  EXPECT_EQ(book.rules[3].subject, Subject::Portfolio2);
  EXPECT_EQ(book.rules[3].percent, 15);
  EXPECT_EQ(book.rules[4].quarters, 480u);
  EXPECT_EQ(book.rules[5].months, 12);
  EXPECT_EQ(book.rules[7].condition, Condition::Delisted);

  std::vector<int> lines;
  for (const RuleProblem& problem : book.problems) lines.push_back(problem.lineNumber);
  EXPECT_EQ(lines, (std::vector<int>{11, 12, 13, 14, 15, 16, 17}));
  EXPECT_EQ(ruleProblemText(book.problems[0]),
            "line 11: \"60.3\" is not a price: pence to the quarter penny, such as 60 or 60.25, or pounds, such as "
            "\xC2\xA3" "1.20");
  EXPECT_EQ(book.problems[2].message, "\"falls\" wants a whole percentage from 1% to 1000%, such as 15%");
  EXPECT_EQ(book.problems[3].message, "\"new-high\" wants a number of months from 1 to 24, such as 12");
}

// Three shares over the last ten market days: RISER climbs through 100p and its averages,
// DIPPER falls 20% in a day and comes back, GONE leaves the market on the eighth day.
struct SmallMarket {
  PriceStore store;
  AlertMarket market;
  static constexpr int Days = 10;
  static constexpr int First = DayCount - Days;
  SmallMarket() {
    for (const char* name : {"GONE", "RISER", "DIPPER"}) store.addShare(name);
    store.DelistedCount = 1;
    const int riser[Days] = {90, 88, 86, 90, 95, 101, 104, 99, 103, 110};
    const int dipper[Days] = {100, 100, 100, 100, 80, 100, 100, 100, 80, 79};
    const int gone[Days] = {50, 50, 50, 50, 50, 50, 50, 0, 0, 0};
    for (int d = 0; d < Days; ++d) {
      store.DayDates[std::size_t(First + d)] = makeMarketDate({2026, 12, 1 + d});
      store.row(0)[std::size_t(First + d)] = SharePrice(gone[d]);
      store.row(1)[std::size_t(First + d)] = SharePrice(riser[d]);
      store.row(2)[std::size_t(First + d)] = SharePrice(dipper[d]);
    }
    market.store = &store;
    market.periods = {2, 4};
    market.holdings = {{padName("DIPPER"), 100, 1}, {padName("RISER"), 100, 2}};
  }
  // The days (1 = the first) on which the rule fired for the share.
  std::vector<int> firedDays(const char* rule, const char* share) const {
    std::vector<int> days;
    for (const FiredAlert& alert : evaluateAlerts(readAlertRules(rule).rules, market, First))
      if (alert.share == padName(share))
        for (int d = 0; d < Days; ++d)
          if (store.DayDates[std::size_t(First + d)] == alert.date) days.push_back(d + 1);
    return days;
  }
};

TEST(AlertEvaluation, EachConditionFiresOnceWhenItBecomesTrueAndIsArmedAgain) {
  const SmallMarket m;
  struct Case {
    const char* rule;
    const char* share;
    std::vector<int> days;
  };
  const Case cases[] = {
      {"RISER above 100", "RISER", {6, 9}},                  // re-armed by the dip to 99p on day 8
      {"market below 90", "RISER", {2}},                     // 88p, 86p: once
      {"DIPPER day-move 20%", "DIPPER", {5, 9}},  // down 20% (the day after, up 25%, is no new news)
      {"market new-high 1", "RISER", {5, 10}},    // 95p beats 90p on day 5; 110p the 104p of day 7
      {"portfolio1 falls 20%", "DIPPER", {5, 9}},            // paid 100p
      {"portfolio2 falls 20%", "DIPPER", {}},                // not held there
      {"market delisted", "GONE", {8}},
      {"market delisted", "RISER", {}},
      {"RISER crosses-above short", "RISER", {4, 9}},
      {"RISER averages-cross-up", "RISER", {5, 10}},  // 2-day over 4-day: 92.5 > 89.75, 106.5 > 104
  };
  for (const Case& c : cases) EXPECT_EQ(m.firedDays(c.rule, c.share), c.days) << c.rule;
}

TEST(AlertEvaluation, TheLogKeepsAnAlertFromFiringTwice) {
  const SmallMarket m;
  const std::vector<FiredAlert> fired =
      evaluateAlerts(readAlertRules("RISER above 100\nportfolio1 falls 20%\n").rules, m.market, SmallMarket::First);
  ASSERT_EQ(fired.size(), 4u);
  EXPECT_EQ(alertLogLine(fired[0]), "2026-12-05,DIPPER,portfolio1 falls 20%,80,\"Portfolio 1: paid 100p, 20.0% below\"\n");
  // The log is UTF-8 throughout, a close in quarter pence too.
  EXPECT_EQ(alertLogLine({fired[0].date, padName("EDEE"), "market below 1", makePrice(0, 2), "\xBD"}),
            "2026-12-05,EDEE,market below 1,\xC2\xBD,\xC2\xBD\n");
  const std::string log = std::string(AlertLogHeader) + alertLogLine(fired[0]) + alertLogLine(fired[1]);
  EXPECT_EQ(alertsNotLogged(fired, log), (std::vector<FiredAlert>{fired[2], fired[3]}));
  EXPECT_EQ(alertsNotLogged({fired[0], fired[0]}, ""), std::vector<FiredAlert>{fired[0]});
}

// The log as the window lists it: newest first, every field as written, and the lines
// another program or a hand left broken passed over with their numbers.
TEST(AlertLog, ReadsNewestFirstAndLeavesOutLinesThatDoNotRead) {
  const AlertLog log = readAlertLog(
      "date,share,rule,close,detail\n"
      "2026-12-01,VOD,VOD below 60,58\xC2\xBD,below 60p\n"                             // 2: ½ in UTF-8
      "2026-12-02,CAF\xC3\x89,market new-high 12,120,the highest close of the last 12 months\r\n"  // 3
      "2026-12-01,BP,market day-move 5%,410\xBE,\"up 5.5%, from 389p\"\n"  // 4: ¾ as an old log wrote it
      "\n"
      "2026-12-02,GONE,market delisted,-,no price since 50p on 1/12/26\n"  // 6
      "2026-13-01,VOD,VOD below 60,58,below 60p\n"                       // 7: no such day
      "2026-12-03,VOD,VOD below 60,58\n"                                 // 8: four fields
      "2026-12-03,VOD,,58,below 60p\n"                                   // 9: no rule
      "2026-12-03,TOOLONGNAME,market new-low 1,58,x\n"                   // 10
      "2026-12-03,VOD,VOD below 60,58p,below 60p\n"                      // 11: no close as written
      "2026-12-03,\xC4\x80UR,market new-low 1,58,x\n");  // 12: a name Windows-1252 cannot hold
  std::vector<std::string> order;
  for (const LoggedAlert& alert : log.alerts) order.push_back(std::to_string(alert.lineNumber));
  EXPECT_EQ(order, (std::vector<std::string>{"6", "3", "4", "2"}));
  EXPECT_EQ(log.unreadLines, (std::vector<int>{7, 8, 9, 10, 11, 12}));
  const LoggedAlert& cafe = log.alerts[1];
  EXPECT_EQ(cafe.share, "CAF\xC9");
  EXPECT_EQ(cafe.date, makeMarketDate({2026, 12, 2}));
  EXPECT_EQ(cafe.detail, "the highest close of the last 12 months");
  EXPECT_EQ(priceText(log.alerts[2].close), "410\xBE");
  EXPECT_EQ(log.alerts[2].detail, "up 5.5%, from 389p");
  EXPECT_EQ(priceText(log.alerts[3].close), "58\xBD");
  EXPECT_EQ(log.alerts[0].close, 0);
}

TEST(AlertLog, WhatTheLogWritesReadsBack) {
  const FiredAlert fired{makeMarketDate({2026, 12, 4}), padName("CAF\xC9"), "holdings falls 15%", parsePrice("60\xBE"),
                         "Portfolio 2: paid 72p, 15.6% below"};
  const std::string line = alertLogLine(fired);
  EXPECT_EQ(line, "2026-12-04,CAF\xC3\x89,holdings falls 15%,60\xC2\xBE,\"Portfolio 2: paid 72p, 15.6% below\"\n");
  const AlertLog log = readAlertLog(AlertLogHeader + line);
  ASSERT_EQ(log.alerts.size(), 1u);
  EXPECT_EQ(log.alerts[0], (LoggedAlert{fired.date, "CAF\xC9", fired.rule, fired.close, fired.detail, 2}));
}

// An edited alerts.txt goes back in the layout it came in: its line ends and its mark.
TEST(RulesFile, KeepsTheFilesLayoutAndSaysWhyItCouldNotWrite) {
  const TempFolder folder;
  EXPECT_FALSE(readRulesFile(folder.path()).found);

  struct Case {
    const char* name;
    std::string bytes, text, edited, written;
  };
  const Case cases[] = {
      {"plain", "# mine\nVOD below 60\n", "# mine\nVOD below 60\n", "# mine\nVOD below 59", "# mine\nVOD below 59\n"},
      {"crlf with a mark", "\xEF\xBB\xBF# mine\r\nVOD below 60\r\n", "# mine\nVOD below 60\n",
       "# mine\nVOD below 60\nBP above 400\n", "\xEF\xBB\xBF# mine\r\nVOD below 60\r\nBP above 400\r\n"},
      {"emptied", "VOD below 60\n", "VOD below 60\n", "", ""},
  };
  for (const Case& c : cases) {
    writeBytes(folder.path() / AlertRulesFileName, std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()));
    const RulesFile read = readRulesFile(folder.path());
    EXPECT_TRUE(read.found && read.error.empty()) << c.name;
    EXPECT_EQ(read.text, c.text) << c.name;
    EXPECT_EQ(writeRulesFile(folder.path(), c.edited, read), "") << c.name;
    std::string written;
    ASSERT_TRUE(readWholeFileInto(folder.path() / AlertRulesFileName, written));
    EXPECT_EQ(written, c.written) << c.name;
  }

  const WriteProtectedFolder locked(folder.path());
  if (!locked.whyNot().empty()) GTEST_SKIP() << locked.whyNot();
  const std::string why = writeRulesFile(folder.path(), "VOD below 10\n", readRulesFile(folder.path()));
  EXPECT_EQ(why, "cannot write " + (folder.path() / ".alerts.txt.new").string() + ": Permission denied");
  std::string kept;
  ASSERT_TRUE(readWholeFileInto(folder.path() / AlertRulesFileName, kept));
  EXPECT_EQ(kept, "");
}

// The window and tarnwick-update (or two of them) may append one evening's alerts to the
// same log at the same moment, each with the alerts it judged: every alert reaches the log
// once, and only one of them reports it as new. A log is made only for an alert.
TEST(AlertLog, TwoWritersAtOnceLogEachAlertOnce) {
  const SmallMarket m;
  const std::vector<FiredAlert> fired =
      evaluateAlerts(readAlertRules("RISER above 100\nportfolio1 falls 20%\n").rules, m.market, SmallMarket::First);
  ASSERT_EQ(fired.size(), 4u);
  const std::vector<FiredAlert> judged[3] = {
      {fired[0], fired[1], fired[2]}, {fired[1], fired[2], fired[3]}, {fired[0], fired[3]}};
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    TempFolder folder;
    const std::filesystem::path log = folder.path() / AlertLogFileName;
    LogAppend appended[3];
    {
      std::vector<std::jthread> writers;
      for (int writer = 0; writer < 3; ++writer)
        writers.emplace_back([&, writer] { appended[writer] = appendToAlertLog(log, judged[writer]); });
    }
    std::size_t added = 0;
    for (const LogAppend& writer : appended) {
      EXPECT_EQ(writer.error, "");
      added += writer.added.size();
    }
    EXPECT_EQ(added, fired.size());
    std::string text;
    ASSERT_TRUE(readWholeFileInto(log, text));
    ASSERT_TRUE(text.starts_with(AlertLogHeader));
    for (const FiredAlert& alert : fired) {
      const std::string line = alertLogLine(alert);
      EXPECT_EQ(text.find(line), text.rfind(line)) << line;
      EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + std::ptrdiff_t(fired.size()));
  }
  TempFolder quiet;
  EXPECT_TRUE(appendToAlertLog(quiet.path() / AlertLogFileName, {}).added.empty());
  EXPECT_TRUE(folderEntries(quiet.path()).empty());
}

}  // namespace
}  // namespace tarnwick::alerts
