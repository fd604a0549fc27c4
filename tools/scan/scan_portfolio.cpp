/*
 * Builds the portfolio command's CSV. It copies the loaded rows and recomputes each one with
 * updateHoldingRow against the store and the chosen averages. It then writes a title line, one
 * line per holding with trailing blanks cut from the name, and a Total line from portfolioTotal.
 * The loaded portfolio itself is never changed.
 */
#include "tools/scan/scan_portfolio.h"

#include "core/portfolio/holding_row.h"
#include "tools/scan/scan_lists.h"

namespace tarnwick::scan {

namespace {

// Joins all PortfolioColumnCount cells with commas, each one passed through csvField.
std::string csvLine(const PortfolioRow& cells) {
  std::string line;
  for (int column = 0; column < PortfolioColumnCount; ++column) {
    if (column > 0) line += ',';
    line += csvField(cells[std::size_t(column)]);
  }
  return line;
}

}  // namespace

std::vector<std::string> portfolioLines(const PriceStore& store, const LoadedPortfolio& portfolio,
                                        const ScanOptions& options) {
  const AveragePeriods periods = periodsOf(options.average1, options.average2);
  std::vector<PortfolioRow> rows = portfolio.rows;
  for (PortfolioRow& row : rows) updateHoldingRow(row, store, periods, options.averageType);

  std::vector<std::string> lines;
  lines.reserve(rows.size() + 2);
  PortfolioRow titles;
  for (int column = 0; column < PortfolioColumnCount; ++column)
    titles[std::size_t(column)] = PortfolioColumnTitles[std::size_t(column)];
  lines.push_back(csvLine(titles));

  for (PortfolioRow row : rows) {
    std::string& name = row[NameColumn];
    name.erase(name.find_last_not_of(' ') + 1);  // npos + 1 == 0: an all-blank name
    lines.push_back(csvLine(row));
  }

  // The loop above trims copies, so `rows` still hold their padded names here, and the total comes
  // from the rows exactly as updateHoldingRow left them.
  const PortfolioTotal total = portfolioTotal(rows);
  PortfolioRow totalCells;
  totalCells[NameColumn] = "Total";
  totalCells[TotalChangeColumn] = percentText(total.percent);
  totalCells[PurchaseValueColumn] = std::to_string(total.purchase);
  totalCells[CurrentValueColumn] = std::to_string(total.current);
  lines.push_back(csvLine(totalCells));
  return lines;
}

}  // namespace tarnwick::scan
