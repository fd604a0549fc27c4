#include "feed/import/market_history.h"

#include <algorithm>
#include <limits>

#include "core/store/price_text.h"
#include "core/text/windows1252.h"
#include "feed/csv/price_csv.h"
#include "feed/import/share_names.h"

namespace tarnwick::importer {
namespace {

constexpr int MostShares = std::numeric_limits<std::uint16_t>::max();  // the file counts its shares in 16 bits

std::string quotedName(std::string_view windows1252) {
  std::string quoted(1, '"');
  quoted.append(windows1252ToUtf8(windows1252)).push_back('"');
  return quoted;
}

}  // namespace

MarketHistory::MarketHistory(Renames renames) : renames_(std::move(renames)) {}

void MarketHistory::add(const std::filesystem::path& file, const HistoryFile& history) {
  problems_.add(history.problems);
  const auto fileIndex = std::uint32_t(files_.size());
  files_.push_back(file);
  std::vector<std::optional<std::uint32_t>> shareOf;
  shareOf.reserve(history.shares.size());
  for (const HistoryShare& given : history.shares) shareOf.push_back(shareFor(given, fileIndex));
  for (const HistoryRow& row : history.rows)
    if (const auto share = shareOf[row.share])
      shares_[*share].prices.push_back({row.date, row.price, fileIndex, row.line});
}

std::optional<std::uint32_t> MarketHistory::shareFor(const HistoryShare& given, std::uint32_t file) {
  if (const auto known = shareByGivenName_.find(given.name); known != shareByGivenName_.end()) return known->second;
  StoredName stored;
  if (const auto rename = renames_.find(given.name); rename != renames_.end()) {
    usedRenames_.insert(rename->first);
    stored.name = rename->second;
  } else {
    stored = storedName(given.name);
  }
  std::optional<std::uint32_t> share;
  if (!stored.name) {
    std::string message = std::move(stored.problem);
    if (!given.name.empty()) message += "; store it under another name with --rename \"" + given.name + "=NEW\"";
    problems_.add({files_[file], given.line, std::move(message)});
  } else {
    const auto [found, added] = shareByStoredName_.emplace(*stored.name, std::uint32_t(shares_.size()));
    if (added) shares_.push_back({std::move(*stored.name), file, given.line, {}});
    share = found->second;
  }
  shareByGivenName_.emplace(given.name, share);
  return share;
}

void MarketHistory::refuseConflictingPrices() {
  for (Share& share : shares_) {
    auto& prices = share.prices;
    std::stable_sort(prices.begin(), prices.end(),
                     [](const PricePoint& a, const PricePoint& b) { return a.date < b.date; });
    for (std::size_t i = 1; i < prices.size(); ++i) {
      const PricePoint &before = prices[i - 1], &here = prices[i];
      if (here.date != before.date || here.price == before.price) continue;
      problems_.add({files_[here.file], here.line,
                     quotedName(share.name) + " has two prices on " + isoDateText(here.date) + ": " +
                         windows1252ToUtf8(priceText(here.price)) + " here and " +
                         windows1252ToUtf8(priceText(before.price)) + " at " +
                         placeText(files_[before.file], before.line)});
    }
    prices.erase(std::unique(prices.begin(), prices.end(),
                             [](const PricePoint& a, const PricePoint& b) { return a.date == b.date; }),
                 prices.end());
  }
}

void MarketHistory::refuseNamesDifferingInCase() {
  std::unordered_map<std::string, std::uint32_t> shareByFoldedName;
  for (std::uint32_t index = 0; index < shares_.size(); ++index) {
    const Share& share = shares_[index];
    const auto [first, added] = shareByFoldedName.emplace(caseFolded(share.name), index);
    if (added) continue;
    const Share& other = shares_[first->second];
    problems_.add({files_[share.file], share.line,
                   "the names " + quotedName(share.name) + " and " + quotedName(other.name) + " (" +
                       placeText(files_[other.file], other.line) +
                       ") differ only in case, which the program does not tell apart; store one of them under "
                       "another name with --rename OLD=NEW"});
  }
}

std::optional<BuiltMarket> MarketHistory::build() {
  refuseConflictingPrices();
  refuseNamesDifferingInCase();
  if (!problems_.empty()) return std::nullopt;

  // MarketDate values grow with the date, so a table indexed by them lists the dates in order.
  std::vector<bool> priced(std::size_t(std::numeric_limits<MarketDate>::max()) + 1, false);
  for (const Share& share : shares_)
    for (const PricePoint& point : share.prices) priced[point.date] = true;
  std::vector<MarketDate> days;
  for (std::size_t date = 0; date < priced.size(); ++date)
    if (priced[date]) days.push_back(MarketDate(date));
  if (days.empty()) {
    problems_.add({{}, 0, "the input holds no prices"});
    return std::nullopt;
  }

  BuiltMarket built;
  ImportSummary& summary = built.summary;
  PriceStore& store = built.store;
  summary.marketDays = std::min<int>(int(days.size()), DayCount);
  summary.droppedDays = int(days.size()) - summary.marketDays;
  const int firstColumn = DayCount - summary.marketDays;
  std::vector<int> columnOf(priced.size(), -1);
  for (int column = firstColumn; column < DayCount; ++column) {
    const MarketDate date = days[std::size_t(summary.droppedDays + column - firstColumn)];
    store.DayDates[std::size_t(column)] = date;
    columnOf[date] = column;
  }
  summary.first = store.DayDates[std::size_t(firstColumn)];
  summary.last = store.DayDates.back();

  struct Kept {
    bool listed;
    const Share* share;
  };
  std::vector<Kept> kept;
  for (const Share& share : shares_) {
    if (share.prices.empty() || share.prices.back().date < summary.first) {
      ++summary.leftOut;
      continue;
    }
    kept.push_back({share.prices.back().date == summary.last, &share});
  }
  if (kept.size() > std::size_t(MostShares)) {
    problems_.add({{},
                   0,
                   std::to_string(kept.size()) + " shares are more than the prices file holds (" +
                       std::to_string(MostShares) + ")"});
    return std::nullopt;
  }
  store.NameBlock.reserve(kept.size() * NameWidth);
  store.PriceMatrix.reserve(kept.size() * DayCount);
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
    return a.listed != b.listed ? b.listed : a.share->name < b.share->name;
  });
  for (const Kept& entry : kept) {
    const auto row = store.row(store.addShare(entry.share->name));
    for (const PricePoint& point : entry.share->prices)
      if (columnOf[point.date] >= 0) row[std::size_t(columnOf[point.date])] = point.price;
    ++(entry.listed ? summary.listed : summary.delisted);
  }
  store.DelistedCount = std::uint16_t(summary.delisted);
  return built;
}

std::vector<std::string> MarketHistory::unusedRenames() const {
  std::vector<std::string> unused;
  for (const auto& [given, stored] : renames_)
    if (!usedRenames_.contains(given)) unused.push_back(given);
  return unused;
}

}  // namespace tarnwick::importer
