// The stored form of a closing price, and the one place that knows its bits. A SharePrice
// is 16 bits: whole pence in bits 0-13, a quarter penny (0 to 3 quarters) in bits 14-15;
// 0 means no price. The highest price is therefore 16383¾p. Everything here is constexpr
// and inline: the lists take these of every price of the store, in vectors.
#pragma once

#include <cstdint>

namespace tarnwick {

using SharePrice = std::uint16_t;

// The quarters sit above the 14 bits of whole pence.
constexpr int QuarterShift = 14;
constexpr SharePrice WholePenceMask = (1 << QuarterShift) - 1;
// The most whole pence a price holds, 16383, and the highest price in quarter pence,
// that of 16383¾p.
constexpr std::uint32_t HighestWholePence = WholePenceMask;
constexpr std::uint32_t HighestPriceQuarters = HighestWholePence * 4 + 3;

constexpr std::uint32_t wholePence(SharePrice price) { return price & WholePenceMask; }
// The quarter pennies above the whole pence: 0 to 3.
constexpr std::uint32_t priceQuarter(SharePrice price) { return price >> QuarterShift; }

// A price of whole pence (at most HighestWholePence) and a quarter of 0 to 3.
constexpr SharePrice makePrice(std::uint32_t whole, std::uint32_t quarter) {
  return SharePrice(quarter << QuarterShift | whole);
}

// A price as a count of quarter pennies, whole * 4 + quarter, in 16 bits: the stored bits
// rotated left by two, which puts the quarter below the whole pence. Counts are ordered as
// the prices are. Written for a SharePrice or a vector of them (a GCC vector extension
// type) alike, lane by lane, so that a sweep over a row stays in 16-bit lanes.
template <class Prices>
constexpr Prices quarterPennies(Prices prices) {
  return Prices(prices << 2 | prices >> QuarterShift);
}

// A price as a count of quarter pennies.
constexpr std::uint32_t quarterCount(SharePrice price) { return quarterPennies(price); }

// True when a count of quarter pennies is a price the store can hold: at most 16383¾p.
constexpr bool priceFits(std::uint64_t quarters) { return quarters <= HighestPriceQuarters; }

// The price of a count of quarter pennies that fits (see priceFits).
constexpr SharePrice priceOfQuarters(std::uint64_t quarters) {
  return makePrice(std::uint32_t(quarters / 4), std::uint32_t(quarters % 4));
}

// 16383¾p.
constexpr SharePrice HighestPrice = priceOfQuarters(HighestPriceQuarters);

// Pence as a 32-bit float: the quarter pennies, exact in a float, quartered, which is exact
// too. Taken as a signed count, which converts to float in one vector instruction.
constexpr float priceValue(SharePrice price) { return float(int(quarterPennies(price))) * 0.25f; }

}  // namespace tarnwick
