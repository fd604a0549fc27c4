// A price exactly as a file writes it, before it is rounded to the quarter penny: so that
// a price found in the wrong unit can be moved by a factor of a hundred and rounded once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/store/price_store.h"

namespace tarnwick::history {

struct ExactPrice {
  std::uint64_t digits = 0;  // the value is digits × 10^exponent pence
  int exponent = 0;
  bool beyond = false;  // non-zero digits followed the ones kept (at most 18 are)

  ExactPrice timesHundred() const { return {digits, exponent + 2, beyond}; }
  ExactPrice hundredth() const { return {digits, exponent - 2, beyond}; }
  // The value, for comparing prices with each other; not for storing.
  double approximate() const;
};

// The price in quarter pence, rounded to the nearest, an exact half to the even quarter;
// saturates far above any price the prices file holds.
std::uint64_t quarterPence(const ExactPrice& price);

// The stored form of a price, nullopt when its whole pence need more than 14 bits.
std::optional<SharePrice> storedPrice(const ExactPrice& price);

// A count of quarter pence in words a person reads: "16,616p", "16,383¾p".
std::string quarterPenceText(std::uint64_t quarters);

// Why a share's price cannot be stored, for a message: "GAW reaches 16,616p; the prices
// file holds prices up to 16,383¾p" (the name in UTF-8).
std::string beyondTheFileText(std::string_view name, std::uint64_t quarters);

enum class PriceMark : std::uint8_t { None, Pence, Pounds };

// What separates a price's decimals: "6.72", or "6,72" in files from the continent.
enum class DecimalMark : std::uint8_t { Point, Comma };

// One price field of a history file: "3165.01", "3,165.01" (thousands separated; with
// DecimalMark::Comma "3165,01" and "3.165,01"),
// "£31.65" (pounds, whatever the file's unit), "617p" (pence), "45½" and "3 1/4"
// (pence). "", "-", "null" and "n/a" (any case) are no price.
struct PriceField {
  enum class Kind : std::uint8_t { Price, None, Refused } kind = Kind::None;
  ExactPrice value;  // in the unit of the mark, or of the file when unmarked
  PriceMark mark = PriceMark::None;
  int decimals = 0;            // digits after the point, trailing zeros not counted
  bool pennyFraction = false;  // written with a fraction of a penny: "45½", "3 1/4"
  std::string problem;         // why a refused field does not read
};
PriceField readPriceField(std::string_view text, DecimalMark mark = DecimalMark::Point);

// What a price as written tells of its decimal mark: "6,7243", "13.049,85" and "1.234.567"
// a comma; "640.5" and "3,165.01" a point; "1,234" and "1.234" leave it open (a thousands
// separator or three decimals); "640" nothing.
enum class DecimalMarkShown : std::uint8_t { Nothing, Point, Comma, Open };
DecimalMarkShown decimalMarkShownBy(std::string_view text);

}  // namespace tarnwick::history
