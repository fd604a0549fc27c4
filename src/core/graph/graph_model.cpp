#include "core/graph/graph_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "core/store/price_text.h"

namespace tarnwick {

namespace {

constexpr std::string_view MonthNames = "JanFebMarAprMayJunJulAugSepOctNovDec";
// Months are named by three letters when each month gets more than this many pixels.
constexpr int MonthNameWidth = 28;
constexpr float PriceSteps[] = {0.25f, 0.5f, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};

int monthOf(MarketDate date) { return (date >> 5) & 15; }

// The three letters of month 1..12; nothing for a date whose month field is not a month
// (an unset date column).
std::string_view monthName(int month) {
  if (month < 1 || month > 12) return {};
  return MonthNames.substr(std::size_t(month - 1) * 3, 3);
}

// The market average of a day column; 0 where the series is shorter than the day range.
float marketValue(const std::vector<float>& marketAverage, int day) {
  return day >= 0 && std::size_t(day) < marketAverage.size() ? marketAverage[std::size_t(day)] : 0.0f;
}

bool validSlot(const PriceStore& store, int share) { return share >= 0 && share < store.ShareCount(); }

SharePrice storedPrice(const PriceStore& store, int share, int day) {
  return validSlot(store, share) ? store.row(share)[day] : SharePrice(0);
}

// Round(100 * latest / previous) - 100 with its sign: "+5", "-5", "0". A previous value of
// 0 gives no change rather than a division by zero.
std::string changeText(double latest, double previous) {
  int change = 0;
  if (previous != 0) {
    const double ratio = 100.0 * latest / previous;
    if (std::isfinite(ratio)) change = int(roundHalfEven(ratio)) - 100;
  }
  return signedText(change);
}

// The name as the title shows it: without its trailing blanks.
std::string labelName(std::string_view name) {
  return std::string(name.substr(0, name.find_last_not_of(' ') + 1));  // npos + 1 == 0: an all-blank name
}

}  // namespace

int GraphModel::slotPeriod(int slot) const {
  if (averageCount == 2) return slot == 1 ? periods.lower : slot == 2 ? periods.higher : 0;
  if (averageCount == 1 && slot == 1) return periods.higher;
  return 0;
}

int GraphModel::firstDrawnDay(int slot) const {
  if (slot == 0) return series.FirstShownDay;
  const int period = slotPeriod(slot);
  // A slot not in use is drawn from past the last day column: not at all.
  return period > 0 ? averageStartDay(series, period) : DayCount;
}

float GraphModel::value(int slot, int day) const {
  const GraphPoint& point = series.days[std::size_t(day)];
  return slot == 0 ? point.price : point.average[slot == 1 ? 0 : 1];
}

GraphModel calculateGraph(const PriceStore& store, const std::vector<float>& marketAverage,
                          const GraphRequest& request) {
  GraphModel model;
  // A month count the spin edit cannot hold (0 or 99 typed over it) is taken into its
  // bounds, so the range always covers 1..24 months of day columns; the date axis labels
  // are worked out for the same count.
  // The range never reaches into day columns without a date (a store built from a shorter
  // history), so the graph spreads the days there are over its width.
  model.months = std::clamp(request.months, 1, 24);
  const int firstDay = std::min(firstMarketDay(store), DayCount - 1);
  model.GraphSpan = std::min(model.months * DayCount / 24, DayCount - firstDay);
  int first = DayCount - model.GraphSpan;

  model.periods = periodsOf(std::clamp(request.periods.lower, 1, DayCount - 1),
                            std::clamp(request.periods.higher, 1, DayCount - 1));
  const int higher = model.periods.higher;

  // A simple average needs only the higher period's days before the range; an
  // exponential one runs from the start of the stored history.
  GraphSeries& series = model.series;
  series.FirstDataDay = request.type == AverageType::Simple && first > higher ? first - higher + 1 : 0;
  series.FirstDataDay = std::max(series.FirstDataDay, firstDay);

  if (!request.marketAverage) {
    // A share is loaded from its first price on, and drawn from there when that lies
    // inside the range. A share with no price left stops at the last day column.
    while (series.FirstDataDay < DayCount - 1 && storedPrice(store, request.share, series.FirstDataDay) == 0)
      ++series.FirstDataDay;
    first = std::max(first, series.FirstDataDay);
  }
  series.FirstShownDay = first;

  for (int day = series.FirstDataDay; day < DayCount; ++day) {
    series.days[std::size_t(day)].price =
        request.marketAverage ? marketValue(marketAverage, day) : priceValue(storedPrice(store, request.share, day));
  }

  // The averages by the legend's rule: both when the periods differ and the lower one
  // is more than a day, else the higher one alone when it is more than a day.
  const int lower = model.periods.lower;
  if (1 < lower && lower < higher) {
    calcAverage(series, lower, 1, request.type);
    calcAverage(series, higher, 2, request.type);
    model.averageCount = 2;
  } else if (higher > 1) {
    calcAverage(series, higher, 1, request.type);
    model.averageCount = 1;
  }

  // The price range over everything drawn: slot 2, slot 1, then the price.
  float low = model.value(0, series.FirstShownDay);
  float high = low;
  for (int slot = model.averageCount; slot >= 0; --slot) {
    for (int day = model.firstDrawnDay(slot); day < DayCount; ++day) {
      const float value = model.value(slot, day);
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  // The next quarter penny strictly above the maximum, and the nearest quarter penny to
  // the minimum lowered by one quarter: the range is never narrower than a quarter.
  model.GraphMax = float((std::trunc(4.0 * double(high)) + 1.0) / 4.0);
  model.GraphMin = float((roundHalfEven(4.0 * double(low)) - 1.0) / 4.0);
  return model;
}

GraphScale::GraphScale(const GraphModel& model, int width, int height)
    : width(width),
      height(height),
      span(model.GraphSpan),
      xScale(float(double(width - GraphLeftMargin - GraphRightMargin) / double(model.GraphSpan))),
      yScale(float(double(height - GraphBottomMargin - GraphTopMargin) /
                   (double(model.GraphMax) - double(model.GraphMin)))),
      min(model.GraphMin),
      plotBottom(height - GraphBottomMargin) {}

int GraphScale::dayToX(int day) const {
  return int(roundHalfEven(double(day - (DayCount - span)) * double(xScale))) + GraphLeftMargin;
}

int GraphScale::priceToY(float value) const {
  return plotBottom - int(roundHalfEven((double(value) - double(min)) * double(yScale)));
}

PriceTicks priceTicks(float graphMin, float graphMax) {
  PriceTicks ticks;
  // The first step that divides the range into at most 13 intervals; the largest one
  // when none does.
  ticks.step = PriceSteps[std::size(PriceSteps) - 1];
  for (const float step : PriceSteps) {
    if ((double(graphMax) - double(graphMin)) / step <= MaxPriceIntervals) {
      ticks.step = step;
      break;
    }
  }
  if (!std::isfinite(graphMin) || !std::isfinite(graphMax)) return ticks;

  const float step = ticks.step;
  // The lowest multiple of the step within the range; adding 0 turns a -0 into 0.
  float tick = float(std::trunc(double(graphMin) / step) * step) + 0.0f;
  if (tick < graphMin) tick = float(double(tick) + step);
  for (; tick <= graphMax; tick = float(double(tick) + step)) ticks.values.push_back(tick);
  return ticks;
}

std::string tickLabel(float value) {
  if (value == 0) value = 0;  // no "-0"
  char buffer[64];
  // Fixed notation with the fewest digits that read back as the same float.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

namespace {

// Which months are labelled: every `step`th month from month `first` (0 for January).
struct LabelledMonths {
  int step = 1, first = 0;
  bool has(int month) const { return month >= 1 && (month - 1) % step == first; }
};
constexpr int LabelSteps[] = {1, 2, 3, 4, 6, 12};

// A run's label as named or by its first letter; nothing for a run without a month.
std::string runLabel(const MonthRun& run, bool names) {
  const std::string_view name = monthName(run.month);
  return std::string(names ? name : name.substr(0, 1));
}

// The label's left edge centred in the run; nullopt when it would come closer to either
// mark than the clearance.
std::optional<int> centredLabelX(const MonthRun& run, int labelWidth) {
  const int labelX = (run.markX + run.endX - labelWidth) / 2;
  const bool clear =
      labelX - run.markX - 1 >= MonthLabelClearance && run.endX - labelX - labelWidth >= MonthLabelClearance;
  return clear ? std::optional(labelX) : std::nullopt;
}

// Whether every whole month the set labels has room for its label. The runs at either end
// may be parts of months; they never decide.
bool wholeMonthsFit(const std::vector<MonthRun>& runs, bool names, const LabelledMonths& months,
                    const std::function<int(const std::string&)>& textWidth) {
  for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
    const MonthRun& run = runs[i];
    if (months.has(run.month) && !centredLabelX(run, textWidth(runLabel(run, names)))) return false;
  }
  return true;
}

// The smallest step, and its first set of months, whose letters all fit; nullopt when
// not even one letter a year fits.
std::optional<LabelledMonths> letteredMonths(const std::vector<MonthRun>& runs,
                                             const std::function<int(const std::string&)>& textWidth) {
  for (const int step : LabelSteps)
    for (int first = 0; first < step; ++first)
      if (wholeMonthsFit(runs, false, {step, first}, textWidth)) return LabelledMonths{step, first};
  return std::nullopt;
}

}  // namespace

std::vector<MonthRun> monthRuns(const PriceStore& store, const GraphModel& model, const GraphScale& scale,
                                int monthCount, const std::function<int(const std::string&)>& textWidth) {
  std::vector<MonthRun> runs;
  int previousX = GraphLeftMargin;
  // The runs begin at the range start, not at the first shown day, so the date axis is
  // the same for every share.
  for (int day = model.rangeStart(); day < DayCount;) {
    const int month = monthOf(store.DayDates[std::size_t(day)]);
    int end = day + 1;
    while (end < DayCount && monthOf(store.DayDates[std::size_t(end)]) == month) ++end;
    MonthRun run;
    run.month = monthName(month).empty() ? 0 : month;
    run.markX = previousX;
    run.endX = scale.dayToX(end);
    runs.push_back(run);
    previousX = run.endX;
    day = end;
  }

  // Three letters only where the width divided by the month count is more than their
  // width; a count outside 1..24 counts as 12, so it never divides by 0.
  if (monthCount < 1 || monthCount > 24) monthCount = 12;
  const bool names = scale.width / monthCount > MonthNameWidth && wholeMonthsFit(runs, true, {}, textWidth);
  const std::optional<LabelledMonths> labelled =
      names ? std::optional(LabelledMonths{}) : letteredMonths(runs, textWidth);
  if (!labelled) return runs;  // too narrow for any letter

  for (MonthRun& run : runs) {
    if (!labelled->has(run.month)) continue;
    std::string label = runLabel(run, names);
    if (const auto labelX = centredLabelX(run, textWidth(label))) {
      run.label = std::move(label);
      run.labelX = *labelX;
    }
  }
  return runs;
}

std::optional<GraphTip> graphTip(const PriceStore& store, const GraphModel& model, int width, int height, int x,
                                 int y) {
  if (x < GraphLeftMargin || x >= width - GraphRightMargin || y <= 0 || y >= height - 2) return std::nullopt;
  // The inverse of dayToX. Inside the plot area the width is more than 52, so the
  // divisor is positive.
  const int plotWidth = width - GraphLeftMargin - GraphRightMargin;
  const int k = int(roundHalfEven(double((x - GraphLeftMargin) * model.GraphSpan) / plotWidth));
  if (k >= model.GraphSpan) return std::nullopt;

  GraphTip tip;
  tip.day = k + model.rangeStart();
  const CalendarDate date = marketDateParts(store.DayDates[std::size_t(tip.day)]);
  tip.text =
      std::to_string(date.day) + "-" + std::string(monthName(date.month)) + "-" + std::to_string(date.year) + ": ";
  // Before the first loaded day (a share first priced inside the range) the series
  // holds nothing of this share: the tip shows the date without a value.
  tip.text += tip.day < model.series.FirstDataDay ? std::string("-") : penceText(model.value(0, tip.day));
  return tip;
}

std::string graphTitle(const PriceStore& store, const std::vector<float>& marketAverage, bool marketAverageShown,
                       int share, const std::string& shareName) {
  constexpr int Latest = DayCount - 1;
  if (marketAverageShown) {
    return "AllShareAvg (" + changeText(marketValue(marketAverage, Latest), marketValue(marketAverage, Latest - 1)) +
           "%)";
  }
  const std::string name = labelName(shareName);
  const SharePrice latest = storedPrice(store, share, Latest);
  if (share < store.DelistedCount || latest == 0) return name + " (Delisted?)";
  // No price the day before (a share listed yesterday) reads as no change.
  const SharePrice previous = storedPrice(store, share, Latest - 1);
  const std::string change = previous == 0 ? "0" : changeText(priceValue(latest), priceValue(previous));
  return name + " (" + change + "% @ " + priceText(latest) + "p)";
}

// A day column without a date (before the history began) shows blank.
std::string priceRowDate(const PriceStore& store, int day) {
  const MarketDate date = store.DayDates[std::size_t(day)];
  return date == 0 ? std::string() : marketDateText(date);
}

std::string priceRowValue(const PriceStore& store, const std::vector<float>& marketAverage, bool marketAverageShown,
                          int share, int day) {
  if (store.DayDates[std::size_t(day)] == 0) return {};
  if (marketAverageShown) return penceText(marketValue(marketAverage, day));
  return priceText(storedPrice(store, share, day));
}

}  // namespace tarnwick
