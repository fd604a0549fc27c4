// The Above and Below lists: shares whose lower average lies above, or not above, their
// higher average on the latest day, with the optional crossing, price-within and
// parallel filters.
#pragma once

#include <vector>

#include "core/analysis/averages.h"
#include "core/analysis/scope.h"

namespace tarnwick {

struct AverageListSettings {
  AveragePeriods periods;
  AverageType type = AverageType::Simple;
  Scope scope = Scope::AllShares;
  bool recentCrossing = true;  // "Crossing in last"
  int crossingDays = 1;        // its spin edit, clamped to 1..DayCount
  bool priceWithin = false;    // "Price within"
  int percentDiff = 0;         // its spin edit, 0..99
  bool rising = false;         // "Rising in parallel" (Above list)
  bool falling = false;        // "Falling in parallel" (Below list)
};

// The slots of each list, in slot order; both empty when the two periods are equal.
// `pennies` holds the penny test of every slot (see pennyFlags).
struct UpDownLists {
  std::vector<int> above;
  std::vector<int> below;
};
UpDownLists averagesLists(const PriceStore& store, const AverageListSettings& settings,
                          const std::vector<bool>& pennies);

}  // namespace tarnwick
