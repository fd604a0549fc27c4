// The market average series and the recent issues.
#pragma once

#include <vector>

#include "core/analysis/scope.h"

namespace tarnwick {

// The market average of every day column: the price values of the slots in scope
// (delisted ones included), summed in slot order, divided by the number of listed
// shares. All 0 when there is no listed share.
std::vector<float> allShareAverage(const PriceStore& store, Scope scope, const std::vector<bool>& pennies);

// Listed shares in scope whose first price (the oldest day column aside) lies within the
// `days` latest day columns (1..DayCount), in slot order.
std::vector<int> recentIssues(const PriceStore& store, int days, Scope scope, const std::vector<bool>& pennies);

}  // namespace tarnwick
