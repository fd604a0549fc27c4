/*
 * Packs FormSettings into five independent 32-bit words, and unpacks them, using one Field per
 * setting. Each pack ORs the settings' masked values into place. Each unpack reads them back,
 * clamping spin-edit values to their ranges from spin_ranges.h. Any one word can be packed or
 * unpacked on its own.
 */
#include "core/settings/form_settings.h"

namespace tarnwick {

namespace {

// One bit field: `width` bits starting at bit `shift`.
struct Field {
  int shift, width;
  std::uint32_t put(std::uint32_t value) const {
    // Width 32 is handled apart because 1u << 32 is undefined. Example: width 9 gives mask 0x1FF,
    // and shift 10 places the value in bits 10-18.
    const std::uint32_t mask = width == 32 ? ~0u : (1u << width) - 1;
    return (value & mask) << shift;
  }
  std::uint32_t get(std::uint32_t word) const {
    const std::uint32_t mask = width == 32 ? ~0u : (1u << width) - 1;
    return (word >> shift) & mask;
  }
};

// The fields within a word do not overlap, and each word stays within 32 bits: "defaults" ends at
// bit 31 (26+5), "colour1" fills all 32 (8+24), and "colour2" ends at bit 29 (5+24).
constexpr Field Maximised{0, 1}, Average1{1, 9}, Average2{10, 9}, Crossing{19, 7}, Months{26, 5};
constexpr Field Width{0, 16}, Height{16, 16};
constexpr Field Scope{0, 2}, Rising{2, 1}, Falling{3, 1}, RecentCrossing{4, 1}, ShowGrid{5, 1}, Simple{6, 1},
    HighLow{7, 7};
constexpr Field PercentDiff{0, 7}, PriceWithin{7, 1}, Average1Colour{8, 24};
constexpr Field HighLowMonths{0, 5}, Average2Colour{5, 24};

std::uint32_t bit(bool value) { return value ? 1u : 0u; }
// A negative int wraps and is then masked, so -1 in a 9-bit field stores 511, which the range
// clamps on reading.
std::uint32_t unsignedOf(int value) { return static_cast<std::uint32_t>(value); }
// A field can hold more than its spin allows, for example 0..511 for Average1, so the value is
// clamped into its range.
int spin(const Field& field, std::uint32_t word, const SpinRange& range) {
  return range.clamp(static_cast<int>(field.get(word)));
}

}  // namespace

std::uint32_t packDefaults(const FormSettings& s) {
  return Maximised.put(bit(s.maximised)) | Average1.put(unsignedOf(s.average1)) | Average2.put(unsignedOf(s.average2)) |
         Crossing.put(unsignedOf(s.crossing)) | Months.put(unsignedOf(s.months));
}

std::uint32_t packXy(const FormSettings& s) {
  return Width.put(unsignedOf(s.width)) | Height.put(unsignedOf(s.height));
}

std::uint32_t packFlags(const FormSettings& s) {
  return Scope.put(unsignedOf(s.scope)) | Rising.put(bit(s.rising)) | Falling.put(bit(s.falling)) |
         RecentCrossing.put(bit(s.recentCrossing)) | ShowGrid.put(bit(s.showGrid)) | Simple.put(bit(s.simple)) |
         HighLow.put(unsignedOf(s.highLow));
}

std::uint32_t packColour1(const FormSettings& s) {
  return PercentDiff.put(unsignedOf(s.percentDiff)) | PriceWithin.put(bit(s.priceWithin)) |
         Average1Colour.put(s.average1Colour);
}

std::uint32_t packColour2(const FormSettings& s) {
  return HighLowMonths.put(unsignedOf(s.highLowMonths)) | Average2Colour.put(s.average2Colour);
}

void unpackDefaults(std::uint32_t value, FormSettings& s) {
  // A 1-bit field converts to true when set.
  s.maximised = Maximised.get(value);
  s.average1 = spin(Average1, value, Average1Range);
  s.average2 = spin(Average2, value, Average2Range);
  s.crossing = spin(Crossing, value, CrossingRange);
  s.months = spin(Months, value, GraphMonthsRange);
}

void unpackXy(std::uint32_t value, FormSettings& s) {
  // Width and height are not clamped: each can read as anything from 0 to 65535.
  s.width = static_cast<int>(Width.get(value));
  s.height = static_cast<int>(Height.get(value));
}

void unpackFlags(std::uint32_t value, FormSettings& s) {
  // Two bits can hold 3, which names no scope item, so in that case the current scope is kept.
  if (Scope.get(value) <= 2) s.scope = static_cast<int>(Scope.get(value));
  s.rising = Rising.get(value);
  s.falling = Falling.get(value);
  s.recentCrossing = RecentCrossing.get(value);
  s.showGrid = ShowGrid.get(value);
  s.simple = Simple.get(value);
  s.highLow = spin(HighLow, value, HighLowPercentRange);
}

void unpackColour1(std::uint32_t value, FormSettings& s) {
  s.percentDiff = spin(PercentDiff, value, PercentDiffRange);
  s.priceWithin = PriceWithin.get(value);
  s.average1Colour = Average1Colour.get(value);
}

void unpackColour2(std::uint32_t value, FormSettings& s) {
  s.highLowMonths = spin(HighLowMonths, value, HighLowMonthsRange);
  s.average2Colour = Average2Colour.get(value);
}

}  // namespace tarnwick
