#include "core/analysis/movers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "core/text/calendar.h"

namespace tarnwick {

namespace {

namespace chr = std::chrono;

CalendarDate daysEarlier(const CalendarDate& date, int days) { return calendarDate(sysDays(date) - chr::days{days}); }

// The same day of the month `months` earlier, or the last day of that month when it is
// shorter (31 March one month earlier is the end of February).
CalendarDate monthsEarlier(const CalendarDate& date, int months) {
  const chr::year_month_day moved = yearMonthDay(date) - chr::months{months};
  if (moved.ok()) return calendarDate(moved);
  return calendarDate(chr::year_month_day{chr::year_month_day_last{moved.year(), chr::month_day_last{moved.month()}}});
}

// Puts the movers in shown order: largest change first, equal changes in descending
// name order. This is the order of the list keys (the change right-aligned in four
// characters, then the name slot) sorted ascending and reversed. A change of five or
// more digits would not fit that field; it is ordered by value here, as a wider field
// would order it, so such a change still comes first rather than among its leading
// digits. Identical names fall back to the later slot first, as reversing a stable
// ascending sort would give.
void sortForShowing(const PriceStore& store, std::vector<Mover>& movers) {
  // Most comparisons are settled by one integer: the size of the change above the first
  // five folded characters of the name (a change fits in 24 bits).
  struct Keyed {
    std::uint64_t first;
    ListKey name;
    Mover mover;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(movers.size());
  for (const Mover& mover : movers) {
    const ListKey name = listKey(store, mover.slot);
    keyed.push_back({std::uint64_t(std::abs(mover.change)) << 40 | name.folded >> 24, name, mover});
  }
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.first != b.first) return a.first > b.first;
    return a.name > b.name;
  });
  for (std::size_t i = 0; i < movers.size(); ++i) movers[i] = keyed[i].mover;
}

}  // namespace

CalendarDate periodStart(const CalendarDate& to, MoversPeriod period, const CalendarDate& from) {
  switch (period) {
    case MoversPeriod::AsAbove:
      return from;
    case MoversPeriod::Day:
      return daysEarlier(to, 1);
    case MoversPeriod::Week:
      return daysEarlier(to, 7);
    case MoversPeriod::Month:
      return monthsEarlier(to, 1);
    case MoversPeriod::Quarter:
      return monthsEarlier(to, 3);
    case MoversPeriod::Year:
      return monthsEarlier(to, 12);
    case MoversPeriod::TwoYears:
      return monthsEarlier(to, 24);
  }
  return from;
}

MoversLists moversLists(const PriceStore& store, MarketDate from, MarketDate to, Scope scope,
                        const std::vector<bool>& pennies) {
  MoversLists lists;

  // The oldest market day: column 0, or the first dated one of a store built from a
  // shorter history, whose earlier columns hold no date and no prices.
  const int oldest = firstMarketDay(store);

  // End column: the latest day not after the to-date. The oldest day is never an end
  // column, since a change needs a day before it.
  int t = DayCount - 1;
  while (t > oldest && store.DayDates[t] > to) --t;
  if (t <= oldest) return lists;

  // Start column: the latest day before t not after the from-date, else the oldest.
  // It always lies before t, so a from-date on or after the to-date gives the one-day
  // change into t.
  int f = t - 1;
  while (f > oldest && store.DayDates[f] > from) --f;

  for (int slot = 0; slot < store.ShareCount(); ++slot) {
    if (!inScope(scope, pennies[std::size_t(slot)])) continue;
    const auto prices = store.row(slot);
    if (prices[f] == 0 || prices[t] == 0) continue;
    // The quotient is taken whole before rounding; 100 * P(t) is exact in a double.
    const double ratio = 100.0 * double(priceValue(prices[t])) / double(priceValue(prices[f]));
    const int change = int(roundHalfEven(ratio)) - 100;
    if (change > 0)
      lists.risers.push_back({slot, change});
    else if (change < 0)
      lists.fallers.push_back({slot, change});
  }

  sortForShowing(store, lists.risers);
  sortForShowing(store, lists.fallers);
  return lists;
}

std::string moverText(const PriceStore& store, const Mover& mover) {
  return shareName(store, mover.slot) + " " + std::to_string(std::abs(mover.change)) + "%";
}

}  // namespace tarnwick
