// The exponential averages on the latest day column, or on every day column from a given
// one on, worked for blocks of sixteen shares side by side.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/analysis/averages.h"
#include "core/analysis/share_lanes.h"
#include "core/analysis/vector_kernel.h"

namespace tarnwick {

namespace {

using namespace lanes;

constexpr int BlockGroups = 4;  // vectors of four shares in flight
constexpr int BlockShares = Lanes * BlockGroups;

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

// The shares of one block and the day on which each lane's averages are seeded.
struct Block {
  std::array<const SharePrice*, BlockShares> rows{};
  // Per day column: bit `lane` when the lower average of the lane is seeded on it, bit
  // BlockShares + lane for the higher one.
  std::array<std::uint32_t, DayCount> seeds{};
  int from = DayCount;  // the first priced day of any lane
  int lastSeed = -1;    // the day column of the last seed
};

// Every lane's averages on the day columns from `fromDay` on, lower[lane * days + day -
// fromDay] for days = DayCount - fromDay (and higher alike). Before its first price a lane
// reads zeros, which leave its running sum at 0; its averages step along from 0 until
// their seed overwrites them, so a lane's values on its seed day and after depend on its
// own prices only. Days before the chunk of the block's first price are not written.
TARNWICK_VECTOR_KERNEL void runBlock(const Block& block, AveragePeriods periods, int fromDay, float* lower,
                                     float* higher) {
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
  auto seed = [&](std::uint32_t seeded) {
    for (int lane = 0; lane < BlockShares; ++lane) {
      const int group = lane / Lanes, index = lane % Lanes;
      const double laneSum = sum[group][index];
      if (seeded >> lane & 1) lowerValue[group][index] = float(laneSum / periods.lower);
      if (seeded >> (BlockShares + lane) & 1) higherValue[group][index] = float(laneSum / periods.higher);
    }
  };

  const int days = DayCount - fromDay;
  auto record = [&](int day) {
    if (day < fromDay) return;
    for (int lane = 0; lane < BlockShares; ++lane) {
      lower[lane * days + day - fromDay] = lowerValue[lane / Lanes][lane % Lanes];
      higher[lane * days + day - fromDay] = higherValue[lane / Lanes][lane % Lanes];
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
      if (const std::uint32_t seeded = block.seeds[std::size_t(day + i)]) seed(seeded);
      record(day + i);
    }
  }
  for (; day < DayCount; day += ChunkDays) {
    const ChunkValues values = valuesFrom(day);
    for (int i = 0; i < ChunkDays; ++i) {
      step(values[std::size_t(i)]);
      record(day + i);
    }
  }
}

// Runs `slots` block by block and hands each slot that has the history, with its first
// priced day and its lines from `fromDay` on, to `take(i, first, lower, higher)`.
template <class Take>
void runBlocks(const PriceStore& store, std::span<const int> slots, AveragePeriods periods, int fromDay, Take take) {
  if (periods.lower < 1 || periods.higher < periods.lower) return;
  const std::size_t days = std::size_t(DayCount - fromDay);
  std::vector<float> lower(BlockShares * days), higher(BlockShares * days);
  for (std::size_t start = 0; start < slots.size(); start += BlockShares) {
    const std::size_t count = std::min(slots.size() - start, std::size_t(BlockShares));
    Block block;
    block.rows.fill(NoPrices.data());
    std::array<int, BlockShares> firsts;
    firsts.fill(DayCount);
    for (std::size_t lane = 0; lane < count; ++lane) {
      const auto row = store.row(slots[start + lane]);
      const int first = int(std::find_if(row.begin(), row.end(), [](SharePrice p) { return p != 0; }) - row.begin());
      // Each average is seeded with the mean of its first `period` days from the first
      // priced day; the latest day has to come after the higher seed.
      if (first + periods.higher >= DayCount) continue;
      firsts[lane] = first;
      block.rows[lane] = row.data();
      block.from = std::min(block.from, first);
      block.seeds[std::size_t(first + periods.lower - 1)] |= 1u << lane;
      block.seeds[std::size_t(first + periods.higher - 1)] |= 1u << (BlockShares + lane);
      block.lastSeed = std::max(block.lastSeed, first + periods.higher - 1);
    }
    runBlock(block, periods, fromDay, lower.data(), higher.data());
    for (std::size_t lane = 0; lane < count; ++lane)
      if (firsts[lane] < DayCount) take(start + lane, firsts[lane], &lower[lane * days], &higher[lane * days]);
  }
}

}  // namespace

void latestExponentialAverages(const PriceStore& store, std::span<const int> slots, AveragePeriods periods,
                               std::span<LatestAverages> out) {
  std::fill(out.begin(), out.end(), LatestAverages{});
  runBlocks(store, slots, periods, DayCount - 1, [&](std::size_t i, int, const float* lower, const float* higher) {
    out[i] = {*lower, *higher, true};
  });
}

void exponentialAverageLines(const PriceStore& store, std::span<const int> slots, AveragePeriods periods, int fromDay,
                             std::span<float> lower, std::span<float> higher, std::span<std::uint8_t> ok) {
  std::fill(ok.begin(), ok.end(), std::uint8_t(0));
  const int days = DayCount - fromDay;
  runBlocks(store, slots, periods, fromDay,
            [&](std::size_t i, int first, const float* lowerLine, const float* higherLine) {
              ok[i] = 1;
              for (int day = fromDay; day < DayCount; ++day) {
                const std::size_t at = i * std::size_t(days) + std::size_t(day - fromDay);
                lower[at] = day >= first + periods.lower - 1 ? lowerLine[day - fromDay] : 0;
                higher[at] = day >= first + periods.higher - 1 ? higherLine[day - fromDay] : 0;
              }
            });
}

bool latestExponentialAverages(const PriceStore& store, int slot, AveragePeriods periods, float& lower, float& higher) {
  LatestAverages latest;
  latestExponentialAverages(store, std::span(&slot, 1), periods, std::span(&latest, 1));
  lower = latest.lower;
  higher = latest.higher;
  return latest.ok;
}

}  // namespace tarnwick
