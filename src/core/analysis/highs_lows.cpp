#include "core/analysis/highs_lows.h"

#include <algorithm>
#include <cstdint>

#include "core/analysis/vector_kernel.h"
#include "core/store/price_text.h"

namespace tarnwick {

namespace {

// The highest price of a run of days in quarter pennies (16 bits each, cheap to take of a
// whole row at once), and the lowest less one. Days without a price take no part: 0 never
// raises the high, and taking one below each value wraps 0 round to the largest.
// Branch-free, so that the row is swept in vectors: sixteen prices at a time where the
// processor has AVX2, eight with the baseline's SSE2, whose 16-bit minimum and maximum are
// signed ones - hence the values compared with their top bit flipped, which orders them as
// signed numbers exactly as they were unsigned.
struct QuarterPennyRange {
  std::uint16_t highest;
  std::uint16_t lowestLessOne;
};
TARNWICK_VECTOR_KERNEL QuarterPennyRange quarterPennyRange(const SharePrice* prices, int count) {
  constexpr std::uint16_t TopBit = 0x8000;
  std::int16_t highest = INT16_MIN, lowestLessOne = INT16_MAX;
  for (int day = 0; day < count; ++day) {
    const std::uint16_t value = quarterPennies(prices[day]);
    highest = std::max(highest, std::int16_t(value ^ TopBit));
    lowestLessOne = std::min(lowestLessOne, std::int16_t(std::uint16_t(value - 1) ^ TopBit));
  }
  return {std::uint16_t(highest ^ TopBit), std::uint16_t(lowestLessOne ^ TopBit)};
}

}  // namespace

HighLowLists highLowLists(const PriceStore& store, int percent, int months, Scope scope,
                          const std::vector<bool>& pennies) {
  HighLowLists lists;
  const float closeness = float(percent) / 100.0f;
  const int windowStart = monthsWindowStart(months);

  // Delisted slots are walked too; they have no latest price and so drop out.
  for (int slot = store.ShareCount() - 1; slot >= 0; --slot) {
    const auto prices = store.row(slot);
    if (prices[DayCount - 1] == 0) continue;
    if (!inScope(scope, pennies[std::size_t(slot)])) continue;

    // The latest day is always priced, so the window has a high and a low.
    const QuarterPennyRange range = quarterPennyRange(&prices[windowStart], DayCount - windowStart);
    const int highest = range.highest, lowest = range.lowestLessOne + 1;
    // Quarter pennies below 2^24 turn into float prices exactly.
    const float last = priceValue(prices[DayCount - 1]);
    const float high = float(highest) * 0.25f, low = float(lowest) * 0.25f;

    const float belowHigh = float(1.0 - double(last) / double(high));
    const float aboveLow = float(double(last) / double(low) - 1.0);
    // A share close to both extremes goes to the nearer one, to the low on a tie.
    if (aboveLow <= closeness && aboveLow <= belowHigh)
      lists.nearLow.push_back(slot);
    else if (belowHigh <= closeness)
      lists.nearHigh.push_back(slot);
  }
  return lists;
}

}  // namespace tarnwick
