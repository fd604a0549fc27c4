#include "core/store/share_price.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/store/price_text.h"

namespace tarnwick {
namespace {

TEST(SharePrice, KeepsWholePenceBelowTheQuarter) {
  struct Case {
    const char* what;
    std::uint32_t whole, quarter;
    SharePrice bits;
    std::uint32_t quarters;
    float pence;
  };
  const Case cases[] = {
      {"no price", 0, 0, 0x0000, 0, 0.0f},
      {"a quarter penny, the least price", 0, 1, 0x4000, 1, 0.25f},
      {"a penny", 1, 0, 0x0001, 4, 1.0f},
      {"a half", 12, 2, 0x800C, 50, 12.5f},
      {"three quarters", 7, 3, 0xC007, 31, 7.75f},
      {"the most whole pence", 16383, 0, 0x3FFF, 65532, 16383.0f},
      {"the highest price", 16383, 3, 0xFFFF, 65535, 16383.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(makePrice(c.whole, c.quarter), c.bits);
    EXPECT_EQ(wholePence(c.bits), c.whole);
    EXPECT_EQ(priceQuarter(c.bits), c.quarter);
    EXPECT_EQ(quarterCount(c.bits), c.quarters);
    EXPECT_EQ(priceOfQuarters(c.quarters), c.bits);
    EXPECT_EQ(priceValue(c.bits), c.pence);
  }
}

// Every count of quarter pennies that fits is one price and back, each 16-bit pattern
// once, and its value is exact: the lists add and compare these in place of the prices.
TEST(SharePrice, EveryCountOfQuartersIsOnePriceAndBack) {
  for (std::uint32_t quarters = 0; quarters <= HighestPriceQuarters; ++quarters) {
    const SharePrice price = priceOfQuarters(quarters);
    ASSERT_EQ(quarterCount(price), quarters);
    ASSERT_EQ(wholePence(price), quarters / 4);
    ASSERT_EQ(priceQuarter(price), quarters % 4);
    ASSERT_EQ(priceValue(price), float(quarters) / 4.0f);
  }
}

TEST(SharePrice, FitsUpTo16383AndThreeQuarters) {
  struct Case {
    std::uint64_t quarters;
    bool fits;
  };
  const Case cases[] = {
      {0, true},
      {1, true},
      {65535, true},   // 16383 3/4p
      {65536, false},  // 16384p would reach into the quarter's bits
      {65537, false},
      {std::uint64_t(1) << 32, false},  // not cut to 32 bits first
      {~std::uint64_t(0), false},
  };
  for (const Case& c : cases) EXPECT_EQ(priceFits(c.quarters), c.fits) << c.quarters;
  EXPECT_EQ(HighestPrice, SharePrice(0xFFFF));
  EXPECT_EQ(priceText(HighestPrice), "16383\xBE");
  EXPECT_EQ(HighestWholePence, 16383u);
}

// The lanes sweep rows of prices as vectors of 16-bit lanes.
TEST(SharePrice, TakesTheQuarterPenniesOfAVectorLaneByLane) {
  using Prices8 = SharePrice __attribute__((vector_size(16)));
  const Prices8 prices = {0x0000, 0x4000, 0x0001, 0x800C, 0xC007, 0x3FFF, 0xFFFF, 0x8000};
  const Prices8 quarters = quarterPennies(prices);
  for (int lane = 0; lane < 8; ++lane) EXPECT_EQ(quarters[lane], quarterCount(prices[lane])) << lane;
}

TEST(RoundHalfEven, TakesAnExactHalfToTheEvenNeighbour) {
  struct Case {
    double value, rounded;
  };
  const Case cases[] = {
      {2.5, 2},
      {3.5, 4},
      {0.5, 0},
      {1.5, 2},
      {-2.5, -2},
      {-3.5, -4},
      {2.4999999999999996, 2},  // the double just below the half
      {2.5000000000000004, 3},  // and just above it
      {-0.4, 0},
      {7, 7},
      {4503599627370495.5, 4503599627370496},  // the last halves a double holds, 2^52 - 1/2
      {4503599627370494.5, 4503599627370494},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
    EXPECT_EQ(roundHalfEven((long double)c.value), (long double)c.rounded) << c.value;
  }
}

}  // namespace
}  // namespace tarnwick
