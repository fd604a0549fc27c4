#include "core/analysis/averages.h"

#include <algorithm>

#include "core/store/price_text.h"

namespace tarnwick {

namespace {

// One step of an exponential average: (price - v) * k added to v, worked out in double
// and rounded once when stored.
float exponentialStep(float v, float price, float k) {
  return float((double(price) - double(v)) * double(k) + double(v));
}

}  // namespace

AveragePeriods periodsOf(int average1, int average2) {
  return {std::min(average1, average2), std::max(average1, average2)};
}

float smoothingFactor(int period) { return float(2.0 / (double(period) + 1.0)); }

float latestSimpleAverage(const PriceStore& store, int slot, int n) {
  n = std::clamp(n, 1, DayCount);
  const auto row = store.row(slot);
  // Summed from the latest day backwards: with sums above 2^22 the float drops quarter
  // pennies, so the order decides the last bit and has to stay fixed.
  float sum = 0;
  for (int day = DayCount - 1; day >= DayCount - n; --day) sum = float(double(sum) + priceValue(row[day]));
  return float(double(sum) / n);
}

void calcAverage(GraphSeries& series, int period, int slot, AverageType type) {
  if (period < 1 || (slot != 1 && slot != 2)) return;
  const int firstData = series.FirstDataDay;
  const int firstShown = series.FirstShownDay;
  // A simple line starts on the first shown day when enough history lies before it;
  // otherwise, and always for an exponential line, the seed is the first `period` days
  // of the loaded data.
  const bool seedBeforeShown = type == AverageType::Simple && firstShown - period + 1 >= firstData;
  const int start = seedBeforeShown ? firstShown - period + 1 : firstData;
  const int end = start + period - 1;
  if (start < 0 || end >= DayCount) return;

  auto& days = series.days;
  const int index = slot - 1;
  float sum = 0;
  for (int day = start; day <= end; ++day) sum = float(double(sum) + days[day].price);
  days[end].average[index] = float(double(sum) / period);

  if (type == AverageType::Simple) {
    for (int day = end + 1; day < DayCount; ++day) {
      // The entering day added and the leaving day subtracted in one rounding.
      sum = float(double(sum) + days[day].price - days[day - period].price);
      days[day].average[index] = float(double(sum) / period);
    }
  } else {
    const float k = smoothingFactor(period);
    for (int day = end + 1; day < DayCount; ++day)
      days[day].average[index] = exponentialStep(days[day - 1].average[index], days[day].price, k);
  }
}

int averageStartDay(const GraphSeries& series, int period) {
  return series.FirstShownDay - period + 1 > series.FirstDataDay ? series.FirstShownDay
                                                                 : series.FirstDataDay + period - 1;
}

}  // namespace tarnwick
