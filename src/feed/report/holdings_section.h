// The report's part of one portfolio: each holding's close, day change, change since it
// was bought and value, with its graph, and the portfolio's total as the window's table
// words it; a holding whose share left the market, or a portfolio that holds nothing,
// said so in words.
#pragma once

#include <string>
#include <vector>

#include "core/portfolio/portfolio_file.h"
#include "feed/report/evening_report.h"

namespace tarnwick::report {

// The section of portfolio `number` (1 or 2) from its rows' entered cells.
std::string portfolioSection(const PriceStore& store, int number, const std::vector<PortfolioRow>& rows,
                             const ReportAverages& averages);

}  // namespace tarnwick::report
