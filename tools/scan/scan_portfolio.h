// The portfolio command of tarnwick-scan: a portfolio file's holdings as the portfolio
// table computes them, as CSV lines.
#pragma once

#include <string>
#include <vector>

#include "core/portfolio/portfolio_file.h"
#include "tools/scan/scan_options.h"

namespace tarnwick::scan {

// The header with the ten column titles in the standard order, one line per holding with
// its cells as the table shows them (names without their padding), and a last line
// "Total" with the total line's per cent under "Total Chg%" and its pounds under the two
// value columns. Windows-1252, without line ends.
std::vector<std::string> portfolioLines(const PriceStore& store, const LoadedPortfolio& portfolio,
                                        const ScanOptions& options);

}  // namespace tarnwick::scan
