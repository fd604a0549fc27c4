// Shares worked side by side, one per vector lane, four lanes to a vector: a share's
// averages are chains of dependent steps, and with several shares in flight the processor
// no longer waits on each step. Every lane does exactly the float and double operations,
// in the same order, that one share worked alone does. The kernels using these are built
// for AVX2 and for plain x86-64 (see vector_kernel.h); neither may fuse a multiply and an
// add, which would round differently.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "core/store/price_store.h"
#include "core/store/share_price.h"

namespace tarnwick::lanes {

using Floats4 = float __attribute__((vector_size(16)));
using Doubles4 = double __attribute__((vector_size(32)));
using Ints4 = std::int32_t __attribute__((vector_size(16)));
using Prices4 = SharePrice __attribute__((vector_size(8)));
using Prices8 = SharePrice __attribute__((vector_size(16)));
constexpr int Lanes = 4;
// A Floats4 is widened to a Doubles4 element by element, {v[0], v[1], v[2], v[3]}, in the
// kernel itself: GCC 12 splits a __builtin_convertvector from four floats to four doubles
// into two halves even where one instruction does it, and a helper returning a Doubles4
// would pass it differently on the two targets.

// Rows are read four day columns at a time.
constexpr int ChunkDays = 4;
static_assert(DayCount % ChunkDays == 0);

// The row read by lanes that no share fills.
inline constexpr std::array<SharePrice, DayCount> NoPrices{};

inline Prices4 chunkOf(const SharePrice* row, int day) {
  Prices4 prices;
  std::memcpy(&prices, row + day, sizeof prices);
  return prices;
}

// The price values of the four lanes from one half of a day-major pair of days.
inline Floats4 laneValues(Prices8 quarters, int half) {
  const Ints4 wide = {quarters[4 * half], quarters[4 * half + 1], quarters[4 * half + 2], quarters[4 * half + 3]};
  return __builtin_convertvector(wide, Floats4) * 0.25f;
}

// The price values of the chunk from `day` on of four rows: one Floats4 per day, a lane
// per row. The rows' chunks are transposed as stored prices, then turned into quarter
// pennies all at once, which converted and quartered are exactly the priceValue.
inline std::array<Floats4, ChunkDays> chunkValues(const SharePrice* const* rows, int day) {
  const Prices8 rows01 = __builtin_shufflevector(chunkOf(rows[0], day), chunkOf(rows[1], day), 0, 4, 1, 5, 2, 6, 3, 7);
  const Prices8 rows23 = __builtin_shufflevector(chunkOf(rows[2], day), chunkOf(rows[3], day), 0, 4, 1, 5, 2, 6, 3, 7);
  Prices8 days01 = __builtin_shufflevector(rows01, rows23, 0, 1, 8, 9, 2, 3, 10, 11);
  Prices8 days23 = __builtin_shufflevector(rows01, rows23, 4, 5, 12, 13, 6, 7, 14, 15);
  days01 = quarterPennies(days01);
  days23 = quarterPennies(days23);
  return {laneValues(days01, 0), laneValues(days01, 1), laneValues(days23, 0), laneValues(days23, 1)};
}

}  // namespace tarnwick::lanes
