// The main window's saved settings and their packing into five 32-bit values
// ("defaults", "xy", "flags", "colour1", "colour2"), each a set of bit fields.
#pragma once

#include <cstdint>

#include "core/settings/spin_ranges.h"

namespace tarnwick {

// A colour as an RGB value with red in the lowest byte.
using RgbColour = std::uint32_t;
constexpr RgbColour DefaultAverage1Colour = 0x0000FF;  // red
constexpr RgbColour DefaultAverage2Colour = 0xFF0000;  // blue

// The controls' values as the settings hold them; the defaults are the form's own.
struct FormSettings {
  // "defaults"
  bool maximised = false;
  int average1 = Average1Range.defaultValue;
  int average2 = Average2Range.defaultValue;
  int crossing = CrossingRange.defaultValue;
  int months = GraphMonthsRange.defaultValue;
  // "xy": outer size of the window; when maximised, the size it comes back to
  int width = 0;
  int height = 0;
  // "flags"
  int scope = 0;  // 0 "All shares", 1 "No pennies", 2 "Only pennies"
  bool rising = false;
  bool falling = false;
  bool recentCrossing = true;
  bool showGrid = true;
  bool simple = true;
  int highLow = HighLowPercentRange.defaultValue;
  // "colour1"
  int percentDiff = PercentDiffRange.defaultValue;
  bool priceWithin = false;
  RgbColour average1Colour = DefaultAverage1Colour;
  // "colour2"
  int highLowMonths = HighLowMonthsRange.defaultValue;
  RgbColour average2Colour = DefaultAverage2Colour;

  friend bool operator==(const FormSettings&, const FormSettings&) = default;
};

// Writing masks every field to its width, so no value spills into its neighbour.
std::uint32_t packDefaults(const FormSettings& s);
std::uint32_t packXy(const FormSettings& s);
std::uint32_t packFlags(const FormSettings& s);
std::uint32_t packColour1(const FormSettings& s);
std::uint32_t packColour2(const FormSettings& s);

// Reading takes each field into `s`; a spin edit's value outside its bounds takes the
// nearer bound, and a scope index beyond the three items leaves the scope unchanged.
void unpackDefaults(std::uint32_t value, FormSettings& s);
void unpackXy(std::uint32_t value, FormSettings& s);
void unpackFlags(std::uint32_t value, FormSettings& s);
void unpackColour1(std::uint32_t value, FormSettings& s);
void unpackColour2(std::uint32_t value, FormSettings& s);

}  // namespace tarnwick
