// The bounds and the first value of each spin edit, in one table that the window's
// sheets, its saved settings and tarnwick-scan's options all read.
#pragma once

namespace tarnwick {

struct SpinRange {
  int min, max, defaultValue;
  int clamp(int value) const { return value < min ? min : value > max ? max : value; }
};

// Averages sheet: the two averages' periods in market days, how many days back a crossing
// counts as recent, and how close (in percent) a price must lie to the average.
constexpr SpinRange Average1Range{1, 499, 28};
constexpr SpinRange Average2Range{1, 499, 87};
constexpr SpinRange CrossingRange{1, 99, 1};
constexpr SpinRange PercentDiffRange{0, 99, 0};
// Highs/lows sheet: within how many percent of the high or low, over how many months.
constexpr SpinRange HighLowPercentRange{0, 99, 0};
constexpr SpinRange HighLowMonthsRange{1, 24, 24};
// The graph's range in months.
constexpr SpinRange GraphMonthsRange{1, 24, 24};
// The Recent issues list: shares added within how many market days.
constexpr SpinRange RecentDaysRange{1, 500, 1};

}  // namespace tarnwick
