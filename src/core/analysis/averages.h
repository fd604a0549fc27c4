// The two moving averages of a share's closing prices: simple and exponential, on the
// latest day for the lists and the portfolio, and over a day range for the graph.
// All sums and recursions are held as 32-bit floats, each step rounded when stored.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/store/price_store.h"

namespace tarnwick {

enum class AverageType { Simple, Exponential };

// The smaller and the larger of the two average spin edits, each 1..499.
struct AveragePeriods {
  int lower = 28;
  int higher = 87;
};
AveragePeriods periodsOf(int average1, int average2);

// The smoothing factor of an exponential average of period p: 2 / (p + 1) as a float.
float smoothingFactor(int period);

// The sum of the price values of the n latest day columns, from the latest backwards,
// divided by n.
float latestSimpleAverage(const PriceStore& store, int slot, int n);

// The exponential averages of both periods on the latest day column, each seeded with
// the simple mean of the first `period` days from the share's first priced day. False,
// with both outputs 0, when there is no price or the history is shorter than the
// higher period.
bool latestExponentialAverages(const PriceStore& store, int slot, AveragePeriods periods, float& lower, float& higher);

// The same for many shares at once, worked side by side: out[i] is what the one-share
// form gives for slots[i] (out holds as many entries as slots).
struct LatestAverages {
  float lower = 0;
  float higher = 0;
  bool ok = false;
};
void latestExponentialAverages(const PriceStore& store, std::span<const int> slots, AveragePeriods periods,
                               std::span<LatestAverages> out);

// Both averages of many shares, worked side by side as above, on every day column from
// `fromDay` (0 to DayCount - 1) through the latest: for slots[i] on `day`, lower[i * n +
// day - fromDay] and higher[i * n + day - fromDay], n = DayCount - fromDay, each 0 before
// its seed. ok[i] is 0, and nothing is written, where the one-share form gives false.
void exponentialAverageLines(const PriceStore& store, std::span<const int> slots, AveragePeriods periods, int fromDay,
                             std::span<float> lower, std::span<float> higher, std::span<std::uint8_t> ok);

// One day of the graph: the price value and the averages in slots 1 and 2.
struct GraphPoint {
  float price = 0;
  float average[2] = {0, 0};
};

// What the graph shows: a record per day column, filled from FirstDataDay on, drawn
// from FirstShownDay on.
struct GraphSeries {
  std::array<GraphPoint, DayCount> days{};
  int FirstDataDay = 0;
  int FirstShownDay = 0;
};

// Writes the average of `period` (1..499) into slot 1 or 2 of the series from its first
// computable day column through DayCount - 1.
void calcAverage(GraphSeries& series, int period, int slot, AverageType type);

// The first day column from which the line of an average of `period` is drawn.
int averageStartDay(const GraphSeries& series, int period);

}  // namespace tarnwick
