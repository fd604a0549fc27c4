#include "core/alerts/alert_evaluation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include "core/analysis/highs_lows.h"
#include "core/store/price_text.h"

namespace tarnwick::alerts {

namespace {

// The short and the long average of one share from day column `base` on; 0 where none is
// computed.
struct ShareAverages {
  int base = 0;
  std::vector<float> shortLine, longLine;
  float at(AverageLine line, int day) const {
    const std::vector<float>& values = line == AverageLine::Short ? shortLine : longLine;
    return day < base ? 0 : values[std::size_t(day - base)];
  }
};

class Judge {
 public:
  // Judges days from `firstDay` on (and so looks at the day before it).
  Judge(const AlertMarket& market, int firstDay)
      : market_(market), store_(*market.store), firstDay_(firstDay), averages_(std::size_t(store_.ShareCount())) {
    for (const AlertHolding& holding : market.holdings) holdingSlots_.push_back(findShare(store_, holding.share));
  }

  // The shares a rule on a share or on holdings covers.
  std::vector<int> slotsOf(const AlertRule& rule) const {
    std::vector<int> slots;
    const auto add = [&](const std::string& name) {
      if (const auto slot = findShare(store_, name);
          slot && std::find(slots.begin(), slots.end(), *slot) == slots.end())
        slots.push_back(*slot);
    };
    switch (rule.subject) {
      case Subject::Share:
        add(rule.share);
        break;
      case Subject::Holdings:
      case Subject::Portfolio1:
      case Subject::Portfolio2:
        for (const AlertHolding& holding : market_.holdings)
          if (rule.subject == Subject::Holdings || holding.portfolio == (rule.subject == Subject::Portfolio1 ? 1 : 2))
            add(holding.share);
        break;
      case Subject::Market:
        break;  // judged share by share, for every share at once
    }
    return slots;
  }

  // Whether the rule's condition holds for the share on `day`; the detail when it does.
  bool holds(const AlertRule& rule, int slot, int day, std::string* detail) {
    if (day < 1) return false;  // every condition looks at the day before
    const auto prices = store_.row(slot);
    const SharePrice close = prices[std::size_t(day)];
    const float value = priceValue(close);
    const SharePrice before = prices[std::size_t(day - 1)];
    if (rule.condition == Condition::Delisted) {
      const bool gone = slot < store_.DelistedCount && close == 0 && before != 0;
      if (gone && detail) *detail = "no price since " + priceText(before) + "p on " + dateBefore(day);
      return gone;
    }
    if (close == 0) return false;
    switch (rule.condition) {
      case Condition::Above:
      case Condition::Below: {
        const std::uint32_t quarters = quarterCount(close);
        const bool met = rule.condition == Condition::Above ? quarters > rule.quarters : quarters < rule.quarters;
        if (met && detail)
          *detail = std::string(rule.condition == Condition::Above ? "above " : "below ") +
                    priceText(priceOfQuarters(rule.quarters)) + "p";
        return met;
      }
      case Condition::CrossesAbove:
      case Condition::CrossesBelow: {
        if (before == 0) return false;
        const ShareAverages& lines = averagesOf(slot);
        const float now = lines.at(rule.line, day), then = lines.at(rule.line, day - 1);
        if (now <= 0 || then <= 0) return false;
        const bool met = rule.condition == Condition::CrossesAbove ? priceValue(before) <= then && value > now
                                                                   : priceValue(before) >= then && value < now;
        if (met && detail) *detail = "the " + lineName(rule.line) + " average is " + penceText(now) + "p";
        return met;
      }
      case Condition::AveragesCrossUp:
      case Condition::AveragesCrossDown: {
        const ShareAverages& lines = averagesOf(slot);
        const float shortNow = lines.at(AverageLine::Short, day), longNow = lines.at(AverageLine::Long, day);
        const float shortThen = lines.at(AverageLine::Short, day - 1), longThen = lines.at(AverageLine::Long, day - 1);
        if (shortNow <= 0 || longNow <= 0 || shortThen <= 0 || longThen <= 0) return false;
        const bool up = rule.condition == Condition::AveragesCrossUp;
        const bool met = up ? shortThen <= longThen && shortNow > longNow : shortThen >= longThen && shortNow < longNow;
        if (met && detail)
          *detail = std::to_string(market_.periods.lower) + "-day " + penceText(shortNow) + "p " +
                    (up ? "above " : "below ") + std::to_string(market_.periods.higher) + "-day " + penceText(longNow) +
                    "p";
        return met;
      }
      case Condition::Falls:
        for (std::size_t h = 0; h < market_.holdings.size(); ++h) {
          const AlertHolding& holding = market_.holdings[h];
          if (holding.pricePaid == 0 || holdingSlots_[h] != slot) continue;
          if (rule.subject == Subject::Portfolio1 && holding.portfolio != 1) continue;
          if (rule.subject == Subject::Portfolio2 && holding.portfolio != 2) continue;
          // close <= paid * (1 - N/100), in whole quarter pence times 100
          const std::uint64_t paid = quarterCount(holding.pricePaid);
          if (std::uint64_t(quarterCount(close)) * 100 > paid * std::uint64_t(100 - std::min(rule.percent, 100)))
            continue;
          if (detail)
            *detail = "Portfolio " + std::to_string(holding.portfolio) + ": paid " + priceText(holding.pricePaid) +
                      "p, " + percentBelow(paid, quarterCount(close)) + "% below";
          return true;
        }
        return false;
      case Condition::DayMove: {
        if (before == 0) return false;
        const std::int64_t then = quarterCount(before), now = quarterCount(close);
        if (std::abs(now - then) * 100 < then * rule.percent) return false;
        if (detail)
          *detail = (now > then ? "up " : "down ") + onePlace(100.0 * double(std::abs(now - then)) / double(then)) +
                    "% from " + priceText(before) + "p";
        return true;
      }
      case Condition::NewHigh:
      case Condition::NewLow: {
        const int span = DayCount - monthsWindowStart(rule.months);
        bool any = false, met = true;
        // From the day before backwards: a close near the day's is the likeliest to beat it.
        for (int earlier = day - 1; earlier >= std::max(0, day - span + 1) && met; --earlier) {
          const SharePrice price = prices[std::size_t(earlier)];
          if (price == 0) continue;
          any = true;
          met = rule.condition == Condition::NewHigh ? quarterCount(close) > quarterCount(price)
                                                     : quarterCount(close) < quarterCount(price);
        }
        met = met && any;
        if (met && detail)
          *detail = std::string(rule.condition == Condition::NewHigh ? "the highest" : "the lowest") +
                    " close of the last " + std::to_string(rule.months) + (rule.months == 1 ? " month" : " months");
        return met;
      }
      case Condition::Delisted:
        break;
    }
    return false;
  }

 private:
  static std::string lineName(AverageLine line) { return line == AverageLine::Short ? "short" : "long"; }
  static std::string onePlace(double value) {
    const long long tenths = std::llround(value * 10);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
  }
  static std::string percentBelow(std::uint64_t paid, std::uint64_t close) {
    return onePlace(100.0 * double(paid - std::min(paid, close)) / double(paid));
  }
  std::string dateBefore(int day) const { return marketDateText(store_.DayDates[std::size_t(day - 1)]); }

  const ShareAverages& averagesOf(int slot) {
    std::unique_ptr<ShareAverages>& cached = averages_[std::size_t(slot)];
    if (cached) return *cached;
    cached = std::make_unique<ShareAverages>();
    GraphSeries& series = scratch_;
    const auto prices = store_.row(slot);
    int first = 0;
    while (first < DayCount && prices[std::size_t(first)] == 0) ++first;
    first = std::min(first, DayCount - 1);
    // As the graph does for the days it shows: a simple average needs only its own period
    // of days before the first day looked at (the day before the day before the first
    // judged); an exponential one runs from the first price.
    const int judged = std::max(first, firstDay_ - 2);
    series.FirstShownDay = judged;
    series.FirstDataDay =
        market_.type == AverageType::Simple ? std::max(first, judged - market_.periods.higher + 1) : first;
    for (int day = series.FirstDataDay; day < DayCount; ++day)
      series.days[std::size_t(day)] = {priceValue(prices[std::size_t(day)]), {0, 0}};
    calcAverage(series, market_.periods.lower, 1, market_.type);
    calcAverage(series, market_.periods.higher, 2, market_.type);
    cached->base = judged;
    for (int day = judged; day < DayCount; ++day) {
      cached->shortLine.push_back(series.days[std::size_t(day)].average[0]);
      cached->longLine.push_back(series.days[std::size_t(day)].average[1]);
    }
    return *cached;
  }

  const AlertMarket& market_;
  const PriceStore& store_;
  int firstDay_;
  std::vector<std::optional<int>> holdingSlots_;  // the slot of each holding's share
  std::vector<std::unique_ptr<ShareAverages>> averages_;
  GraphSeries scratch_;  // the series each share's averages are worked out in
};

}  // namespace

std::vector<FiredAlert> evaluateAlerts(const std::vector<AlertRule>& rules, const AlertMarket& market, int firstDay) {
  std::vector<FiredAlert> fired;
  if (!market.store) return fired;
  const PriceStore& store = *market.store;
  Judge judge(market, std::max(firstDay, 1));
  // The rules each share is judged by, so that a share's prices are read once a day for
  // all of them; the whole market's rules apart, as they take every share.
  std::vector<std::vector<std::size_t>> rulesOfShare(std::size_t(store.ShareCount()));
  std::vector<std::size_t> marketRules;
  for (std::size_t r = 0; r < rules.size(); ++r) {
    if (rules[r].subject == Subject::Market) {
      marketRules.push_back(r);
      continue;
    }
    for (const int slot : judge.slotsOf(rules[r])) rulesOfShare[std::size_t(slot)].push_back(r);
  }
  std::vector<std::vector<FiredAlert>> firedBy(rules.size());
  for (int day = std::max(firstDay, 1); day < DayCount; ++day) {
    if (store.DayDates[std::size_t(day)] == 0) continue;
    const auto judgeShare = [&](std::size_t r, int slot) {
      const AlertRule& rule = rules[r];
      if (!judge.holds(rule, slot, day, nullptr) || judge.holds(rule, slot, day - 1, nullptr)) return;
      std::string detail;
      judge.holds(rule, slot, day, &detail);
      firedBy[r].push_back({store.DayDates[std::size_t(day)], shareName(store, slot), rule.text,
                            store.row(slot)[std::size_t(day)], std::move(detail)});
    };
    for (int slot = 0; slot < store.ShareCount(); ++slot) {
      for (const std::size_t r : rulesOfShare[std::size_t(slot)]) judgeShare(r, slot);
      // A delisted share has left the market; only the rule that looks for that sees it.
      for (const std::size_t r : marketRules)
        if (slot >= store.DelistedCount || rules[r].condition == Condition::Delisted) judgeShare(r, slot);
    }
    for (std::vector<FiredAlert>& ofRule : firedBy) {
      for (FiredAlert& alert : ofRule) fired.push_back(std::move(alert));
      ofRule.clear();
    }
  }
  return fired;
}

}  // namespace tarnwick::alerts
