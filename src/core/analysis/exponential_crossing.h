// The crossing look-back of the exponential Above and Below lists: both averages of a
// share stepped back from their latest values a day column at a time, looking for a day
// on which they stood the other way round. Worked for blocks of shares side by side.
#pragma once

#include <cstdint>
#include <span>

#include "core/analysis/averages.h"

namespace tarnwick {

// The smoothing factor k of a period and 1 - k, with which an exponential average steps
// back a day: v(d - 1) = (v(d) - P(d) x k) / (1 - k).
struct Smoothing {
  float k;
  float complement;  // 1 - k as a float; 0 for a period of 1
  explicit Smoothing(int period) : k(smoothingFactor(period)), complement(float(1.0 - double(k))) {}
};

struct ExponentialSettings {
  Smoothing lower;
  Smoothing higher;
  bool lowerIsPrice;  // a lower period of 1: no backward step, the price is the average
};

// For each of `slots`, from its latest averages (latest[i], which must be ok): whether on
// one of the day columns from DayCount - 2 down to `oldestDay` the lower average stood on
// the other side of the higher one than on the latest day, where lower <= higher counts
// as below. crossed holds one entry per slot.
void exponentialCrossings(const PriceStore& store, std::span<const int> slots, std::span<const LatestAverages> latest,
                          const ExponentialSettings& settings, int oldestDay, std::span<std::uint8_t> crossed);

}  // namespace tarnwick
