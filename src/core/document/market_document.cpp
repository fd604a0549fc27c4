/*
 * Holds the folder's price store and the shown portfolio, together with the scope and average
 * settings that the lists and holding values are worked from. Every change to the store goes
 * through storeChanged, which recomputes the penny flags, then the market average (which reads
 * them), then each holding's values. Changes reach listeners as bits of DocumentChanges, and a
 * NoticeBatch held across a multi-step change merges them into one notice. Splits applied to
 * unsaved prices are kept in pendingSplits_ so that a portfolio file read later, or the other
 * portfolio at save, is adjusted to match. Save writes the prices first, then the other portfolio,
 * then the shown one.
 */
#include "core/document/market_document.h"

#include <cmath>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "core/analysis/market_lists.h"
#include "core/portfolio/holding_row.h"
#include "core/portfolio/holding_split.h"
#include "core/store/delisted_maintenance.h"
#include "core/store/price_text.h"
#include "core/store/prices_file.h"

namespace tarnwick {

namespace {

// A LastSaved revert reads the ".dat" generation; any other target reads the ".bak" one, and
// revert keys its unsaved flags off that text.
std::string extensionOf(RevertTarget target) { return target == RevertTarget::LastSaved ? "dat" : "bak"; }

// Only these three columns take typed entries; editHolding and entryProblem refuse every other
// column.
bool entered(int column) { return column == PricePaidColumn || column == PurchaseDateColumn || column == SharesColumn; }

// A typed price paid: a decimal number is taken to the nearest quarter penny, a text with
// a quarter symbol as it stands; nullopt for anything that would be no price at all or
// whose whole pence do not fit a price.
std::optional<std::string> pricePaidText(const std::string& typed) {
  char* end = nullptr;
  const float pence = std::strtof(typed.c_str(), &end);
  // A number only when strtof consumed the whole text, so "125.5" is decimal but "125\xBD" stops
  // at the symbol and is kept as typed. The empty check is needed because strtof on "" leaves end
  // on the terminator.
  const bool decimal = !typed.empty() && end && *end == '\0';
  const std::string text = decimal ? penceText(pence) : typed;
  // "0" and an empty rounding are refused before parsing; a text that parses to 0 is refused just
  // below.
  if (text.empty() || text == "0") return std::nullopt;
  const auto price = parseKeepablePrice(text);
  if (!price || *price == 0) return std::nullopt;
  return text;
}

// Why a typed price paid is refused.
std::string pricePaidProblem(const std::string& typed) {
  char* end = nullptr;
  const float pence = std::strtof(typed.c_str(), &end);
  // Unlike pricePaidText, a text such as "inf" that strtof reads as infinite is not taken as a
  // number here, so it gets the "not a price" message.
  const bool decimal = !typed.empty() && end && *end == '\0' && std::isfinite(pence);
  if (decimal && pence < 0) return "A price paid cannot be negative.";
  // Beyond the highest price once taken to the nearest quarter penny: 16383.875p, an exact
  // half, goes to the even quarter, 16384p.
  if (decimal && double(pence) * 4 >= HighestPriceQuarters + 0.5)
    return "A price paid must be below " + std::to_string(HighestWholePence + 1) +
           "p: the portfolio file holds prices up to " + priceText(HighestPrice) + "p.";
  // A finite, non-negative number that still failed comes to no quarter penny at all, so the
  // message asks for more than 0p.
  if (decimal || typed == "0") return "A price paid must be more than 0p (to the nearest quarter penny).";
  return "\"" + typed + "\" is not a price: type pence per share, such as 125, 125.5 or 125\xBD.";
}

// The text a cell will hold for a typed entry, rebuilt from the parsed value so each column keeps
// one standard form; nullopt when the entry is refused.
std::optional<std::string> enteredText(int column, const std::string& typed) {
  if (column == PricePaidColumn) return pricePaidText(typed);
  if (column == SharesColumn) {
    if (const auto shares = parseWholeNumber(typed)) return std::to_string(*shares);
  }
  if (column == PurchaseDateColumn) {
    if (const auto date = parsePurchaseDate(typed)) return purchaseDateText(*date);
  }
  return std::nullopt;
}

// Whether an accepted entry says what the cell holds already: for the price paid, the
// same price in any of its text forms ("150", "150p").
bool sameEntry(int column, const std::string& accepted, const std::string& cell) {
  // Shares and dates were already rewritten from their parsed value, so a text comparison is
  // enough for them.
  return column == PricePaidColumn ? parsePrice(accepted) == parsePrice(cell) : accepted == cell;
}

}  // namespace

MarketDocument::MarketDocument(std::filesystem::path folder, FileOps& ops) : folder_(std::move(folder)), ops_(ops) {
  // Computes the penny flags, market average and holding values for the initial store, so they
  // match it before any load.
  storeChanged();
}

void MarketDocument::subscribe(DocumentListener listener) { listeners_.push_back(std::move(listener)); }

void MarketDocument::announce(DocumentChanges changes) {
  // Inside a batch the bits are only gathered; the outermost NoticeBatch sends them together.
  if (batchDepth_ > 0) {
    batched_ |= changes;
    return;
  }
  for (const DocumentListener& listener : listeners_) listener(changes);
}

MarketDocument::NoticeBatch::~NoticeBatch() {
  // Only the outermost batch sends, and only when something was gathered. exchange clears batched_
  // before the listeners run, and batchDepth_ is already back to 0, so announce goes straight to
  // them.
  if (--document_.batchDepth_ > 0 || document_.batched_ == 0) return;
  document_.announce(std::exchange(document_.batched_, 0));
}

void MarketDocument::show(ShownShare shown) {
  shown_ = std::move(shown);
  announce(ShownShareChanged);
}

void MarketDocument::setDownloading(bool running) {
  downloading_ = running;
  announce(DownloadingChanged);
}

void MarketDocument::setReadOnly(std::string reason) {
  readOnlyReason_ = std::move(reason);
  announce(UnsavedChanged);
}

bool MarketDocument::loadPrices() {
  auto loaded = loadCurrentPrices(folder_);
  if (!loaded) return false;
  store_ = std::move(loaded->store);
  // Prices taken from a backup count as unsaved, so the next save writes them as current.
  pricesUnsaved_ = loaded->fromBackup;
  storeChanged();
  announce(SharesChanged | PricesChanged | UnsavedChanged);
  return true;
}

bool MarketDocument::openFolder(std::filesystem::path folder) {
  auto loaded = loadCurrentPrices(folder);
  if (!loaded) return false;
  // Gathers the notices of showPortfolio and this method into one.
  const NoticeBatch batch(*this);
  folder_ = std::move(folder);
  store_ = std::move(loaded->store);
  pricesUnsaved_ = loaded->fromBackup;
  // Pending splits belonged to the previous folder's portfolio files.
  pendingSplits_.clear();
  storeChanged();
  // The same portfolio number is reloaded from the new folder.
  showPortfolio(portfolio_.number);
  announce(SharesChanged | PricesChanged | UnsavedChanged | FolderChanged);
  return true;
}

std::optional<int> MarketDocument::findShare(std::string_view name) const { return tarnwick::findShare(store_, name); }

void MarketDocument::setScope(Scope scope) {
  // An unchanged scope recomputes nothing and sends no notice.
  if (scope == scope_) return;
  scope_ = scope;
  marketAverageChanged();
  announce(ScopeChanged);
}

void MarketDocument::setAverages(AveragePeriods periods, AverageType type) {
  periods_ = periods;
  averageType_ = type;
  valueHoldings();
  announce(AveragesChanged);
}

void MarketDocument::storeChanged() {
  // The flags come first: allShareAverage filters slots by them.
  pennyFlags_ = tarnwick::pennyFlags(store_);
  marketAverageChanged();
  valueHoldings();
}

void MarketDocument::marketAverageChanged() { marketAverage_ = allShareAverage(store_, scope_, pennyFlags_); }

void MarketDocument::valueHolding(PortfolioRow& row) const { updateHoldingRow(row, store_, periods_, averageType_); }

void MarketDocument::valueHoldings() {
  for (PortfolioRow& row : portfolio_.holdings) valueHolding(row);
}

void MarketDocument::portfolioChanged() {
  portfolio_.unsaved = true;
  announce(UnsavedChanged);
}

// An empty portfolio in the standard order unless the load read a file.
void MarketDocument::takePortfolio(const PortfolioLoad& load) {
  portfolio_.holdings = load.portfolio.rows;
  portfolio_.columns = load.portfolio.columns;
  portfolio_.unsaved = false;
  valueHoldings();
}

void MarketDocument::showPortfolio(int number) {
  // Any number other than 2 gives portfolio 1.
  portfolio_.number = number == 2 ? 2 : 1;
  takePortfolio(loadPortfolio(folder_, portfolioBaseName(portfolio_.number), store_));
  // The file predates the splits the unsaved prices hold.
  for (const RecordedSplit& split : pendingSplits_)
    if (!adjustHoldingsForSplit(portfolio_.holdings, split).empty()) portfolio_.unsaved = true;
  // Valued again because the split adjustments above changed holdings that takePortfolio had
  // already valued.
  valueHoldings();
  announce(PortfolioReplaced | UnsavedChanged);
}

AddHolding MarketDocument::addHolding(const std::string& name, PurchaseDate today) {
  // Delisted shares come first in slot order, so a slot below DelistedCount is delisted and cannot
  // be bought.
  const auto slot = findShare(name);
  if (!slot) return AddHolding::NoSuchShare;
  if (*slot < store_.DelistedCount) return AddHolding::Delisted;
  PortfolioRow row;
  row[NameColumn] = name;
  // The price paid defaults to the latest day column's price.
  row[PricePaidColumn] = priceText(store_.row(*slot)[DayCount - 1]);
  row[PurchaseDateColumn] = purchaseDateText(today);
  row[SharesColumn].assign(1, '0');  // not = "0", which g++ 12 warns about in error (-Wrestrict)
  valueHolding(row);
  portfolio_.holdings.push_back(row);
  portfolioChanged();
  return AddHolding::Added;
}

bool MarketDocument::removeHolding(int row) {
  // An out-of-range row changes nothing and returns false.
  if (row < 0 || row >= int(portfolio_.holdings.size())) return false;
  portfolio_.holdings.erase(portfolio_.holdings.begin() + row);
  portfolioChanged();
  return true;
}

void MarketDocument::removeHolding(const std::string& name) {
  // Removes only the first row holding that name.
  for (int row = 0; row < int(portfolio_.holdings.size()); ++row)
    if (portfolio_.holdings[std::size_t(row)][NameColumn] == name) {
      removeHolding(row);
      return;
    }
}

bool MarketDocument::moveHolding(int from, int to) {
  auto& holdings = portfolio_.holdings;
  const int count = int(holdings.size());
  if (from < 0 || from >= count || to < 0 || to >= count || from == to) return false;
  // Erasing and then inserting at `to` leaves the row at index `to` of the final list: moving 0 to
  // 2 in [A, B, C] gives [B, C, A].
  PortfolioRow moved = std::move(holdings[std::size_t(from)]);
  holdings.erase(holdings.begin() + from);
  holdings.insert(holdings.begin() + to, std::move(moved));
  return true;
}

bool MarketDocument::editHolding(int row, int column, const std::string& typed) {
  if (row < 0 || row >= int(portfolio_.holdings.size()) || !entered(column)) return false;
  std::string& cell = portfolio_.holdings[std::size_t(row)][std::size_t(column)];
  const auto accepted = enteredText(column, typed);
  // A refused entry, or one naming what the cell already holds, leaves the portfolio saved and
  // unchanged.
  if (!accepted || sameEntry(column, *accepted, cell)) return false;
  cell = *accepted;
  valueHolding(portfolio_.holdings[std::size_t(row)]);
  portfolioChanged();
  return true;
}

std::string MarketDocument::entryProblem(int column, const std::string& typed) {
  // An empty text means the entry is accepted, or the column takes no entries.
  if (!entered(column) || enteredText(column, typed)) return {};
  if (column == PricePaidColumn) return pricePaidProblem(typed);
  if (column == SharesColumn) return "Type a whole number of shares, such as 1000.";
  return "Type the date of purchase as day/month/year, such as 7/3/2004.";
}

bool MarketDocument::setColumns(const PortfolioColumnMap& columns) {
  if (columns == portfolio_.columns) return false;
  portfolio_.columns = columns;
  portfolioChanged();
  return true;
}

SaveResult MarketDocument::save() {
  // A read-only folder is never written; its reason is returned as the failure.
  if (readOnly()) return {false, readOnlyReason_};
  if (pricesUnsaved_) {
    const SaveResult prices = savePricesFile(folder_, store_, ops_);
    // A failed prices write stops the save before either portfolio file is touched.
    if (!prices.ok) return prices;
    pricesUnsaved_ = false;
    announce(UnsavedChanged);
  }
  // The other portfolio file is written only when the pending splits change it.
  if (const auto other = otherPortfolioSplit()) {
    const SaveResult held =
        savePortfolio(folder_, portfolioBaseName(3 - portfolio_.number), other->columns, other->rows, ops_);
    if (!held.ok) return held;
  }
  // The shown holdings were adjusted in memory when the splits came, so once the prices and the
  // other file are written the pending splits are no longer needed.
  pendingSplits_.clear();
  if (portfolio_.unsaved) {
    const SaveResult held =
        savePortfolio(folder_, portfolioBaseName(portfolio_.number), portfolio_.columns, portfolio_.holdings, ops_);
    if (!held.ok) return held;
    portfolio_.unsaved = false;
    announce(UnsavedChanged);
  }
  return {};
}

// The portfolio comes from the same generation as the prices; a backup taken back is an
// unsaved change to both ".dat" files, so that Save makes it current again.
bool MarketDocument::revert() {
  const std::string extension = extensionOf(revertTarget());
  auto loaded = loadPricesFile(folder_, extension);
  if (!loaded) return false;
  // Gathers the notices of every step below into one.
  const NoticeBatch batch(*this);
  store_ = std::move(*loaded);
  pendingSplits_.clear();
  storeChanged();
  const std::string base = portfolioBaseName(portfolio_.number);
  const PortfolioLoad portfolio = loadPortfolioFile(portfolioFilePath(folder_, base, extension), store_);
  takePortfolio(portfolio);
  // Prices taken back from a backup are unsaved; the last saved generation is already current on
  // disk.
  pricesUnsaved_ = extension == "bak";
  // The backup generation's portfolio replaces the current one at the next save; where the
  // folder has no portfolio at all, there is nothing to replace and nothing to write.
  std::error_code error;
  const bool portfolioOnDisk = portfolio.status != PortfolioLoad::Status::Missing ||
                               std::filesystem::exists(portfolioFilePath(folder_, base, "dat"), error);
  portfolio_.unsaved = extension == "bak" && portfolioOnDisk;
  announce(SharesChanged | PricesChanged | PortfolioReplaced | UnsavedChanged);
  return true;
}

// Holdings of each deleted share go with it. When nothing is deleted, 0 comes back with no notice
// and the prices stay as they were.
int MarketDocument::deleteDelisted(const std::vector<std::string>& names) {
  const NoticeBatch batch(*this);
  int deleted = 0;
  for (const std::string& name : names) {
    if (!tarnwick::deleteDelisted(store_, name)) continue;
    removeHolding(name);
    ++deleted;
  }
  if (deleted == 0) return 0;
  pricesUnsaved_ = true;
  storeChanged();
  announce(SharesChanged | PricesChanged | UnsavedChanged);
  return deleted;
}

bool MarketDocument::combine(const std::string& delistedName, const std::string& targetName) {
  const auto source = findShare(delistedName);
  const auto target = findShare(targetName);
  // The source must be a delisted slot, that is below DelistedCount, and differ from the target.
  if (!source || !target || *source >= store_.DelistedCount || *source == *target) return false;
  if (!combineHistory(store_, *source, *target)) return false;
  pricesUnsaved_ = true;
  storeChanged();
  announce(PricesChanged | UnsavedChanged);
  return true;
}

std::vector<std::string> MarketDocument::commitDownload(PriceStore updated, const std::vector<std::string>& removed,
                                                        const std::vector<RecordedSplit>& splits) {
  const NoticeBatch batch(*this);
  store_ = std::move(updated);
  pricesUnsaved_ = true;
  // Holdings of removed shares are dropped before the splits adjust the rest.
  for (const std::string& name : removed) removeHolding(name);
  std::vector<std::string> lines = splitHoldings(splits);
  storeChanged();
  announce(SharesChanged | PricesChanged | UnsavedChanged);
  return lines;
}

std::vector<std::string> MarketDocument::adjustForSplit(const RecordedSplit& split, bool& adjusted) {
  const PriceSplit result = adjustPricesForSplit(store_, split);
  std::vector<std::string> lines{priceSplitText(split, result)};
  adjusted = result.effect == PriceSplit::Effect::Adjusted;
  // Only an Adjusted result changed the prices; otherwise the report line alone is returned.
  if (!adjusted) return lines;
  const NoticeBatch batch(*this);
  pricesUnsaved_ = true;
  for (std::string& line : splitHoldings({split})) lines.push_back(std::move(line));
  storeChanged();
  announce(PricesChanged | UnsavedChanged);
  return lines;
}

std::vector<std::string> MarketDocument::splitHoldings(const std::vector<RecordedSplit>& splits) {
  std::vector<std::string> lines;
  for (const RecordedSplit& split : splits) {
    // Each split adjusts the shown holdings, and any change marks the portfolio unsaved.
    const std::vector<HoldingSplit> changes = adjustHoldingsForSplit(portfolio_.holdings, split);
    if (!changes.empty()) portfolioChanged();
    for (const HoldingSplit& change : changes) lines.push_back(holdingSplitText(portfolio_.number, change));
  }
  const std::size_t earlier = pendingSplits_.size();
  pendingSplits_.insert(pendingSplits_.end(), splits.begin(), splits.end());
  // `earlier` is where the new splits start in pendingSplits_, passed as the point to report from.
  otherPortfolioSplit(earlier, &lines);
  return lines;
}

std::optional<LoadedPortfolio> MarketDocument::otherPortfolioSplit(std::size_t reportFrom,
                                                                   std::vector<std::string>* lines) const {
  // 3 - number names the other portfolio: 1 gives 2, 2 gives 1.
  return portfolioFileAfterSplits(folder_, 3 - portfolio_.number, store_, pendingSplits_, reportFrom, lines);
}

// A read-only folder fires no alerts.
alerts::EveningAlerts MarketDocument::fireAlerts(MarketDate latestBefore) {
  if (readOnly()) return {};
  std::vector<alerts::AlertHolding> holdings = alerts::alertHoldings(portfolio_.holdings, portfolio_.number);
  const int other = 3 - portfolio_.number;
  const auto split = otherPortfolioSplit();
  // The other portfolio is taken from its split-adjusted copy when pending splits change it,
  // otherwise read from its file.
  const PortfolioLoad load = split ? PortfolioLoad{} : loadPortfolio(folder_, portfolioBaseName(other), store_);
  for (alerts::AlertHolding& holding : alerts::alertHoldings(split ? split->rows : load.portfolio.rows, other))
    holdings.push_back(std::move(holding));
  alerts::EveningAlerts fired =
      alerts::fireEveningAlerts(folder_, store_, latestBefore, periods_, averageType_, std::move(holdings));
  // AlertsLogged is sent only when alerts fired and the log was written without an error.
  if (!fired.fired.empty() && fired.logError.empty()) announce(AlertsLogged);
  return fired;
}

// An import replaces the whole store and leaves the prices unsaved until the next save.
void MarketDocument::commitImport(PriceStore imported) {
  store_ = std::move(imported);
  pricesUnsaved_ = true;
  storeChanged();
  announce(SharesChanged | PricesChanged | UnsavedChanged);
}

}  // namespace tarnwick
