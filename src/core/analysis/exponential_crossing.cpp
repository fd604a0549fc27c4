#include "core/analysis/exponential_crossing.h"

#include <algorithm>
#include <array>

#include "core/analysis/share_lanes.h"
#include "core/analysis/vector_kernel.h"

namespace tarnwick {

namespace {

using namespace lanes;

constexpr int BlockGroups = 4;  // vectors of four shares in flight
constexpr int BlockShares = Lanes * BlockGroups;

// The value per lane one day earlier: (v - P x k) / (1 - k), worked out in double and
// rounded once when stored.
Floats4 stepBack(Floats4 v, Floats4 price, double k, double complement) {
  const Doubles4 value = {v[0], v[1], v[2], v[3]};
  const Doubles4 widePrice = {price[0], price[1], price[2], price[3]};
  return __builtin_convertvector((value - widePrice * k) / complement, Floats4);
}

struct Block {
  std::array<const SharePrice*, BlockShares> rows{};
  std::array<float, BlockShares> lower{};
  std::array<float, BlockShares> higher{};
  int shares = 0;  // lanes from this one on hold no share
};

// Bit `lane` for every lane whose averages crossed. The look-back of a block ends early
// once every lane has crossed.
TARNWICK_VECTOR_KERNEL std::uint32_t crossedLanes(const Block& block, const ExponentialSettings& settings,
                                                  int oldestDay) {
  const double kLower = settings.lower.k, complementLower = settings.lower.complement;
  const double kHigher = settings.higher.k, complementHigher = settings.higher.complement;

  // The price values of every day column looked at, from the chunk holding the oldest.
  const int firstChunk = oldestDay - oldestDay % ChunkDays;
  std::array<std::array<Floats4, BlockGroups>, DayCount> values;
  for (int day = firstChunk; day < DayCount; day += ChunkDays) {
    for (int group = 0; group < BlockGroups; ++group) {
      const auto chunk = chunkValues(&block.rows[std::size_t(group * Lanes)], day);
      for (int i = 0; i < ChunkDays; ++i) values[std::size_t(day + i)][std::size_t(group)] = chunk[std::size_t(i)];
    }
  }

  Floats4 lower[BlockGroups], higher[BlockGroups];
  Ints4 below[BlockGroups], crossed[BlockGroups];
  for (int group = 0; group < BlockGroups; ++group) {
    for (int index = 0; index < Lanes; ++index) {
      const int lane = group * Lanes + index;
      lower[group][index] = block.lower[std::size_t(lane)];
      higher[group][index] = block.higher[std::size_t(lane)];
      crossed[group][index] = lane < block.shares ? 0 : -1;  // an empty lane never holds the block up
    }
    below[group] = lower[group] <= higher[group];
  }

  for (int day = DayCount - 2; day >= oldestDay; --day) {
    const auto& later = values[std::size_t(day + 1)];
    for (int group = 0; group < BlockGroups; ++group) {
      higher[group] = stepBack(higher[group], later[std::size_t(group)], kHigher, complementHigher);
      lower[group] = settings.lowerIsPrice ? values[std::size_t(day)][std::size_t(group)]
                                           : stepBack(lower[group], later[std::size_t(group)], kLower, complementLower);
      crossed[group] |= (lower[group] <= higher[group]) != below[group];
    }
    Ints4 all = crossed[0];
    for (int group = 1; group < BlockGroups; ++group) all &= crossed[group];
    if ((all[0] & all[1] & all[2] & all[3]) != 0) break;
  }

  std::uint32_t bits = 0;
  for (int lane = 0; lane < BlockShares; ++lane)
    if (crossed[lane / Lanes][lane % Lanes] != 0) bits |= 1u << lane;
  return bits;
}

}  // namespace

void exponentialCrossings(const PriceStore& store, std::span<const int> slots, std::span<const LatestAverages> latest,
                          const ExponentialSettings& settings, int oldestDay, std::span<std::uint8_t> crossed) {
  for (std::size_t start = 0; start < slots.size(); start += BlockShares) {
    Block block;
    block.shares = int(std::min(slots.size() - start, std::size_t(BlockShares)));
    block.rows.fill(NoPrices.data());
    for (int lane = 0; lane < block.shares; ++lane) {
      block.rows[std::size_t(lane)] = store.row(slots[start + std::size_t(lane)]).data();
      block.lower[std::size_t(lane)] = latest[start + std::size_t(lane)].lower;
      block.higher[std::size_t(lane)] = latest[start + std::size_t(lane)].higher;
    }
    const std::uint32_t bits = crossedLanes(block, settings, oldestDay);
    for (int lane = 0; lane < block.shares; ++lane) crossed[start + std::size_t(lane)] = bits >> lane & 1;
  }
}

}  // namespace tarnwick
