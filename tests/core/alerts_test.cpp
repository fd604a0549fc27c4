#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "core/alerts/alert_evaluation.h"
#include "core/alerts/alert_log.h"
#include "core/alerts/alert_rules.h"
#include "core/store/price_text.h"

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
  const std::string log = std::string(AlertLogHeader) + alertLogLine(fired[0]) + alertLogLine(fired[1]);
  EXPECT_EQ(alertsNotLogged(fired, log), (std::vector<FiredAlert>{fired[2], fired[3]}));
  EXPECT_EQ(alertsNotLogged({fired[0], fired[0]}, ""), std::vector<FiredAlert>{fired[0]});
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

// A digest of the alerts as the log writes them: every field, in order.
std::uint64_t logDigest(const std::vector<FiredAlert>& alerts) {
  std::uint64_t hash = 14695981039346656037u;  // 64-bit FNV-1a
  for (const FiredAlert& alert : alerts)
    for (const char c : alertLogLine(alert)) hash = (hash ^ std::uint8_t(c)) * 1099511628211u;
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
      {"the latest day", AverageType::Simple, {28, 87}, DayCount - 1, 94, 15564118535474721132u},
      {"the last week", AverageType::Simple, {28, 87}, DayCount - 5, 526, 14800953231064129899u},
      {"every day, long sums past 2^24", AverageType::Simple, {5, 300}, 1, 60432, 10304050584161578425u},
      {"every day, periods of one and two", AverageType::Simple, {1, 2}, 1, 136708, 11241899714314900781u},
      {"exponential, the latest day", AverageType::Exponential, {28, 87}, DayCount - 1, 97, 4306888764828789928u},
      {"exponential, from day column 200", AverageType::Exponential, {10, 60}, 200, 36723, 7732312886074597027u},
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
