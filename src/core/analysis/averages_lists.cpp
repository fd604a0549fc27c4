#include "core/analysis/averages_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/analysis/exponential_crossing.h"
#include "core/store/price_text.h"

namespace tarnwick {

namespace {

using Row = std::span<const SharePrice, DayCount>;

// Which way an average last moved: up, down, or not at all within the row.
enum class Trend { Rising, Falling, Flat };

float valueAt(Row row, int day) { return priceValue(row[day]); }

// What every share of one build shares: the periods, the filters and the look-back limit.
struct BuildSettings {
  int lower;
  int higher;
  bool crossing;
  int limit;  // the look-back runs while the day column is above this
  bool within;
  double closeness;
  bool rising;
  bool falling;

  // The parallel test applies to the Above list when rising is asked for, to the Below
  // list when falling is.
  bool parallelFor(bool below) const { return below ? falling : rising; }
};

// A share passes the parallel test when both averages last moved its list's way; a
// flat average (no change found) moves neither way and fails either list. The higher
// average is only looked at when the lower one passed.
template <typename LowerTrend, typename HigherTrend>
bool movesInParallel(bool below, LowerTrend lowerTrend, HigherTrend higherTrend) {
  const Trend wanted = below ? Trend::Falling : Trend::Rising;
  return lowerTrend() == wanted && higherTrend() == wanted;
}

// --- Simple averages -----------------------------------------------------------------

// The side of the two simple averages from their sums: below when SH / HP >= SL / LP.
// Cross-multiplied in double, which is exact: the sums are float multiples of a quarter
// below 2^23 and the periods below 2^9.
bool simpleBelow(float lowerSum, float higherSum, int lower, int higher) {
  return double(higherSum) * lower >= double(lowerSum) * higher;
}

// The last move of a simple average of `period`: the latest day whose price differs from
// the price `period` days before it. The search ends at day column `period`, the oldest
// whose comparison stays inside the row.
Trend simpleTrend(Row row, int period) {
  for (int day = DayCount - 1; day >= period; --day)
    if (row[day] != row[day - period])
      return valueAt(row, day) > valueAt(row, day - period) ? Trend::Rising : Trend::Falling;
  return Trend::Flat;
}

// Moves both sums back one day at a time, while the day column is above the limit, and
// tells whether on one of those days the averages stood on the other side. The look-back
// ends before a higher window would start before day column 0; nothing found by then
// counts as no crossing.
bool simpleCrossed(Row row, float lowerSum, float higherSum, bool below, const BuildSettings& s) {
  for (int day = DayCount; day > s.limit; --day) {
    if (simpleBelow(lowerSum, higherSum, s.lower, s.higher) != below) return true;
    const int next = day - 1;
    if (next - s.higher < 0) return false;
    // Windows now end on next - 1: the day `next` leaves, the day before each window enters.
    lowerSum = float(double(lowerSum) + valueAt(row, next - s.lower) - valueAt(row, next));
    higherSum = float(double(higherSum) + valueAt(row, next - s.higher) - valueAt(row, next));
  }
  return simpleBelow(lowerSum, higherSum, s.lower, s.higher) != below;
}

// Where the share belongs, if it is listed at all.
enum class Placement { Above, Below, Neither };

// A run of prices summed as whole quarter pennies: no rounding, so the days may be added
// in any order, several at a time.
std::uint32_t quarterSum(const SharePrice* prices, int count) {
  std::uint32_t sum = 0;
  for (int i = 0; i < count; ++i) sum += quarterCount(prices[i]);
  return sum;
}

// The float sums SL over the LP latest days and SH over the HP latest days, each added
// from the latest day backwards. While a sum of whole quarters stays below 2^24 every
// partial sum on the way is exact in a float, so the backward float sum is the exact sum:
// it is taken as integers. Only larger sums take the float steps, whose rounding depends
// on the order.
struct LatestSums {
  float lower;
  float higher;
};
LatestSums latestSums(Row row, int lower, int higher) {
  const std::uint32_t lowerQuarters = quarterSum(&row[DayCount - lower], lower);
  const std::uint32_t higherQuarters = lowerQuarters + quarterSum(&row[DayCount - higher], higher - lower);
  if (higherQuarters < (std::uint32_t(1) << 24)) return {float(lowerQuarters) * 0.25f, float(higherQuarters) * 0.25f};
  // Each step is one float addition: the sum of two floats rounded once to float is the
  // same whether worked in float or in double first.
  LatestSums sums{0, 0};
  float sum = 0;
  for (int i = 0; i < higher; ++i) {
    sum += valueAt(row, DayCount - 1 - i);
    if (i == lower - 1) sums.lower = sum;
  }
  sums.higher = sum;
  return sums;
}

Placement placeSimple(Row row, const BuildSettings& s) {
  const auto [lowerSum, higherSum] = latestSums(row, s.lower, s.higher);
  const bool below = simpleBelow(lowerSum, higherSum, s.lower, s.higher);

  if (s.within) {
    // |P x HP / SH - 1| > c, multiplied out by SH > 0: every product and the difference
    // are exact in double, so nothing is rounded before the comparison.
    const double latest = valueAt(row, DayCount - 1);
    if (std::fabs(latest * s.higher - double(higherSum)) > s.closeness * double(higherSum)) return Placement::Neither;
  }
  if (s.crossing && !simpleCrossed(row, lowerSum, higherSum, below, s)) return Placement::Neither;
  if (s.parallelFor(below) &&
      !movesInParallel(
          below, [&] { return simpleTrend(row, s.lower); }, [&] { return simpleTrend(row, s.higher); }))
    return Placement::Neither;
  return below ? Placement::Below : Placement::Above;
}

// --- Exponential averages ------------------------------------------------------------

// The value of an exponential average one day earlier: (v - P(day) x k) / (1 - k).
float stepBack(float value, float price, const Smoothing& smoothing) {
  return float((double(value) - double(price) * smoothing.k) / smoothing.complement);
}

// The last move of an exponential average whose latest value is `value`: step back until
// the value changes. A step from day column `day` reads its price, so the last step taken
// is from column 1.
Trend exponentialTrend(Row row, float value, const Smoothing& smoothing) {
  for (int day = DayCount - 1; day >= 1; --day) {
    const float earlier = stepBack(value, valueAt(row, day), smoothing);
    if (earlier != value) return value > earlier ? Trend::Rising : Trend::Falling;
  }
  return Trend::Flat;
}

// An average of period 1 is the price itself: its last move is the latest change of price.
Trend priceTrend(Row row) {
  for (int day = DayCount - 1; day >= 1; --day)
    if (row[day] != row[day - 1]) return valueAt(row, day - 1) >= valueAt(row, day) ? Trend::Falling : Trend::Rising;
  return Trend::Flat;
}

// The price-within filter: |P / EH - 1| <= c, multiplied out by EH > 0; exact in double.
bool nearHigherAverage(Row row, float higherValue, const BuildSettings& s) {
  const double latestPrice = valueAt(row, DayCount - 1);
  return higherValue > 0 && !(std::fabs(latestPrice - double(higherValue)) > s.closeness * double(higherValue));
}

// The list of a share kept by the price-within and crossing filters: the parallel filter
// still applies.
Placement placeExponential(Row row, const LatestAverages& latest, const BuildSettings& s,
                           const ExponentialSettings& e) {
  const bool below = latest.lower <= latest.higher;
  if (s.parallelFor(below) &&
      !movesInParallel(
          below, [&] { return e.lowerIsPrice ? priceTrend(row) : exponentialTrend(row, latest.lower, e.lower); },
          [&] { return exponentialTrend(row, latest.higher, e.higher); }))
    return Placement::Neither;
  return below ? Placement::Below : Placement::Above;
}

// Where each of `slots` belongs with exponential averages. Their latest averages, and the
// crossing look-back of those the price-within filter keeps, are worked for blocks of
// shares side by side.
std::vector<Placement> exponentialPlacements(const PriceStore& store, std::span<const int> slots,
                                             const BuildSettings& s) {
  const ExponentialSettings e{Smoothing(s.lower), Smoothing(s.higher), !(Smoothing(s.lower).complement > 0)};
  std::vector<LatestAverages> latest(slots.size());
  latestExponentialAverages(store, slots, {s.lower, s.higher}, latest);

  std::vector<std::size_t> kept;  // indexes into slots
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (latest[i].ok && (!s.within || nearHigherAverage(store.row(slots[i]), latest[i].higher, s))) kept.push_back(i);
  if (s.crossing) {
    std::vector<int> keptSlots;
    std::vector<LatestAverages> keptLatest;
    for (const std::size_t i : kept) {
      keptSlots.push_back(slots[i]);
      keptLatest.push_back(latest[i]);
    }
    // The look-back takes in the day column before the limit as well.
    std::vector<std::uint8_t> crossed(kept.size());
    exponentialCrossings(store, keptSlots, keptLatest, e, std::max(s.limit - 1, 0), crossed);
    std::size_t count = 0;
    for (std::size_t j = 0; j < kept.size(); ++j)
      if (crossed[j] != 0) kept[count++] = kept[j];
    kept.resize(count);
  }

  std::vector<Placement> placements(slots.size(), Placement::Neither);
  for (const std::size_t i : kept) placements[i] = placeExponential(store.row(slots[i]), latest[i], s, e);
  return placements;
}

constexpr int PrefetchAhead = 4;

// Asks for the cache lines of the `days` latest day columns of a row.
void prefetchLatestDays(Row row, int days) {
  constexpr int LineValues = 64 / sizeof(SharePrice);
  for (int day = DayCount - days; day < DayCount; day += LineValues) __builtin_prefetch(&row[day]);
  __builtin_prefetch(&row[DayCount - 1]);
}

std::vector<Placement> simplePlacements(const PriceStore& store, std::span<const int> slots, const BuildSettings& s) {
  std::vector<Placement> placements(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // The rows lie too far apart for the processor to fetch the next one unasked: the
    // latest days of a row a few shares on are fetched while this one is worked on.
    if (i + PrefetchAhead < slots.size()) prefetchLatestDays(store.row(slots[i + PrefetchAhead]), s.higher);
    placements[i] = placeSimple(store.row(slots[i]), s);
  }
  return placements;
}

}  // namespace

UpDownLists averagesLists(const PriceStore& store, const AverageListSettings& settings,
                          const std::vector<bool>& pennies) {
  UpDownLists lists;
  const int lower = settings.periods.lower;
  const int higher = settings.periods.higher;
  // Equal periods give no lists; periods outside the row give nothing to compare.
  if (lower < 1 || lower >= higher || higher > DayCount) return lists;

  const int crossingDays = std::clamp(settings.crossingDays, 1, DayCount);
  const BuildSettings build{
      lower,
      higher,
      settings.recentCrossing,
      settings.recentCrossing ? DayCount - crossingDays : DayCount,
      settings.priceWithin,
      double(float(settings.percentDiff / 100.0)),
      settings.rising,
      settings.falling,
  };
  // The shares looked at: listed, in scope and priced HP days before the latest day.
  std::vector<int> slots;
  for (int slot = store.DelistedCount; slot < store.ShareCount(); ++slot) {
    if (settings.scope != Scope::AllShares && !inScope(settings.scope, pennies[std::size_t(slot)])) continue;
    if (store.row(slot)[DayCount - higher] != 0) slots.push_back(slot);
  }
  const std::vector<Placement> placements = settings.type == AverageType::Simple
                                                ? simplePlacements(store, slots, build)
                                                : exponentialPlacements(store, slots, build);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (placements[i] == Placement::Above) lists.above.push_back(slots[i]);
    if (placements[i] == Placement::Below) lists.below.push_back(slots[i]);
  }
  return lists;
}

}  // namespace tarnwick
