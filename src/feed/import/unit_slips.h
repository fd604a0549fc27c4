// Prices that slipped into the other unit for a few days: free sources of London prices
// give some days in pounds among days in pence (6.17 among 640s), or in hundredths of a
// penny (48,754 among 500s). A run of such days between days in the share's own unit is
// put back into that unit.
#pragma once

#include <cstddef>
#include <vector>

#include "feed/history/exact_price.h"

namespace tarnwick::importer {

// How a price moved from one day to the next: by a factor between 30 and 300 up or down,
// the sign of a slip into the other unit, or as prices move.
enum class Step { Ordinary, Up, Down };
Step stepBetween(double before, double after);

struct SlipRun {
  std::size_t first = 0, last = 0;  // the run's prices, both included
  bool tooLarge = false;            // a hundred times the days around it, else a hundredth
};

// The runs of `prices` (in date order) that are about a hundred times, or a hundredth
// of, the prices on either side: the run's first price and the one before it step Up or
// Down, its last and the one after step back, and the prices inside the run move as
// prices do. A jump without a jump back (a share
// consolidation, or a run at the start or end) is left as it is.
std::vector<SlipRun> findUnitSlips(const std::vector<history::ExactPrice>& prices);

}  // namespace tarnwick::importer
