#include "core/portfolio/holding_row.h"

#include <algorithm>
#include <charconv>

#include "core/store/price_text.h"

namespace tarnwick {

namespace {

// The one rounding of a value worked out in long double.
std::int64_t rounded(long double value) { return std::int64_t(roundHalfEven(value)); }

// round(price * 100 / base) - 100, base > 0.
std::int64_t percentChange(float price, float base) {
  return rounded(static_cast<long double>(price) * 100 / static_cast<long double>(base)) - 100;
}

// round(shares * pence / 100): a value in whole pounds.
std::string poundsText(std::int32_t shares, float pence) {
  return std::to_string(rounded(static_cast<long double>(shares) * static_cast<long double>(pence) / 100));
}

// The slot whose name equals the text, or -1.
int slotOf(const PriceStore& store, std::string_view name) { return findShare(store, name).value_or(-1); }

// A value cell read back for the total; nullopt for an empty cell or one that is no
// whole number.
std::optional<std::int64_t> valueOf(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// round(numerator / denominator) for denominator > 0, exactly, a half to even.
std::int64_t roundedDivision(__int128 numerator, __int128 denominator) {
  __int128 quotient = numerator / denominator;
  __int128 remainder = numerator % denominator;
  if (remainder < 0) {  // towards minus infinity, so that 0 <= remainder < denominator
    --quotient;
    remainder += denominator;
  }
  if (2 * remainder > denominator || (2 * remainder == denominator && quotient % 2 != 0)) ++quotient;
  return std::int64_t(quotient);
}

}  // namespace

std::string percentText(std::int64_t percent) { return signedText(percent); }

std::string averagePosition(const PriceStore& store, int slot, AveragePeriods periods, AverageType type) {
  if (periods.lower >= periods.higher) return "n/a";
  if (slot < 0 || slot >= store.ShareCount()) return "-";
  if (type == AverageType::Exponential) {
    float lower = 0, higher = 0;
    latestExponentialAverages(store, slot, periods, lower, higher);  // both 0 on too little history
    return lower > higher ? "+" : "-";
  }
  // The sums of the two simple averages, from the latest day backwards, each step held as
  // a float the way latestSimpleAverage sums; the higher sum goes on from the lower.
  const int lowerPeriod = std::clamp(periods.lower, 1, DayCount);
  const int higherPeriod = std::clamp(periods.higher, 1, DayCount);
  const auto row = store.row(slot);
  float sum = 0, lowerSum = 0;
  for (int i = 0; i < higherPeriod; ++i) {
    sum = float(double(sum) + priceValue(row[std::size_t(DayCount - 1 - i)]));
    if (i == lowerPeriod - 1) lowerSum = sum;
  }
  // lowerSum / lowerPeriod > sum / higherPeriod, compared exactly: each product of a float
  // and a period below 2^9 fits a double.
  return double(lowerSum) * higherPeriod > double(sum) * lowerPeriod ? "+" : "-";
}

HoldingCells computeHoldingCells(const PriceStore& store, std::string_view name, std::string_view pricePaid,
                                 std::string_view shares, AveragePeriods periods, AverageType type) {
  const int slot = slotOf(store, name);
  const float latest = slot >= 0 ? priceValue(store.row(slot)[DayCount - 1]) : 0.0f;
  const float before = slot >= 0 ? priceValue(store.row(slot)[DayCount - 2]) : 0.0f;
  const float paid = priceValue(parsePrice(pricePaid));
  const std::optional<int> count = parseWholeNumber(shares);

  HoldingCells cells;
  if (count) {
    cells.purchaseValue = poundsText(*count, paid);
    cells.currentValue = poundsText(*count, latest);
  }
  cells.priceNow = penceText(latest);
  if (paid > 0) cells.totalChange = percentText(percentChange(latest, paid));
  if (before > 0) cells.dayChange = percentText(percentChange(latest, before));
  cells.averagePosition = averagePosition(store, slot, periods, type);
  return cells;
}

void updateHoldingRow(PortfolioRow& row, const PriceStore& store, AveragePeriods periods, AverageType type) {
  HoldingCells cells =
      computeHoldingCells(store, row[NameColumn], row[PricePaidColumn], row[SharesColumn], periods, type);
  row[PurchaseValueColumn] = std::move(cells.purchaseValue);
  row[CurrentValueColumn] = std::move(cells.currentValue);
  row[PriceNowColumn] = std::move(cells.priceNow);
  row[TotalChangeColumn] = std::move(cells.totalChange);
  if (cells.dayChange) row[DayChangeColumn] = std::move(*cells.dayChange);
  row[AveragePosColumn] = std::move(cells.averagePosition);
}

PortfolioTotal portfolioTotal(const std::vector<PortfolioRow>& rows) {
  PortfolioTotal total;
  for (const PortfolioRow& row : rows) {
    if (const auto value = valueOf(row[PurchaseValueColumn])) total.purchase += *value;
    if (const auto value = valueOf(row[CurrentValueColumn])) total.current += *value;
  }
  if (total.purchase > 0) total.percent = roundedDivision(__int128(total.current) * 100, total.purchase) - 100;
  return total;
}

std::string totalCaption(const PortfolioTotal& total) {
  const std::int64_t size = total.percent < 0 ? -total.percent : total.percent;
  return "Total value: \xA3" + std::to_string(total.current) + " (" + std::to_string(size) +
         (total.percent >= 0 ? "% profit)" : "% loss)");
}

}  // namespace tarnwick
