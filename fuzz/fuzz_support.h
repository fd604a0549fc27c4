// Shared by the fuzz targets and the corpus generator: the small stores that fuzzed
// input is merged into or checked against, and the checks every target makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/store/price_store.h"
#include "core/store/price_text.h"

namespace tarnwick::fuzz {

// Reports a broken invariant and aborts, which libFuzzer records as a crash with its input.
[[noreturn]] void fail(const char* condition, const char* file, int line);

#define FUZZ_CHECK(condition) ((condition) ? void(0) : ::tarnwick::fuzz::fail(#condition, __FILE__, __LINE__))

// The latest day of every sample store: Friday 4 March 2005.
constexpr CalendarDate SampleLatestDay{2005, 3, 4};

// Small stores with dates on the DayCount weekdays up to SampleLatestDay:
//   0  no shares at all
//   1  four listed shares, the last of them with a single price
//   2  three delisted shares (two of them namesakes) before six listed ones, one of
//      them a namesake of a delisted share, one with a full 9-character name and one
//      with a Windows-1252 letter
//   3  two delisted shares and no listed one
constexpr int SampleStoreShapes = 4;
PriceStore sampleStore(int shape);

// The counts and sizes of a store agree: DelistedCount <= ShareCount, whole name slots,
// DayCount prices per slot, DayCount dates, and a count the prices file can hold.
void checkStoreShape(const PriceStore& store);

// Reads the fuzz input from the front.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : rest_(data, size) {}
  // The next byte; 0 once the input is used up.
  std::uint8_t byte() {
    if (rest_.empty()) return 0;
    const std::uint8_t b = rest_.front();
    rest_ = rest_.subspan(1);
    return b;
  }
  // Up to n bytes.
  std::span<const std::uint8_t> take(std::size_t n) {
    const auto piece = rest_.first(std::min(n, rest_.size()));
    rest_ = rest_.subspan(piece.size());
    return piece;
  }
  std::span<const std::uint8_t> rest() const { return rest_; }
  bool empty() const { return rest_.empty(); }

 private:
  std::span<const std::uint8_t> rest_;
};

}  // namespace tarnwick::fuzz
