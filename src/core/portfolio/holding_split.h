// A split or consolidation carried into the holdings of a portfolio: each holding of the
// share bought before the split's day has its number of shares multiplied by new/old and
// its price paid by old/new, so that what it cost stays what it cost.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/portfolio/portfolio_file.h"
#include "core/store/share_splits.h"

namespace tarnwick {

// What a split did to one holding.
struct HoldingSplit {
  enum class Effect {
    Adjusted,
    // The shares held were no whole multiple: the whole new shares are kept; the
    // fraction is what a company usually pays out in cash, which no holding records.
    AdjustedDroppingFraction,
    // Left as it was: its price paid would not fit, or its cells do not read.
    Unchanged,
  };
  Effect effect = Effect::Adjusted;
  int row = 0;
  std::string sharesBefore, sharesAfter;  // the cells' texts
  std::string paidBefore, paidAfter;
};

// Adjusts the holdings of the split's share in place, and says what changed. A holding
// with no purchase date counts as bought before the split, since its price paid can only
// be in the old units if it was entered before the split became known.
std::vector<HoldingSplit> adjustHoldingsForSplit(std::vector<PortfolioRow>& rows, const RecordedSplit& split);

// One line of a report: "Portfolio 1: 1000 shares at 41p became 100 shares at 410p".
std::string holdingSplitText(int portfolio, const HoldingSplit& change);

// Portfolio 1 or 2 as its file in `folder` holds it, with the splits carried in; nullopt
// when the file does not read or none of its holdings change. The changes made by the
// splits from index `reportFrom` on are added to `lines`.
std::optional<LoadedPortfolio> portfolioFileAfterSplits(const std::filesystem::path& folder, int portfolio,
                                                        const PriceStore& store,
                                                        const std::vector<RecordedSplit>& splits,
                                                        std::size_t reportFrom = 0,
                                                        std::vector<std::string>* lines = nullptr);

}  // namespace tarnwick
