// What the graph shows and how it maps onto pixels: the range of day columns, the values
// and averages loaded for it, the price range, the price-axis ticks, the month runs of
// the date axis, and the tip's text. Pure arithmetic on 32-bit floats, halves to even.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/averages.h"

namespace tarnwick {

constexpr int GraphLeftMargin = 42;
constexpr int GraphRightMargin = 10;
constexpr int GraphTopMargin = 10;
constexpr int GraphBottomMargin = 17;
constexpr int MaxPriceIntervals = 13;

// What the graph is asked to show.
struct GraphRequest {
  int months = 24;            // the graph's range, 1..24 (other values are taken into 1..24)
  bool marketAverage = true;  // the market average rather than a share
  int share = 0;              // the share's slot when not the market average
  AveragePeriods periods;
  AverageType type = AverageType::Simple;
};

// The result of one computation: the series, the first days, and the price range.
struct GraphModel {
  int months = 24;           // the month count the range was worked out for, 1..24
  int GraphSpan = DayCount;  // day columns covered: months * DayCount / 24
  GraphSeries series;        // with FirstDataDay and FirstShownDay
  int averageCount = 0;      // 0, 1 (period `periods.higher` in slot 1) or 2 (lower in 1, higher in 2)
  AveragePeriods periods;
  float GraphMin = 0;
  float GraphMax = 0.25f;

  int rangeStart() const { return DayCount - GraphSpan; }
  // The period of the average in slot 1 or 2.
  int slotPeriod(int slot) const;
  // The first day column drawn for the price (slot 0) or an average slot (1, 2).
  int firstDrawnDay(int slot) const;
  // The value of the price (slot 0) or an average slot on a day column.
  float value(int slot, int day) const;
};

// Loads the range, the values, the averages and the rounded price range.
GraphModel calculateGraph(const PriceStore& store, const std::vector<float>& marketAverage,
                          const GraphRequest& request);

// The pixel mapping for a paint box of the given size.
struct GraphScale {
  int width = 0, height = 0;
  int span = DayCount;
  float xScale = 0, yScale = 0;
  float min = 0;
  int plotBottom = 0;

  GraphScale(const GraphModel& model, int width, int height);
  int dayToX(int day) const;
  int priceToY(float value) const;
};

// The price-axis ticks from the lowest up, and the step between them.
struct PriceTicks {
  float step = 0;
  std::vector<float> values;
};
PriceTicks priceTicks(float graphMin, float graphMax);
// A tick's label: the value in the shortest decimal form (0.25, 2.5, 100).
std::string tickLabel(float value);

// Blank pixel columns that stay at least between a month's label and each of its marks.
constexpr int MonthLabelClearance = 1;

// One month run of the date axis: its month, the marks (and grid lines) at its start and
// its end, and its label where the month is labelled.
struct MonthRun {
  int month = 0;      // 1..12; 0 for day columns without a date
  int markX = 0;      // the mark at the run's start
  int endX = 0;       // the next run's mark; the plot's right edge for the last run
  std::string label;  // empty when the month is not labelled
  int labelX = 0;     // the label's left edge: centred between markX and endX
};
// The runs of the date axis and their labels. Every label stands centred in its month's
// run, clear of both marks. Months are named by three letters when the graph is wide
// enough for that and every whole month's name fits; else by their first letter. When
// some whole month's letter does not fit, every 2nd, 3rd, 4th, 6th or 12th month is
// labelled (the smallest step, and the first set of months of that step, whose letters all
// fit), so the labels stay regular; the runs at either end, often parts of months, are
// labelled in the same rhythm where theirs fits. `monthCount` is the month count of the
// model's range (a count outside 1..24 counts as 12); `textWidth` measures a label in the
// paint box's font.
std::vector<MonthRun> monthRuns(const PriceStore& store, const GraphModel& model, const GraphScale& scale,
                                int monthCount, const std::function<int(const std::string&)>& textWidth);

// The tip at a point of the paint box: the day column under it and its text
// ("7-Mar-2005: 123½"); nullopt outside the plot area or the range.
struct GraphTip {
  int day = 0;
  std::string text;
};
std::optional<GraphTip> graphTip(const PriceStore& store, const GraphModel& model, int width, int height, int x, int y);

// The title line above the graph, the text as the user reads it.
std::string graphTitle(const PriceStore& store, const std::vector<float>& marketAverage, bool marketAverageShown,
                       int share, const std::string& shareName);

// The two texts of a price-row column: the date, and the price or the market average.
std::string priceRowDate(const PriceStore& store, int day);
std::string priceRowValue(const PriceStore& store, const std::vector<float>& marketAverage, bool marketAverageShown,
                          int share, int day);

}  // namespace tarnwick
