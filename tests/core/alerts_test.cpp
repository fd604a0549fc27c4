#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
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

// 300 shares over every day column but the first four (a store of a shorter history) from
// a fixed seed: random walks, ten shares that left the market, late listings, days
// without a price, runs of one price, and ten shares dear enough that the sums of a long
// simple average pass 2^24 quarter pennies, where the float sums start to round.
PriceStore generatedMarket() {
  PriceStore store;
  CalendarDate date{2024, 1, 1};
  for (int day = 4; day < DayCount; ++day, date = nextCalendarDay(date))
    store.DayDates[std::size_t(day)] = makeMarketDate(date);
  std::mt19937 random(2026);  // the same sequence on every platform; only its raw draws are used
  for (int share = 0; share < 300; ++share) {
    char name[8];
    std::snprintf(name, sizeof name, "S%03d", share);
    const auto row = store.row(store.addShare(name));
    const bool dear = share >= 290, late = share >= 10 && share < 40;
    std::int64_t quarters = dear ? 56000 + random() % 8000 : 40 + random() % 4000;
    const int first = late ? 380 + share * 7 % 118 : 4;
    const int last = share < 10 ? 300 + share * 19 : DayCount - 1;
    for (int day = first; day <= last; ++day) {
      const std::int64_t step = std::int64_t(random() % 81) - 40;  // per mille
      if (!(share % 23 == 7 && day > 420))
        quarters = std::clamp<std::int64_t>(quarters + quarters * step / 1000, 1, 65535);
      const bool gap = share % 17 == 5 && day / 9 % 7 == 0;
      row[std::size_t(day)] = gap ? SharePrice(0) : priceOfQuarters(std::uint64_t(quarters));
    }
  }
  store.DelistedCount = 10;
  return store;
}

// A digest of the alerts: every field, in order (not the log's line, whose layout may
// change without the alerts changing).
std::uint64_t logDigest(const std::vector<FiredAlert>& alerts) {
  std::uint64_t hash = 14695981039346656037u;  // 64-bit FNV-1a
  const auto add = [&hash](const std::string& field) {
    for (const char c : field) hash = (hash ^ std::uint8_t(c)) * 1099511628211u;
    hash = (hash ^ 0u) * 1099511628211u;
  };
  for (const FiredAlert& alert : alerts) {
    for (const std::string& field : {std::to_string(alert.date), alert.share, alert.rule, std::to_string(alert.close),
                                     alert.detail})
      add(field);
  }
  return hash;
}

// Every condition on the market, on holdings and on single shares, judged over the
// generated market from the latest day only up to nearly every day, with simple and
// exponential averages. The counts and digests were fixed by a judge that took one rule
// and one share at a time; judging share blocks rule by rule has to fire the same alerts
// in the same order, with the same closes and details.
TEST(AlertEvaluation, AGeneratedMarketFiresTheAlertsFixedForIt) {
  const PriceStore store = generatedMarket();
  const std::vector<AlertRule> rules = readAlertRules(
      "market above 150\n"
      "market below 20\n"
      "market crosses-above short\n"
      "market crosses-below long\n"
      "market averages-cross-up\n"
      "market averages-cross-down\n"
      "market day-move 3%\n"
      "market new-high 1\n"
      "market new-low 3\n"
      "market new-high 24\n"
      "market delisted\n"
      "holdings falls 10%\n"
      "portfolio2 falls 3%\n"
      "portfolio1 day-move 2%\n"
      "S042 crosses-below short\n"
      "S291 averages-cross-up\n"
      "S003 delisted\n"
      "S150 new-low 24\n"
      "S015 new-high 2\n").rules;
  ASSERT_EQ(rules.size(), 19u);
  AlertMarket market{&store, {}, AverageType::Simple, {}};
  const auto paid = [&](const char* name, int day) { return store.row(*findShare(store, padName(name)))[day]; };
  market.holdings = {{padName("S120"), paid("S120", 380), 1},
                     {padName("S121"), paid("S121", 400), 2},
                     {padName("S003"), paid("S003", 200), 1},
                     {padName("S295"), paid("S295", 450), 2},
                     {padName("S120"), paid("S120", 470), 2},
                     {padName("S200"), 0, 1},
                     {padName("NOPE"), 100, 1},
                     {padName("S015"), paid("S015", 490), 1}};
  struct Case {
    const char* what;
    AverageType type;
    AveragePeriods periods;
    int firstDay;
    std::size_t count;
    std::uint64_t digest;
  };
  const Case cases[] = {
      {"the latest day", AverageType::Simple, {28, 87}, DayCount - 1, 94, 12503652152498623061u},
      {"the last week", AverageType::Simple, {28, 87}, DayCount - 5, 526, 12240450447983255326u},
      {"every day, long sums past 2^24", AverageType::Simple, {5, 300}, 1, 60432, 18182232120583477825u},
      {"every day, periods of one and two", AverageType::Simple, {1, 2}, 1, 136708, 1172475009719558191u},
      {"exponential, the latest day", AverageType::Exponential, {28, 87}, DayCount - 1, 97, 14585876363519595900u},
      {"exponential, from day column 200", AverageType::Exponential, {10, 60}, 200, 36723, 457958543056079409u},
  };
  for (const Case& c : cases) {
    market.type = c.type;
    market.periods = c.periods;
    const std::vector<FiredAlert> fired = evaluateAlerts(rules, market, c.firstDay);
    EXPECT_EQ(fired.size(), c.count) << c.what;
    EXPECT_EQ(logDigest(fired), c.digest) << c.what;
  }
}

}  // namespace
}  // namespace tarnwick::alerts
