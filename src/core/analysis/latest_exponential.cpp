// The latest exponential averages, worked for a block of shares side by side: each
// share's recursion is a chain of dependent steps, so one share alone waits on every
// step; sixteen in flight keep the processor busy. Every lane does exactly the float and
// double operations, in the same order, that one share worked alone would.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "core/analysis/averages.h"

namespace tarnwick {

namespace {

// Four shares side by side, one per lane; a block holds BlockGroups of them.
using Floats4 = float __attribute__((vector_size(16)));
using Doubles4 = double __attribute__((vector_size(32)));
using Ints4 = std::int32_t __attribute__((vector_size(16)));
using Prices4 = SharePrice __attribute__((vector_size(8)));
using Prices8 = SharePrice __attribute__((vector_size(16)));
constexpr int Lanes = 4;
constexpr int BlockGroups = 4;
constexpr int BlockShares = Lanes * BlockGroups;
// Rows are read four day columns at a time.
constexpr int ChunkDays = 4;
static_assert(DayCount % ChunkDays == 0);

// The lanes are widened element by element: GCC 12 splits a __builtin_convertvector
// from four floats to four doubles into two halves, even where one instruction does it.

// sum + price per lane, added in double and rounded to float.
Floats4 addRounded(Floats4 sum, Floats4 price) {
  const Doubles4 wideSum = {sum[0], sum[1], sum[2], sum[3]};
  const Doubles4 widePrice = {price[0], price[1], price[2], price[3]};
  return __builtin_convertvector(wideSum + widePrice, Floats4);
}

// One step of an exponential average per lane: (price - v) * k added to v, worked out in
// double and rounded once when stored.
Floats4 exponentialStep(Floats4 v, Floats4 price, double k) {
  const Doubles4 value = {v[0], v[1], v[2], v[3]};
  const Doubles4 widePrice = {price[0], price[1], price[2], price[3]};
  return __builtin_convertvector((widePrice - value) * k + value, Floats4);
}

Prices4 chunkOf(const SharePrice* row, int day) {
  Prices4 prices;
  std::memcpy(&prices, row + day, sizeof prices);
  return prices;
}

// The price values of the four lanes from one half of a day-major pair of days.
Floats4 laneValues(Prices8 quarters, int half) {
  const Ints4 wide = {quarters[4 * half], quarters[4 * half + 1], quarters[4 * half + 2], quarters[4 * half + 3]};
  return __builtin_convertvector(wide, Floats4) * 0.25f;
}

// The price values of the chunk from `day` on of four rows: one Floats4 per day, a lane
// per row. The rows' chunks are transposed as stored prices; rotating a price left by 2
// bits then gives its value in quarter pennies (whole << 2 | quarters), exactly the
// priceValue once converted and quartered.
std::array<Floats4, ChunkDays> chunkValues(const SharePrice* const* rows, int day) {
  const Prices8 rows01 = __builtin_shufflevector(chunkOf(rows[0], day), chunkOf(rows[1], day), 0, 4, 1, 5, 2, 6, 3, 7);
  const Prices8 rows23 = __builtin_shufflevector(chunkOf(rows[2], day), chunkOf(rows[3], day), 0, 4, 1, 5, 2, 6, 3, 7);
  Prices8 days01 = __builtin_shufflevector(rows01, rows23, 0, 1, 8, 9, 2, 3, 10, 11);
  Prices8 days23 = __builtin_shufflevector(rows01, rows23, 4, 5, 12, 13, 6, 7, 14, 15);
  days01 = days01 << 2 | days01 >> 14;
  days23 = days23 << 2 | days23 >> 14;
  return {laneValues(days01, 0), laneValues(days01, 1), laneValues(days23, 0), laneValues(days23, 1)};
}

// The shares of one block and the day on which each lane's averages are seeded.
struct Block {
  std::array<const SharePrice*, BlockShares> rows{};
  // Per day column: bit `lane` when the lower average of the lane is seeded on it, bit
  // BlockShares + lane for the higher one.
  std::array<std::uint32_t, DayCount> seeds{};
  int from = DayCount;  // the first priced day of any lane
  int lastSeed = -1;    // the day column of the last seed
};

// Every lane's latest averages. Before its first price a lane reads zeros, which leave
// its running sum at 0; its averages step along from 0 until their seed overwrites them,
// so a lane's values on its seed day and after depend on its own prices only.
__attribute__((target_clones("avx2", "default"))) void runBlock(const Block& block, AveragePeriods periods,
                                                                float* lower, float* higher) {
  const double kLower = smoothingFactor(periods.lower);
  const double kHigher = smoothingFactor(periods.higher);
  Floats4 sum[BlockGroups] = {};
  Floats4 lowerValue[BlockGroups] = {};
  Floats4 higherValue[BlockGroups] = {};

  // Per day of the chunk from `day` on, the price values of every group.
  using ChunkValues = std::array<std::array<Floats4, BlockGroups>, ChunkDays>;
  auto valuesFrom = [&](int day) {
    ChunkValues values;
    for (int group = 0; group < BlockGroups; ++group) {
      const auto groupValues = chunkValues(&block.rows[std::size_t(group * Lanes)], day);
      for (int i = 0; i < ChunkDays; ++i) values[std::size_t(i)][std::size_t(group)] = groupValues[std::size_t(i)];
    }
    return values;
  };
  auto step = [&](const std::array<Floats4, BlockGroups>& price) {
    for (int group = 0; group < BlockGroups; ++group) {
      lowerValue[group] = exponentialStep(lowerValue[group], price[std::size_t(group)], kLower);
      higherValue[group] = exponentialStep(higherValue[group], price[std::size_t(group)], kHigher);
    }
  };
  // The seed replaces the step just taken: the mean of the `period` days ending today.
  auto seed = [&](std::uint32_t lanes) {
    for (int lane = 0; lane < BlockShares; ++lane) {
      const int group = lane / Lanes, index = lane % Lanes;
      const double laneSum = sum[group][index];
      if (lanes >> lane & 1) lowerValue[group][index] = float(laneSum / periods.lower);
      if (lanes >> (BlockShares + lane) & 1) higherValue[group][index] = float(laneSum / periods.higher);
    }
  };

  // From the chunk of the first priced day: before it every lane reads zeros.
  int day = block.from - block.from % ChunkDays;
  for (; day <= block.lastSeed; day += ChunkDays) {
    const ChunkValues values = valuesFrom(day);
    for (int i = 0; i < ChunkDays; ++i) {
      const auto& price = values[std::size_t(i)];
      for (int group = 0; group < BlockGroups; ++group) sum[group] = addRounded(sum[group], price[std::size_t(group)]);
      step(price);
      if (const std::uint32_t lanes = block.seeds[std::size_t(day + i)]) seed(lanes);
    }
  }
  for (; day < DayCount; day += ChunkDays) {
    const ChunkValues values = valuesFrom(day);
    for (const auto& price : values) step(price);
  }
  for (int lane = 0; lane < BlockShares; ++lane) {
    lower[lane] = lowerValue[lane / Lanes][lane % Lanes];
    higher[lane] = higherValue[lane / Lanes][lane % Lanes];
  }
}

// The row read by the lanes of a block that no share fills.
constexpr std::array<SharePrice, DayCount> NoPrices{};

}  // namespace

void latestExponentialAverages(const PriceStore& store, std::span<const int> slots, AveragePeriods periods,
                               std::span<LatestAverages> out) {
  std::fill(out.begin(), out.end(), LatestAverages{});
  if (periods.lower < 1 || periods.higher < periods.lower) return;
  for (std::size_t start = 0; start < slots.size(); start += BlockShares) {
    const std::size_t count = std::min(slots.size() - start, std::size_t(BlockShares));
    Block block;
    block.rows.fill(NoPrices.data());
    for (std::size_t lane = 0; lane < count; ++lane) {
      const auto row = store.row(slots[start + lane]);
      const int first = int(std::find_if(row.begin(), row.end(), [](SharePrice p) { return p != 0; }) - row.begin());
      // Each average is seeded with the mean of its first `period` days from the first
      // priced day; the latest day has to come after the higher seed.
      if (first + periods.higher >= DayCount) continue;
      out[start + lane].ok = true;
      block.rows[lane] = row.data();
      block.from = std::min(block.from, first);
      block.seeds[std::size_t(first + periods.lower - 1)] |= 1u << lane;
      block.seeds[std::size_t(first + periods.higher - 1)] |= 1u << (BlockShares + lane);
      block.lastSeed = std::max(block.lastSeed, first + periods.higher - 1);
    }
    float lower[BlockShares], higher[BlockShares];
    runBlock(block, periods, lower, higher);
    for (std::size_t lane = 0; lane < count; ++lane) {
      if (!out[start + lane].ok) continue;
      out[start + lane].lower = lower[lane];
      out[start + lane].higher = higher[lane];
    }
  }
}

bool latestExponentialAverages(const PriceStore& store, int slot, AveragePeriods periods, float& lower, float& higher) {
  LatestAverages latest;
  latestExponentialAverages(store, std::span(&slot, 1), periods, std::span(&latest, 1));
  lower = latest.lower;
  higher = latest.higher;
  return latest.ok;
}

}  // namespace tarnwick
