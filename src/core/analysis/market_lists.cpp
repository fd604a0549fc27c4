#include "core/analysis/market_lists.h"

#include "core/analysis/vector_kernel.h"

namespace tarnwick {

namespace {

// Adds one row's price values to the running sum of each day: eight days at a time where
// the processor has AVX2, four with the baseline's SSE2.
TARNWICK_VECTOR_KERNEL void addRow(float* sums, const SharePrice* prices) {
  for (int day = 0; day < DayCount; ++day) sums[day] += priceValue(prices[day]);
}

}  // namespace

std::vector<float> allShareAverage(const PriceStore& store, Scope scope, const std::vector<bool>& pennies) {
  std::vector<float> average(DayCount, 0.0f);
  const int listed = store.ShareCount() - store.DelistedCount;
  // With no listed share there is nothing to average over: the series stays 0
  // rather than dividing by zero.
  if (listed <= 0) return average;

  // Row by row in slot order, so each day's 32-bit sum is accumulated in slot order
  // (the rounding of a float sum depends on that order) while the matrix is read
  // contiguously.
  for (int slot = 0; slot < store.ShareCount(); ++slot) {
    if (!inScope(scope, pennies[std::size_t(slot)])) continue;
    addRow(average.data(), store.row(slot).data());
  }
  // The divisor is every listed share, whatever the scope.
  const float divisor = float(listed);
  for (float& value : average) value /= divisor;
  return average;
}

std::vector<int> recentIssues(const PriceStore& store, int days, Scope scope, const std::vector<bool>& pennies) {
  // Column `last` is the latest one before the `days` latest columns. For days =
  // DayCount it is -1: nothing is examined and every listed share counts.
  int last = DayCount - 1 - days;
  if (last >= DayCount - 1) last = DayCount - 2;

  std::vector<int> slots;
  for (int slot = store.DelistedCount; slot < store.ShareCount(); ++slot) {
    if (!inScope(scope, pennies[std::size_t(slot)])) continue;
    const auto prices = store.row(slot);
    // The oldest column is not examined: a price there does not make a share old.
    int day = last;
    while (day >= 1 && prices[day] == 0) --day;
    if (day < 1) slots.push_back(slot);
  }
  return slots;
}

}  // namespace tarnwick
