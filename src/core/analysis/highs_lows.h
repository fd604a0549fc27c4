// Highs and lows: shares whose latest price lies within a percentage of their highest or
// lowest price over the last few months.
#pragma once

#include <vector>

#include "core/analysis/scope.h"

namespace tarnwick {

// The first day column of a window of `months` (1..24).
constexpr int monthsWindowStart(int months) { return DayCount - months * DayCount / 24; }

// The slots near their high and near their low, in the order found (from the last slot
// down); a share is in at most one of them.
struct HighLowLists {
  std::vector<int> nearHigh;
  std::vector<int> nearLow;
};
HighLowLists highLowLists(const PriceStore& store, int percent, int months, Scope scope,
                          const std::vector<bool>& pennies);

}  // namespace tarnwick
