// The computed cells of a portfolio holding and the total line under the table.
//
// Prices are 32-bit float pence, the number of shares a signed 32-bit integer; every
// product and quotient is taken in long double from those inputs and rounded once, an
// exact half to the even neighbour, to a 64-bit whole number. Percentages carry a "+"
// when positive ("+5", "0", "-12"); values are whole pounds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/averages.h"
#include "core/portfolio/portfolio_file.h"

namespace tarnwick {

// A whole number of per cent as the percentage cells show it.
std::string percentText(std::int64_t percent);

// The computed cells of one holding, from its name slot text, price paid text and
// number-of-shares text.
//
// A name that no slot holds counts as a share without prices. A cell that cannot be
// computed is empty: "Total Chg%" when the price paid reads as 0, and both values when
// the number of shares is not a whole number (the total then skips them).
struct HoldingCells {
  std::optional<std::string> dayChange;  // nullopt when there is no price the day before:
                                         // the cell keeps whatever it shows
  std::string totalChange;
  std::string averagePosition;  // "+", "-" or "n/a"
  std::string priceNow;
  std::string purchaseValue;
  std::string currentValue;
  friend bool operator==(const HoldingCells&, const HoldingCells&) = default;
};
HoldingCells computeHoldingCells(const PriceStore& store, std::string_view name, std::string_view pricePaid,
                                 std::string_view shares, AveragePeriods periods, AverageType type);

// Recomputes the computed cells of a row in place from its entered cells.
void updateHoldingRow(PortfolioRow& row, const PriceStore& store, AveragePeriods periods, AverageType type);

// "+" when the lower average lies above the higher on the latest day, else "-"; "n/a"
// when the two periods are equal.
std::string averagePosition(const PriceStore& store, int slot, AveragePeriods periods, AverageType type);

// The total line: the sums of the value cells (empty cells, and any that are not whole
// numbers, are skipped) and the change in per cent, 0 when nothing was paid.
struct PortfolioTotal {
  std::int64_t purchase = 0;
  std::int64_t current = 0;
  std::int64_t percent = 0;
  friend bool operator==(const PortfolioTotal&, const PortfolioTotal&) = default;
};
PortfolioTotal portfolioTotal(const std::vector<PortfolioRow>& rows);

// "Total value: £1100 (10% profit)", "Total value: £950 (5% loss)", in Windows-1252.
std::string totalCaption(const PortfolioTotal& total);

}  // namespace tarnwick
