#include "core/alerts/alert_evaluation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <optional>
#include <span>

#include "core/analysis/highs_lows.h"
#include "core/analysis/share_lanes.h"
#include "core/store/price_text.h"

namespace tarnwick::alerts {

namespace {

using Row = std::span<const SharePrice, DayCount>;

bool readsAverages(Condition condition) {
  return condition == Condition::CrossesAbove || condition == Condition::CrossesBelow ||
         condition == Condition::AveragesCrossUp || condition == Condition::AveragesCrossDown;
}

bool looksForExtremes(Condition condition) { return condition == Condition::NewHigh || condition == Condition::NewLow; }

// How many day columns back from the day judged a new-high or new-low rule of `months`
// compares with.
int extremesReach(int months) { return DayCount - monthsWindowStart(months) - 1; }

// How many day columns back from a day lie the nearest earlier closes of each kind, looked
// for as far back as `reach`; Beyond where there is none. One look serves every new-high
// and new-low rule of a share: a rule holds when some close lies inside its window and the
// nearest one that stops it lies outside.
struct Extremes {
  static constexpr int Beyond = 1 << 30;
  int priced = Beyond;
  int notBelow = Beyond;  // a close at or above the day's: no new high
  int notAbove = Beyond;  // a close at or below the day's: no new low
};

// Eight day columns at a time, from the day before backwards: a run of eight that holds
// none of the closes still looked for is passed over whole.
Extremes extremesBefore(Row prices, int day, int reach) {
  using Marks = std::int16_t __attribute__((vector_size(16)));
  Extremes found;
  const SharePrice close = quarterPennies(prices[std::size_t(day)]);
  const int oldest = std::max(0, day - reach);
  for (int earlier = day - 1; earlier >= oldest;) {
    if (earlier - 7 >= oldest) {
      lanes::Prices8 chunk;
      std::memcpy(&chunk, &prices[std::size_t(earlier - 7)], sizeof chunk);
      const lanes::Prices8 quarters = quarterPennies(chunk);
      // A price of 0 is none: one less wraps it round to the largest, above every close.
      const auto still = [](int distance) { return std::int16_t(distance == Extremes::Beyond ? -1 : 0); };
      const Marks wanted = ((quarters != 0) & still(found.priced)) | ((quarters >= close) & still(found.notBelow)) |
                           ((quarters - 1 < close) & still(found.notAbove));
      std::uint64_t halves[2];
      std::memcpy(halves, &wanted, sizeof halves);
      if ((halves[0] | halves[1]) == 0) {
        earlier -= 8;
        continue;
      }
    }
    for (const int stop = std::max(oldest, earlier - 7); earlier >= stop; --earlier) {
      const std::uint32_t price = quarterCount(prices[std::size_t(earlier)]);
      if (price == 0) continue;
      const int back = day - earlier;
      found.priced = std::min(found.priced, back);
      if (price >= close) found.notBelow = std::min(found.notBelow, back);
      if (price <= close) found.notAbove = std::min(found.notAbove, back);
      if (found.notBelow != Extremes::Beyond && found.notAbove != Extremes::Beyond) return found;
    }
  }
  return found;
}

// The whole quarter pennies of `count` day columns from `from` on, eight at a time.
std::uint32_t quarterSum(Row prices, int from, int count) {
  using Sums = std::uint32_t __attribute__((vector_size(32)));
  Sums sums{};
  int day = from;
  for (; day + 8 <= from + count; day += 8) {
    lanes::Prices8 chunk;
    std::memcpy(&chunk, &prices[std::size_t(day)], sizeof chunk);
    sums += __builtin_convertvector(quarterPennies(chunk), Sums);
  }
  std::uint32_t sum = 0;
  for (int lane = 0; lane < 8; ++lane) sum += sums[lane];
  for (; day < from + count; ++day) sum += quarterCount(prices[std::size_t(day)]);
  return sum;
}

// The rows lie too far apart for the processor to fetch the next one unasked: the days
// wanted of a row a few shares on are asked for while this one is worked on.
constexpr int PrefetchAhead = 4;

void prefetchDays(Row prices, int from, int through) {
  constexpr int LineDays = 64 / sizeof(SharePrice);
  for (int day = from; day < through; day += LineDays) __builtin_prefetch(&prices[std::size_t(day)]);
  __builtin_prefetch(&prices[std::size_t(through)]);
}

// The short and the long average of a block of shares on every day column a rule looks
// at: from the day before the day before the first judged. When that is -1 (the first
// judged is day column 1, and a condition is judged on day column 0 as the day before),
// its line holds a 0 there too. 0 wherever no average is computed.
class BlockAverages {
 public:
  BlockAverages(const AlertMarket& market, int firstDay) : market_(market), firstDay_(firstDay), from_(firstDay - 2) {}

  // The number of day columns a share's line holds.
  int span() const { return DayCount - from_; }

  // Works out the averages of the slots from `begin` to `end` that `wanted` marks.
  void load(int begin, int end, const std::vector<bool>& wanted) {
    begin_ = begin;
    values_.resize(std::size_t(end - begin) * 2 * std::size_t(span()));
    if (market_.type == AverageType::Exponential) return loadExponential(begin, end, wanted);
    // A simple average reads its period of days before the first day looked at.
    const int read = std::max(0, from_ - std::max(market_.periods.lower, market_.periods.higher));
    for (int slot = begin; slot < end; ++slot) {
      if (slot + PrefetchAhead < end && wanted[std::size_t(slot + PrefetchAhead)])
        prefetchDays(market_.store->row(slot + PrefetchAhead), read, DayCount - 1);
      if (wanted[std::size_t(slot)]) loadShare(slot);
    }
  }

  float at(AverageLine line, int slot, int day) const {
    return values_[lineStart(slot, line == AverageLine::Short ? 0 : 1) + std::size_t(day - from_)];
  }

 private:
  // Where the short (0) or the long (1) line of the slot starts in values_.
  std::size_t lineStart(int slot, int line) const {
    return (std::size_t(slot - begin_) * 2 + std::size_t(line)) * std::size_t(span());
  }
  float* lineOf(int slot, int line) { return values_.data() + lineStart(slot, line); }

  // Exponential averages run from each share's first price: they are worked out side by
  // side, and those of a share with less history than the higher period one by one.
  void loadExponential(int begin, int end, const std::vector<bool>& wanted) {
    std::vector<int> slots;
    for (int slot = begin; slot < end; ++slot)
      if (wanted[std::size_t(slot)]) slots.push_back(slot);
    const int fromDay = std::max(from_, 0);
    const std::size_t days = std::size_t(DayCount - fromDay);
    std::vector<float> lower(slots.size() * days), higher(slots.size() * days);
    std::vector<std::uint8_t> ok(slots.size());
    exponentialAverageLines(*market_.store, slots, market_.periods, fromDay, lower, higher, ok);
    for (std::size_t i = 0; i < slots.size(); ++i) {
      if (!ok[i]) {
        loadShare(slots[i]);
        continue;
      }
      float* const shortLine = lineOf(slots[i], 0);
      float* const longLine = lineOf(slots[i], 1);
      for (int day = from_; day < fromDay; ++day) shortLine[day - from_] = longLine[day - from_] = 0;
      std::copy_n(&lower[i * days], days, shortLine + (fromDay - from_));
      std::copy_n(&higher[i * days], days, longLine + (fromDay - from_));
    }
  }

  // One share's averages: of whole quarter pennies where that is exact, otherwise by
  // calcAverage on the share's series.
  void loadShare(int slot) {
    const Row prices = market_.store->row(slot);
    int first = 0;
    while (first < DayCount && prices[std::size_t(first)] == 0) ++first;
    first = std::min(first, DayCount - 1);
    // As the graph does for the days it shows: a simple average needs only its own period
    // of days before the first day looked at (the day before the day before the first
    // judged); an exponential one runs from the first price.
    const int shown = std::max(first, firstDay_ - 2);
    series_.FirstShownDay = shown;
    series_.FirstDataDay =
        market_.type == AverageType::Simple ? std::max(first, shown - market_.periods.higher + 1) : first;
    float* const shortLine = lineOf(slot, 0);
    float* const longLine = lineOf(slot, 1);
    if (market_.type == AverageType::Simple && exactSimpleLine(prices, market_.periods.lower, shortLine) &&
        exactSimpleLine(prices, market_.periods.higher, longLine))
      return;
    for (int day = series_.FirstDataDay; day < DayCount; ++day)
      series_.days[std::size_t(day)] = {priceValue(prices[std::size_t(day)]), {0, 0}};
    calcAverage(series_, market_.periods.lower, 1, market_.type);
    calcAverage(series_, market_.periods.higher, 2, market_.type);
    for (int day = from_; day < DayCount; ++day) {
      const bool shownDay = day >= shown;
      shortLine[day - from_] = shownDay ? series_.days[std::size_t(day)].average[0] : 0;
      longLine[day - from_] = shownDay ? series_.days[std::size_t(day)].average[1] : 0;
    }
  }

  // The simple average of `period` on the series' days, as calcAverage works it out, from
  // whole quarter pennies: while every sum of the running window stays below 2^24
  // quarters, each of calcAverage's float sums is exact, and so is this one. False,
  // leaving the line to calcAverage, when a sum reaches 2^24.
  bool exactSimpleLine(Row prices, int period, float* line) const {
    if (period < 1) return false;
    const int start = averageStartDay(series_, period);
    for (int day = from_; day < std::min(start, DayCount); ++day) line[day - from_] = 0;
    if (start >= DayCount) return true;
    std::uint32_t sum = quarterSum(prices, start - period + 1, period);
    for (int day = start;; ++day) {
      if (sum >= std::uint32_t(1) << 24) return false;
      line[day - from_] = float(double(sum) * 0.25 / period);
      if (day + 1 == DayCount) return true;
      sum += quarterCount(prices[std::size_t(day + 1)]);
      sum -= quarterCount(prices[std::size_t(day + 1 - period)]);
    }
  }

  const AlertMarket& market_;
  const int firstDay_;
  const int from_;  // the first day column of every line
  int begin_ = 0;   // the first slot of the block
  std::vector<float> values_;
  GraphSeries series_;  // where calcAverage works out a share's averages
};

// One share on one day column: its close and the close before.
struct ShareDay {
  int slot;
  int day;
  SharePrice close;
  SharePrice before;
};

// Judges the rules block of shares by block, and in a block day by day and rule by rule:
// a rule's condition is chosen once for all the shares it covers, and what every rule of
// a share needs (its closes, its averages, its earlier highs and lows) is worked out once.
class Judge {
 public:
  // Judges days from `firstDay` (1 to DayCount - 1) on, and so looks at the day before it.
  Judge(const std::vector<AlertRule>& rules, const AlertMarket& market, int firstDay)
      : rules_(rules),
        market_(market),
        store_(*market.store),
        firstDay_(firstDay),
        averages_(market, firstDay),
        allSlots_(std::size_t(store_.ShareCount())),
        slotsOfRule_(rules.size()),
        wantsAverages_(std::size_t(store_.ShareCount())),
        wantsExtremes_(std::size_t(store_.ShareCount())),
        held_(std::size_t(store_.ShareCount())) {
    std::iota(allSlots_.begin(), allSlots_.end(), 0);
    for (const AlertHolding& holding : market.holdings) {
      holdingSlots_.push_back(findShare(store_, holding.share));
      if (holdingSlots_.back()) held_[std::size_t(*holdingSlots_.back())] = true;
    }
    for (std::size_t r = 0; r < rules.size(); ++r) {
      const AlertRule& rule = rules[r];
      if (looksForExtremes(rule.condition)) extremesReach_ = std::max(extremesReach_, extremesReach(rule.months));
      std::vector<bool>* const wants = readsAverages(rule.condition)      ? &wantsAverages_
                                       : looksForExtremes(rule.condition) ? &wantsExtremes_
                                                                          : nullptr;
      if (rule.subject == Subject::Market) {
        if (wants) std::fill(wants->begin() + store_.DelistedCount, wants->end(), true);
        continue;
      }
      slotsOfRule_[r] = slotsOf(rule);
      std::sort(slotsOfRule_[r].begin(), slotsOfRule_[r].end());
      if (wants)
        for (const int slot : slotsOfRule_[r]) (*wants)[std::size_t(slot)] = true;
    }
  }

  std::vector<FiredAlert> evaluate() {
    std::vector<FiredAlert> fired;
    // The place of each in the order of the alerts: by day, then by rule.
    std::vector<std::size_t> places;
    // A block holds the averages of its shares on every day looked at, half a megabyte.
    const int blockShares = std::max(1, (1 << 17) / (2 * averages_.span()));
    for (int begin = 0; begin < store_.ShareCount(); begin += blockShares) {
      const int end = std::min(store_.ShareCount(), begin + blockShares);
      averages_.load(begin, end, wantsAverages_);
      startBlock(begin, end);
      for (int day = firstDay_; day < DayCount; ++day) {
        if (store_.DayDates[std::size_t(day)] == 0) continue;
        startDay(day);
        for (std::size_t r = 0; r < rules_.size(); ++r) {
          const AlertRule& rule = rules_[r];
          const int delisted = std::clamp(int(store_.DelistedCount), begin, end);
          const std::span<const int> slots = allSlots_;
          if (rule.subject != Subject::Market) {
            const std::vector<int>& ruleSlots = slotsOfRule_[r];
            const auto from = std::lower_bound(ruleSlots.begin(), ruleSlots.end(), begin);
            judgeRule(rule, std::span(from, std::lower_bound(from, ruleSlots.end(), end)), fired);
          } else if (rule.condition == Condition::Delisted) {
            judgeRule(rule, slots.subspan(std::size_t(begin), std::size_t(delisted - begin)), fired);
          } else {
            // A delisted share has left the market; only the rule that looks for that sees it.
            judgeRule(rule, slots.subspan(std::size_t(delisted), std::size_t(end - delisted)), fired);
          }
          places.resize(fired.size(), std::size_t(day - firstDay_) * rules_.size() + r);
        }
      }
    }
    // In one block they come in order; from several, each block's run of a day and a rule
    // follows the earlier blocks' run of it.
    if (blockShares >= store_.ShareCount()) return fired;
    std::vector<std::size_t> order(fired.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return places[a] < places[b]; });
    std::vector<FiredAlert> alerts;
    alerts.reserve(fired.size());
    for (const std::size_t i : order) alerts.push_back(std::move(fired[i]));
    return alerts;
  }

 private:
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

  void startBlock(int begin, int end) {
    begin_ = begin;
    day_ = -1;
    closes_.resize(std::size_t(end - begin));
    extremesToday_.assign(std::size_t(end - begin), std::nullopt);
    extremesYesterday_.assign(std::size_t(end - begin), std::nullopt);
  }

  // Gathers the block's closes of the day and the two days before, read by every rule,
  // and the highs and lows of the day of the shares whose rules look for them. Those of
  // the day before carry over when it was judged too; otherwise a rule that fires looks
  // for them.
  void startDay(int day) {
    if (day == day_ + 1)
      std::swap(extremesToday_, extremesYesterday_);
    else
      std::fill(extremesYesterday_.begin(), extremesYesterday_.end(), std::nullopt);
    day_ = day;
    // The close of the day and the nearest earlier ones, which most looks back reach.
    const int read = std::max(0, day - 63);
    for (int slot = begin_; slot < begin_ + int(closes_.size()); ++slot) {
      if (slot + PrefetchAhead < begin_ + int(closes_.size()))
        prefetchDays(store_.row(slot + PrefetchAhead), read, day);
      const Row prices = store_.row(slot);
      const std::size_t i = std::size_t(slot - begin_);
      closes_[i] = {day > 1 ? prices[std::size_t(day - 2)] : SharePrice(0), prices[std::size_t(day - 1)],
                    prices[std::size_t(day)]};
      extremesToday_[i].reset();
      if (wantsExtremes_[std::size_t(slot)] && closes_[i][2] != 0)
        extremesToday_[i] = extremesBefore(prices, day, extremesReach_);
    }
  }

  using Test = bool (Judge::*)(const AlertRule&, const ShareDay&);

  void judgeRule(const AlertRule& rule, std::span<const int> slots, std::vector<FiredAlert>& fired) {
    switch (rule.condition) {
      case Condition::Above:
      case Condition::Below:
        return judgeSlots<&Judge::priceLevel>(rule, slots, fired);
      case Condition::CrossesAbove:
      case Condition::CrossesBelow:
        return judgeSlots<&Judge::crossesLine>(rule, slots, fired);
      case Condition::AveragesCrossUp:
      case Condition::AveragesCrossDown:
        return judgeSlots<&Judge::averagesCross>(rule, slots, fired);
      case Condition::Falls:
        return judgeSlots<&Judge::fallsBelowPaid, false>(rule, slots, fired);
      case Condition::DayMove:
        return judgeSlots<&Judge::movesInADay>(rule, slots, fired);
      case Condition::NewHigh:
      case Condition::NewLow:
        return judgeSlots<&Judge::newExtreme, false>(rule, slots, fired);
      case Condition::Delisted:
        return judgeSlots<&Judge::leftMarket>(rule, slots, fired);
    }
  }

  // A rule fires for a share on a day its condition holds after a day it did not. Every
  // condition looks at the day before, so none holds on day column 0 (a cheap one is
  // judged there all the same, and comes to nothing). The day before of the others is
  // judged only when the day holds.
  template <Test holds, bool cheap = true>
  void judgeSlots(const AlertRule& rule, std::span<const int> slots, std::vector<FiredAlert>& fired) {
    for (const int slot : slots) {
      const std::array<SharePrice, 3>& closes = closes_[std::size_t(slot - begin_)];
      const ShareDay today{slot, day_, closes[2], closes[1]}, dayBefore{slot, day_ - 1, closes[1], closes[0]};
      bool fires;
      if constexpr (cheap) {
        const bool holdsToday = (this->*holds)(rule, today), heldBefore = (this->*holds)(rule, dayBefore);
        fires = holdsToday & !(heldBefore & (day_ > 1));
      } else {
        fires = (this->*holds)(rule, today) && !(day_ > 1 && (this->*holds)(rule, dayBefore));
      }
      if (!fires) continue;
      fired.push_back(
          {store_.DayDates[std::size_t(day_)], shareName(store_, slot), rule.text, today.close, detail(rule, today)});
    }
  }

  // Each condition: whether it holds for the share on the day.

  // The cheap ones are worked out whole, their parts joined with & rather than &&: a
  // branch on each would be taken at random from share to share.

  bool priceLevel(const AlertRule& rule, const ShareDay& on) {
    const std::uint32_t quarters = quarterCount(on.close);
    return (on.close != 0) & (rule.condition == Condition::Above ? quarters > rule.quarters : quarters < rule.quarters);
  }

  bool crossesLine(const AlertRule& rule, const ShareDay& on) {
    const float now = averages_.at(rule.line, on.slot, on.day), then = averages_.at(rule.line, on.slot, on.day - 1);
    const float close = priceValue(on.close), before = priceValue(on.before);
    const bool priced = (on.close != 0) & (on.before != 0) & !(now <= 0) & !(then <= 0);
    return priced & (rule.condition == Condition::CrossesAbove ? (before <= then) & (close > now)
                                                               : (before >= then) & (close < now));
  }

  bool averagesCross(const AlertRule& rule, const ShareDay& on) {
    const float shortNow = averages_.at(AverageLine::Short, on.slot, on.day);
    const float longNow = averages_.at(AverageLine::Long, on.slot, on.day);
    const float shortThen = averages_.at(AverageLine::Short, on.slot, on.day - 1);
    const float longThen = averages_.at(AverageLine::Long, on.slot, on.day - 1);
    const bool priced = (on.close != 0) & !(shortNow <= 0) & !(longNow <= 0) & !(shortThen <= 0) & !(longThen <= 0);
    return priced & (rule.condition == Condition::AveragesCrossUp ? (shortThen <= longThen) & (shortNow > longNow)
                                                                  : (shortThen >= longThen) & (shortNow < longNow));
  }

  bool fallsBelowPaid(const AlertRule& rule, const ShareDay& on) { return fallenHolding(rule, on) != nullptr; }

  bool movesInADay(const AlertRule& rule, const ShareDay& on) {
    const std::int64_t then = quarterCount(on.before), now = quarterCount(on.close);
    return (on.close != 0) & (on.before != 0) & (std::abs(now - then) * 100 >= then * rule.percent);
  }

  bool newExtreme(const AlertRule& rule, const ShareDay& on) {
    if (on.close == 0) return false;
    const int reach = extremesReach(rule.months);
    const Extremes& extremes = extremesOf(on);
    return extremes.priced <= reach &&
           (rule.condition == Condition::NewHigh ? extremes.notBelow : extremes.notAbove) > reach;
  }

  bool leftMarket(const AlertRule&, const ShareDay& on) {
    return (on.slot < store_.DelistedCount) & (on.close == 0) & (on.before != 0);
  }

  // The first holding of the share whose price paid the close lies the rule's percentage
  // or more below; none when there is no close.
  const AlertHolding* fallenHolding(const AlertRule& rule, const ShareDay& on) const {
    if (on.close == 0 || !held_[std::size_t(on.slot)]) return nullptr;
    for (std::size_t h = 0; h < market_.holdings.size(); ++h) {
      const AlertHolding& holding = market_.holdings[h];
      if (holding.pricePaid == 0 || holdingSlots_[h] != on.slot) continue;
      if (rule.subject == Subject::Portfolio1 && holding.portfolio != 1) continue;
      if (rule.subject == Subject::Portfolio2 && holding.portfolio != 2) continue;
      // close <= paid * (1 - N/100), in whole quarter pence times 100
      const std::uint64_t paid = quarterCount(holding.pricePaid);
      if (std::uint64_t(quarterCount(on.close)) * 100 <= paid * std::uint64_t(100 - std::min(rule.percent, 100)))
        return &holding;
    }
    return nullptr;
  }

  // What happened, for a person, when the rule fired for the share on the day.
  std::string detail(const AlertRule& rule, const ShareDay& on) const {
    switch (rule.condition) {
      case Condition::Above:
      case Condition::Below:
        return std::string(rule.condition == Condition::Above ? "above " : "below ") +
               priceText(priceOfQuarters(rule.quarters)) + "p";
      case Condition::CrossesAbove:
      case Condition::CrossesBelow:
        return std::string("the ") + (rule.line == AverageLine::Short ? "short" : "long") + " average is " +
               penceText(averages_.at(rule.line, on.slot, on.day)) + "p";
      case Condition::AveragesCrossUp:
      case Condition::AveragesCrossDown:
        return std::to_string(market_.periods.lower) + "-day " +
               penceText(averages_.at(AverageLine::Short, on.slot, on.day)) + "p " +
               (rule.condition == Condition::AveragesCrossUp ? "above " : "below ") +
               std::to_string(market_.periods.higher) + "-day " +
               penceText(averages_.at(AverageLine::Long, on.slot, on.day)) + "p";
      case Condition::Falls: {
        const AlertHolding& holding = *fallenHolding(rule, on);
        const std::uint64_t paid = quarterCount(holding.pricePaid), close = quarterCount(on.close);
        return "Portfolio " + std::to_string(holding.portfolio) + ": paid " + priceText(holding.pricePaid) + "p, " +
               onePlace(100.0 * double(paid - std::min(paid, close)) / double(paid)) + "% below";
      }
      case Condition::DayMove: {
        const std::int64_t then = quarterCount(on.before), now = quarterCount(on.close);
        return (now > then ? "up " : "down ") + onePlace(100.0 * double(std::abs(now - then)) / double(then)) +
               "% from " + priceText(on.before) + "p";
      }
      case Condition::NewHigh:
      case Condition::NewLow:
        return std::string(rule.condition == Condition::NewHigh ? "the highest" : "the lowest") +
               " close of the last " + std::to_string(rule.months) + (rule.months == 1 ? " month" : " months");
      case Condition::Delisted:
        return "no price since " + priceText(on.before) + "p on " +
               marketDateText(store_.DayDates[std::size_t(on.day - 1)]);
    }
    return {};
  }

  static std::string onePlace(double value) {
    const long long tenths = std::llround(value * 10);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
  }

  // The share's earlier highs and lows from the day, looked for once for all its rules.
  const Extremes& extremesOf(const ShareDay& on) {
    std::optional<Extremes>& found =
        (on.day == day_ ? extremesToday_ : extremesYesterday_)[std::size_t(on.slot - begin_)];
    if (!found) found = extremesBefore(store_.row(on.slot), on.day, extremesReach_);
    return *found;
  }

  const std::vector<AlertRule>& rules_;
  const AlertMarket& market_;
  const PriceStore& store_;
  const int firstDay_;
  BlockAverages averages_;
  std::vector<int> allSlots_;                     // every slot, in order, for the rules on the market
  std::vector<std::vector<int>> slotsOfRule_;     // in slot order; none for a rule on the market
  std::vector<bool> wantsAverages_;               // per slot: some rule on it reads its averages
  std::vector<bool> wantsExtremes_;               // or looks for new highs or lows
  std::vector<std::optional<int>> holdingSlots_;  // the slot of each holding's share
  std::vector<bool> held_;                        // per slot: some holding is of it
  int extremesReach_ = 0;                         // the farthest look back of any high or low rule
  int begin_ = 0;                                 // the first slot of the block
  int day_ = -1;                                  // the day column judged
  // Per slot of the block: its closes on the two days before the day judged and on it,
  // and its highs and lows on the day and the day before.
  std::vector<std::array<SharePrice, 3>> closes_;
  std::vector<std::optional<Extremes>> extremesToday_, extremesYesterday_;
};

}  // namespace

std::vector<FiredAlert> evaluateAlerts(const std::vector<AlertRule>& rules, const AlertMarket& market, int firstDay) {
  firstDay = std::max(firstDay, 1);
  if (!market.store || firstDay >= DayCount) return {};
  return Judge(rules, market, firstDay).evaluate();
}

}  // namespace tarnwick::alerts
