// What the user has in hand at one moment: the prices, the portfolio shown and what of
// them is unsaved; an action that must change nothing leaves it equal.
#pragma once

#include <vector>

#include "core/portfolio/portfolio_file.h"
#include "core/store/price_store.h"
#include "ui/main_window.h"

namespace tarnwick::walk {

struct Snapshot {
  PriceStore store;
  bool pricesUnsaved = false;
  int portfolio = 1;
  std::vector<PortfolioRow> holdings;
  PortfolioColumnMap columns;
  bool portfolioUnsaved = false;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

inline Snapshot snapshot(const MainWindow& form) {
  const MarketDocument& document = form.document();
  const Portfolio& shown = document.portfolio();
  return {document.store(), document.pricesUnsaved(), shown.number, shown.holdings, shown.columns, shown.unsaved};
}

}  // namespace tarnwick::walk
