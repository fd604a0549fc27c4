#include "core/analysis/highs_lows.h"

#include <algorithm>

#include "core/store/price_text.h"

namespace tarnwick {

namespace {

// A price in whole quarter pennies: the 16 bits rotated left by two, which puts the
// quarter below the whole pence. Ordered as the price values are, and cheap enough to
// take of a whole row at once.
std::uint16_t quarterPennies(SharePrice price) { return std::uint16_t(price << 2 | price >> 14); }

}  // namespace

int monthsWindowStart(int months) { return DayCount - months * DayCount / 24; }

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

    // Days without a price in the window take no part: 0 never raises the high, and the
    // low is taken one below each value, where 0 wraps round to the largest. The latest
    // day is always priced. (Branch-free, so the compiler can sweep the row in vectors.)
    std::uint16_t highest = 0, lowestLessOne = 0xFFFF;
    for (int day = windowStart; day < DayCount; ++day) {
      const std::uint16_t value = quarterPennies(prices[day]);
      highest = std::max(highest, value);
      lowestLessOne = std::min(lowestLessOne, std::uint16_t(value - 1));
    }
    const int lowest = lowestLessOne + 1;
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
