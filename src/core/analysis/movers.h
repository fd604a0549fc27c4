// Risers and fallers: the change in whole per cent of every share between two market
// days picked by date, the largest change first.
#pragma once

#include <string>
#include <vector>

#include "core/analysis/scope.h"
#include "core/store/price_text.h"

namespace tarnwick {

// The fixed periods of the period list, in its item order.
enum class MoversPeriod { AsAbove = 0, Day, Week, Month, Quarter, Year, TwoYears };

// The from-date that a period gives for a to-date (AsAbove gives `from` unchanged).
// Calendar-month steps keep the day of the month, or take the last day of a shorter month.
CalendarDate periodStart(const CalendarDate& to, MoversPeriod period, const CalendarDate& from);

struct Mover {
  int slot;
  int change;  // whole per cent, rounded half to even; never 0
};

// Both lists in their shown order, largest change first, equal changes in descending
// name order. Fallers carry a negative change.
struct MoversLists {
  std::vector<Mover> risers;
  std::vector<Mover> fallers;
};
MoversLists moversLists(const PriceStore& store, MarketDate from, MarketDate to, Scope scope,
                        const std::vector<bool>& pennies);

// The text a list shows for a mover: the name slot, a blank, the change without sign, "%".
std::string moverText(const PriceStore& store, const Mover& mover);

}  // namespace tarnwick
