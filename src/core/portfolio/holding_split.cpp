/*
 * Adjusts portfolio holdings for recorded share splits and words a report line for each adjusted
 * holding. For each split, every row naming the split's share and bought before the split day has
 * its share count scaled by the ratio, truncated, and its price paid recomputed.
 * portfolioFileAfterSplits loads a portfolio file, applies the splits in their given order, and
 * returns the rows only when some holding matched a split.
 */
#include "core/portfolio/holding_split.h"

#include <cstdint>
#include <tuple>

#include "core/store/price_text.h"
#include "core/text/calendar.h"

namespace tarnwick {

namespace {

std::string sharesAt(const std::string& shares, const std::string& paid) {
  // "-" is the no-price marker, so it reads as "no price paid" rather than "-p".
  return shares + " shares at " + (paid == "-" ? "no price paid" : paid + "p");
}

bool boughtBefore(const std::string& purchaseDate, MarketDate splitDay) {
  const auto date = parsePurchaseDate(purchaseDate);
  // A purchase date that does not parse, or parses to 0, counts as bought before the split, so
  // that holding is adjusted.
  if (!date || *date == 0) return true;
  const CalendarDate bought = purchaseDateParts(*date), split = marketDateParts(splitDay);
  // Strictly before: a holding bought on the split day itself keeps its cells.
  return std::tie(bought.year, bought.month, bought.day) < std::tie(split.year, split.month, split.day);
}

// The new cells of one holding; Unchanged when they cannot be worked out.
HoldingSplit adjusted(PortfolioRow& row, const RecordedSplit& split) {
  HoldingSplit change;
  change.sharesBefore = row[SharesColumn];
  change.paidBefore = row[PricePaidColumn];
  const auto shares = parseWholeNumber(row[SharesColumn]);
  const bool noPrice = row[PricePaidColumn] == "-";
  // A no-price holding takes 0 so it passes the check below; a price paid that does not parse
  // leaves the row Unchanged.
  const auto paid = noPrice ? std::optional<SharePrice>(0) : parseKeepablePrice(row[PricePaidColumn]);
  // A paid of 0 stays 0; a nullopt from priceAfterSplit also leaves the row Unchanged.
  const auto newPaid = paid && *paid != 0 ? priceAfterSplit(*paid, split.ratio) : paid;
  if (!shares || !newPaid) {
    change.effect = HoldingSplit::Effect::Unchanged;
    return change;
  }
  // Widened before multiplying so the product cannot overflow 32 bits; oldShares must not be 0.
  const long long scaled = (long long)*shares * split.ratio.newShares;
  const long long newShares = scaled / split.ratio.oldShares;
  // Nothing is written to the row before this check, so an Unchanged row keeps both cells.
  if (newShares > INT32_MAX || newShares < INT32_MIN) {
    change.effect = HoldingSplit::Effect::Unchanged;
    return change;
  }
  // For example, 151 shares in a 3-for-2 split: 453 / 2 gives 226 with remainder 1, so the
  // fraction is dropped.
  if (scaled % split.ratio.oldShares != 0) change.effect = HoldingSplit::Effect::AdjustedDroppingFraction;
  row[SharesColumn] = std::to_string(newShares);
  if (!noPrice) row[PricePaidColumn] = priceText(*newPaid);
  change.sharesAfter = row[SharesColumn];
  change.paidAfter = row[PricePaidColumn];
  return change;
}

}  // namespace

std::vector<HoldingSplit> adjustHoldingsForSplit(std::vector<PortfolioRow>& rows, const RecordedSplit& split) {
  std::vector<HoldingSplit> changes;
  // Rows hold the name padded, so the split's share is padded the same way before comparing.
  const std::string name = padName(split.share);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    PortfolioRow& row = rows[i];
    if (row[NameColumn] != name || !boughtBefore(row[PurchaseDateColumn], split.date)) continue;
    HoldingSplit change = adjusted(row, split);
    change.row = int(i);
    changes.push_back(std::move(change));
  }
  return changes;
}

std::string holdingSplitText(int portfolio, const HoldingSplit& change) {
  const std::string where = "Portfolio " + std::to_string(portfolio) + ": ";
  const std::string before = sharesAt(change.sharesBefore, change.paidBefore);
  if (change.effect == HoldingSplit::Effect::Unchanged)
    return where + before + " left as it was (the new price paid would not fit); please check it";
  std::string text = where + before + " became " + sharesAt(change.sharesAfter, change.paidAfter);
  if (change.effect == HoldingSplit::Effect::AdjustedDroppingFraction)
    text += " (the fraction of a share left over is usually paid in cash: not recorded)";
  return text;
}

std::optional<LoadedPortfolio> portfolioFileAfterSplits(const std::filesystem::path& folder, int portfolio,
                                                        const PriceStore& store,
                                                        const std::vector<RecordedSplit>& splits,
                                                        std::size_t reportFrom, std::vector<std::string>* lines) {
  if (splits.empty()) return std::nullopt;
  PortfolioLoad load = loadPortfolio(folder, portfolioBaseName(portfolio), store);
  if (load.status != PortfolioLoad::Status::Loaded) return std::nullopt;
  bool changed = false;
  // A later split of the same share works on the counts an earlier one already adjusted.
  for (std::size_t i = 0; i < splits.size(); ++i)
    for (const HoldingSplit& change : adjustHoldingsForSplit(load.portfolio.rows, splits[i])) {
      changed = true;
      // Splits before reportFrom still change rows but add no lines; lines may be null.
      if (lines && i >= reportFrom) lines->push_back(holdingSplitText(portfolio, change));
    }
  // A row left Unchanged still counts as a match, so the portfolio is returned.
  if (!changed) return std::nullopt;
  return std::move(load.portfolio);
}

}  // namespace tarnwick
