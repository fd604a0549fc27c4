/*
 * Gathers the rows of every history file into one market of shares and lays it out as a price
 * store. add is called once per file: it maps each named share to a stored share and records each
 * priced row with its unit, trimming early prices when only the latest days are kept. build or
 * buildInto then runs prepare and fills one row of DayCount columns per share. prepare applies the
 * settled file units, refuses two prices on one day and names that differ only in case, and
 * repairs or reports unit slips. Problems collect in problems_, and any of them stops either
 * build.
 */
#include "feed/import/market_history.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core/store/price_text.h"
#include "core/text/market_calendar.h"
#include "core/text/windows1252.h"
#include "feed/csv/price_csv.h"
#include "feed/import/share_names.h"
#include "feed/import/unit_slips.h"

namespace tarnwick::importer {
namespace {

using history::ExactPrice;
using history::quarterPence;
using history::quarterPenceText;

constexpr int MostShares = std::numeric_limits<std::uint16_t>::max();  // the file counts its shares in 16 bits

// Share names are held in Windows-1252, and messages quote them in UTF-8.
std::string quotedName(std::string_view windows1252) {
  std::string quoted(1, '"');
  quoted.append(windows1252ToUtf8(windows1252)).push_back('"');
  return quoted;
}

std::string tooManySharesText(std::size_t shares) {
  return std::to_string(shares) + " shares are more than the prices file holds (" + std::to_string(MostShares) + ")";
}

}  // namespace

MarketHistory::MarketHistory(MarketRules rules) : rules_(std::move(rules)) {}

std::uint32_t MarketHistory::add(const std::filesystem::path& file, const history::HistoryFile& history,
                                 FileUnit unit) {
  problems_.add(history.problems);
  // Across all files, the earliest nonzero skippedFrom is kept; 0 stands for none so far.
  if (history.skippedFrom != 0 && (unreadFrom_ == 0 || history.skippedFrom < unreadFrom_))
    unreadFrom_ = history.skippedFrom;
  const auto fileIndex = std::uint32_t(files_.size());
  files_.push_back(file);
  poundsOfFile_.push_back(unit.pounds);
  // The table of priced dates is made on the first add, with one flag per possible MarketDate, and
  // only when trimming can take prices away.
  if (keepLatestOnly_ && pricedDates_.empty())
    pricedDates_.assign(std::size_t(std::numeric_limits<MarketDate>::max()) + 1, false);
  std::vector<std::optional<std::uint32_t>> shareOf;
  shareOf.reserve(history.shares.size());
  for (const history::HistoryShare& given : history.shares) shareOf.push_back(shareFor(given, fileIndex));
  for (const history::HistoryRow& row : history.rows) {
    const auto share = shareOf[row.share];
    // Rows of a share whose name could not be stored are dropped here; shareFor has already
    // recorded why.
    if (!share) continue;
    // The unit: the price's own mark, else what the person said, else what the file
    // declares, else the file's unit, which may be settled later.
    history::PriceMark mark = row.mark;
    if (mark == history::PriceMark::None && unit.saidPounds)
      mark = *unit.saidPounds ? history::PriceMark::Pounds : history::PriceMark::Pence;
    if (mark == history::PriceMark::None) mark = row.declared;
    if (mark == history::PriceMark::None && unit.pounds)
      mark = *unit.pounds ? history::PriceMark::Pounds : history::PriceMark::Pence;
    // Example: a row with no mark, no word from the person, nothing declared and an open file unit
    // stays in the file's unit with 0 quarters until applyFileUnits. A pounds mark instead
    // multiplies the price by a hundred here.
    const bool inFileUnit = mark == history::PriceMark::None;
    const ExactPrice price = mark == history::PriceMark::Pounds ? row.price.timesHundred() : row.price;
    Share& into = shares_[*share];
    into.prices.push_back({row.date, inFileUnit, fileIndex, row.line, price, inFileUnit ? 0 : quarterPence(price)});
    // Trimming waits until 4 × DayCount prices pile up and then cuts back to about DayCount + 1
    // dates. Each share is therefore sorted only now and then, and memory stays bounded.
    if (keepLatestOnly_ && into.prices.size() >= 4 * std::size_t(DayCount)) trimToLatest(into);
  }
  return fileIndex;
}

// Only the latest DayCount + 1 dates of a share can matter when the market keeps DayCount
// days: each of them is a market day, so any earlier date lies before the days kept, and
// the latest of those is the one price before them that a gap at the start takes.
void MarketHistory::trimToLatest(Share& share) {
  auto& prices = share.prices;
  // The stable sort keeps prices of one date in the order they were added.
  std::stable_sort(prices.begin(), prices.end(),
                   [](const PricePoint& a, const PricePoint& b) { return a.date < b.date; });
  std::size_t dates = 0, keepFrom = prices.size();
  // Walks back counting distinct dates until DayCount + 1 are seen. With DayCount 3 and dates
  // 1,2,2,3,4,5, it stops at the later 2 after counting 5, 4, 3 and 2. The next step widens the
  // cut to the first 2, so only 1 is erased. With fewer dates, keepFrom reaches 0 and nothing is
  // erased.
  while (keepFrom > 0 && dates <= std::size_t(DayCount)) {
    --keepFrom;
    if (keepFrom + 1 == prices.size() || prices[keepFrom].date != prices[keepFrom + 1].date) ++dates;
  }
  if (dates > std::size_t(DayCount)) {  // keep every price of the earliest date kept
    const MarketDate earliest = prices[keepFrom].date;
    while (keepFrom > 0 && prices[keepFrom - 1].date == earliest) --keepFrom;
  }
  // The dates of the prices taken away still count as market days, as the build counts
  // those of the prices kept: a price that rounds to nothing makes none.
  for (std::size_t i = 0; i < keepFrom; ++i)
    if (prices[i].inFileUnit || prices[i].quarters > 0) pricedDates_[prices[i].date] = true;
  prices.erase(prices.begin(), prices.begin() + std::ptrdiff_t(keepFrom));
}

// Runs after units are settled. A price still in its file's unit is read as pounds only when
// poundsOfFile_ says so at this point, and as pence otherwise; its quarters are worked out then.
void MarketHistory::applyFileUnits() {
  for (Share& share : shares_)
    for (PricePoint& point : share.prices) {
      if (!point.inFileUnit) continue;
      if (poundsOfFile_[point.file].value_or(false)) point.price = point.price.timesHundred();
      point.quarters = quarterPence(point.price);
      point.inFileUnit = false;
    }
}

// Looks up the given name first, so each distinct given name is resolved once. A refused name is
// therefore reported once, not once per file, because the cache also holds its nullopt. Different
// given names can meet in one stored share through renames or a dropped suffix.
std::optional<std::uint32_t> MarketHistory::shareFor(const history::HistoryShare& given, std::uint32_t file) {
  std::optional<std::uint32_t> share;
  if (const auto known = shareByGivenName_.find(given.name); known != shareByGivenName_.end()) {
    share = known->second;
  } else {
    const ResolvedName stored = resolveName(given.name, rules_.renames, rules_.keepSuffix);
    if (stored.rename) usedRenames_.insert(stored.rename->first);
    if (stored.tooLong) {
      longNames_.push_back({std::string(stored.withoutSuffix), files_[file], given.line});
    } else if (!stored.name) {
      problems_.add({files_[file], given.line,
                     given.name.empty()
                         ? "name the share of this row: " + stored.problem
                         : "store it under another name with --rename \"" + given.name + "=NEW\": " + stored.problem});
    } else {
      // The first given name to reach a stored name creates the share and fixes its file and line
      // for later messages.
      const auto [found, added] = shareByStoredName_.emplace(*stored.name, std::uint32_t(shares_.size()));
      if (added)
        shares_.push_back({*stored.name,
                           file,
                           given.line,
                           given.namedByFile,
                           stored.rename != nullptr,
                           stored.suffixDropped(),
                           false,
                           {}});
      share = found->second;
    }
    shareByGivenName_.emplace(given.name, share);
  }
  if (share) {
    // One file for each share, or a browser's second download would merge unseen with the first.
    Share& known = shares_[*share];
    // Two files feeding one share are reported once per share, and only when either side names the
    // share by its file's name.
    if (known.file != file && (known.namedByFile || given.namedByFile) && !known.twoFilesReported) {
      known.twoFilesReported = true;
      problems_.add({files_[file], given.line,
                     "keep one file for each share: " + quotedName(known.name) + " comes from this file and from " +
                         placeText(files_[known.file], known.line)});
    }
  }
  return share;
}

void MarketHistory::refuseConflictingPrices() {
  for (Share& share : shares_) {
    auto& prices = share.prices;
    std::stable_sort(prices.begin(), prices.end(),
                     [](const PricePoint& a, const PricePoint& b) { return a.date < b.date; });
    // After the date sort, prices of one date sit together in add order. Each neighbouring pair
    // with different quarters is reported at the later one. Example: 412 quarters in one file and
    // 416 in another on the same day give one problem, while 412 twice gives none. unique then
    // keeps the first price of each date.
    for (std::size_t i = 1; i < prices.size(); ++i) {
      const PricePoint &before = prices[i - 1], &here = prices[i];
      const std::uint64_t quarters = here.quarters, beforeQuarters = before.quarters;
      if (here.date != before.date || quarters == beforeQuarters) continue;
      problems_.add({files_[here.file], here.line,
                     "give one price a day: " + quotedName(share.name) + " has two prices on " +
                         isoDateText(here.date) + ": " + quarterPenceText(quarters) + " here and " +
                         quarterPenceText(beforeQuarters) + " at " + placeText(files_[before.file], before.line)});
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
    // The first share with a folded name claims it, and each later share that folds to the same
    // name is reported against that first one.
    const auto [first, added] = shareByFoldedName.emplace(caseFolded(share.name), index);
    if (added) continue;
    const Share& other = shares_[first->second];
    problems_.add({files_[share.file], share.line,
                   "store one of " + quotedName(share.name) + " and " + quotedName(other.name) + " (" +
                       placeText(files_[other.file], other.line) +
                       ") under another name with --rename OLD=NEW: the names differ only in case, which the "
                       "program does not tell apart"});
  }
}

void MarketHistory::putBackUnitSlips() {
  for (Share& share : shares_) {
    std::vector<ExactPrice> prices;
    prices.reserve(share.prices.size());
    for (const PricePoint& point : share.prices) prices.push_back(point.price);
    // Here the prices are in date order with one per date, as refuseConflictingPrices leaves them.
    // A run marked tooLarge is divided by a hundred, and any other run is multiplied by a hundred.
    for (const SlipRun& run : findUnitSlips(prices)) {
      PricePoint& first = share.prices[run.first];
      const ExactPrice putBack = run.tooLarge ? first.price.hundredth() : first.price.timesHundred();
      const UnitSlip slip{
          share.name,     first.date,           share.prices[run.last].date, int(run.last - run.first + 1),
          first.quarters, quarterPence(putBack)};
      if (!rules_.repairSlips) {
        problems_.add({files_[first.file], first.line,
                       "correct the unit of " + quotedName(share.name) + "'s prices from " + isoDateText(slip.first) +
                           " to " + isoDateText(slip.last) + " (" + std::to_string(slip.days) +
                           " days), or import without --no-repair to have them put back: they read " +
                           quarterPenceText(slip.readQuarters) + ", about " +
                           (run.tooLarge ? "a hundred times" : "a hundredth of") + " the prices around them"});
        continue;
      }
      for (std::size_t i = run.first; i <= run.last; ++i) {
        PricePoint& point = share.prices[i];
        point.price = run.tooLarge ? point.price.hundredth() : point.price.timesHundred();
        point.quarters = quarterPence(point.price);
      }
      counted_.slips.push_back(slip);
    }
  }
}

// The order matters. Quarters stay 0 for prices in the file's unit until applyFileUnits, so
// comparing prices for conflicts earlier would miss them. Slips are sought only once each share
// has one price a day in date order. An unanswered long name also stops the build.
bool MarketHistory::prepare() {
  applyFileUnits();
  refuseConflictingPrices();
  refuseNamesDifferingInCase();
  putBackUnitSlips();
  return problems_.empty() && longNames_.empty();
}

bool MarketHistory::fillRow(const Share& share, const Column& columns, std::span<SharePrice, DayCount> row,
                            ImportSummary& summary) const {
  std::fill(row.begin(), row.end(), SharePrice(0));
  // Prices are in date order, so before ends as the latest price earlier than the first column.
  // Only prices inside the columns count toward highest, and a share whose highest does not fit is
  // listed as too large and gets no row.
  std::uint64_t highest = 0;
  std::uint64_t before = 0;  // the latest price before the first column, in quarter pence
  int lastColumn = -1;
  for (const PricePoint& point : share.prices) {
    const std::uint64_t quarters = point.quarters;
    if (quarters == 0) continue;  // rounds to no price
    const int column = columns.of[point.date];
    if (column >= 0) {
      highest = std::max(highest, quarters);
      if (priceFits(quarters)) row[std::size_t(column)] = priceOfQuarters(quarters);
      lastColumn = column;
    } else if (point.date < columns.first) {
      before = quarters;
      // Whether an earlier price also counts as outside is set by the columns. Either way, the
      // price still seeds the carried gap fill.
      summary.outsidePrices += columns.earlierAreOutside;
    } else {
      ++summary.outsidePrices;
    }
  }
  if (!priceFits(highest)) {
    summary.tooLarge.push_back({share.name, highest});
    return false;
  }
  if (!rules_.fillGaps) return true;
  // A suspended share keeps its last price, as a price service reports it.
  SharePrice carried = priceFits(before) ? priceOfQuarters(before) : 0;
  int filled = 0;
  // Gaps are filled only from the first column to the last priced one, so a share whose prices
  // stop keeps empty days after them. Example: with columns 5 to 9, prices at 6 and 8 and one
  // before 5, columns 5 and 7 are filled, 9 stays 0, and filled is 2.
  for (int column = columns.firstColumn; column <= lastColumn; ++column) {
    SharePrice& price = row[std::size_t(column)];
    if (price != 0) {
      carried = price;
    } else if (carried != 0) {
      price = carried;
      ++filled;
    }
  }
  if (filled > 0) {
    summary.gapsFilled += filled;
    summary.gapsByShare.push_back({share.name, filled});
  }
  return true;
}

void MarketHistory::countStored(const Share& share, bool listed, MarketDate lastDay, ImportSummary& summary) const {
  ++(listed ? summary.listed : summary.delisted);
  if (!listed) summary.delistedShares.push_back({share.name, lastDay});
  summary.renamed += share.renamed;
  summary.suffixesDropped += share.suffixDropped;
}

std::optional<BuiltMarket> MarketHistory::build() {
  if (!prepare()) return std::nullopt;

  // MarketDate values grow with the date, so a table indexed by them lists the dates in order.
  // With only the latest prices kept, the dates of those trimmed away still count.
  std::vector<bool> priced = std::move(pricedDates_);
  // Dates flagged by trimToLatest are merged with those of the kept prices. A date counts only
  // when some price on it does not round to nothing.
  priced.resize(std::size_t(std::numeric_limits<MarketDate>::max()) + 1, false);
  for (const Share& share : shares_)
    for (const PricePoint& point : share.prices) priced[point.date] = point.quarters > 0 || priced[point.date];
  std::vector<MarketDate> days;
  for (std::size_t date = 0; date < priced.size(); ++date)
    if (priced[date]) days.push_back(MarketDate(date));
  if (days.empty()) {
    problems_.add({{}, 0, "give prices to import: the input holds none"});
    return std::nullopt;
  }

  BuiltMarket built;
  ImportSummary& summary = built.summary;
  summary = counted_;
  PriceStore& store = built.store;
  // The latest DayCount days fill the columns right-aligned. Example: with 10 days and DayCount 8,
  // 2 days are dropped and column 0 takes days[2]. With 5 days, firstColumn is 3 and columns 3 to
  // 7 take days[0] to days[4].
  summary.marketDays = std::min<int>(int(days.size()), DayCount);
  summary.droppedDays = int(days.size()) - summary.marketDays;
  summary.unreadFrom = unreadFrom_;
  const int firstColumn = DayCount - summary.marketDays;
  Column columns{std::vector<int>(priced.size(), -1), firstColumn, 0, 0};
  for (int column = firstColumn; column < DayCount; ++column) {
    const MarketDate date = days[std::size_t(summary.droppedDays + column - firstColumn)];
    store.DayDates[std::size_t(column)] = date;
    columns.of[date] = column;
    if (isBankHoliday(marketDateParts(date))) summary.bankHolidays.push_back(date);
  }
  summary.first = columns.first = store.DayDates[std::size_t(firstColumn)];
  summary.last = columns.last = store.DayDates.back();

  struct Kept {
    bool listed;
    const Share* share;
    MarketDate lastDay;  // of its last price that does not round to nothing
  };
  std::vector<Kept> kept;
  for (const Share& share : shares_) {
    const auto last = std::find_if(share.prices.rbegin(), share.prices.rend(),
                                   [](const PricePoint& point) { return point.quarters > 0; });
    // A share is left out when all its prices round to nothing or its last real price falls before
    // the first kept day. It is listed when that price is on the last day.
    if (last == share.prices.rend() || last->date < summary.first) {
      ++summary.leftOut;
      summary.leftOutNames.push_back(share.name);
      continue;
    }
    kept.push_back({last->date == summary.last, &share, last->date});
  }
  // The limit is checked before fillRow, so shares later refused as too large still count toward
  // it.
  if (kept.size() > std::size_t(MostShares)) {
    problems_.add({{}, 0, "import fewer shares at once: " + tooManySharesText(kept.size())});
    return std::nullopt;
  }
  // Delisted shares come first, then listed ones, each group in byte order of name. DelistedCount
  // later marks where the listed ones begin.
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
    return a.listed != b.listed ? b.listed : a.share->name < b.share->name;
  });
  std::array<SharePrice, DayCount> row;
  for (const Kept& entry : kept) {
    if (!fillRow(*entry.share, columns, row, summary)) continue;
    const int slot = store.addShare(entry.share->name);
    std::copy(row.begin(), row.end(), store.row(slot).begin());
    countStored(*entry.share, entry.listed, entry.lastDay, summary);
  }
  // Shares refused as too large take no slot. When every share is refused, the reason names each
  // too-large share with its highest price.
  if (store.ShareCount() == 0) {
    std::string reason = "give prices to import: every share is left out";
    for (const TooLargeShare& share : summary.tooLarge)
      reason += "; " + windows1252ToUtf8(share.name) + " reaches " + quarterPenceText(share.highestQuarters) +
                ", beyond the prices file";
    problems_.add({{}, 0, std::move(reason)});
    return std::nullopt;
  }
  store.DelistedCount = std::uint16_t(summary.delisted);
  return built;
}

std::optional<BuiltMarket> MarketHistory::buildInto(const PriceStore& existing) {
  if (!prepare()) return std::nullopt;
  // Imported prices fill only the days the existing store already has. No day is added, and prices
  // on other dates count as outside.
  const int firstColumn = firstMarketDay(existing);
  if (firstColumn == DayCount) {
    problems_.add({{}, 0, "import into a prices file that holds market days: this one holds none"});
    return std::nullopt;
  }
  Column columns{std::vector<int>(std::size_t(std::numeric_limits<MarketDate>::max()) + 1, -1), firstColumn,
                 existing.DayDates[std::size_t(firstColumn)], existing.DayDates.back(), true};
  for (int column = firstColumn; column < DayCount; ++column)
    columns.of[existing.DayDates[std::size_t(column)]] = column;

  BuiltMarket built;
  ImportSummary& summary = built.summary;
  summary = counted_;
  summary.marketDays = DayCount - firstColumn;
  summary.first = columns.first;
  summary.last = columns.last;

  // Every share of the file and of the input, each with its row and whether it is listed.
  struct Entry {
    std::string name;  // padded
    bool listed;
    std::array<SharePrice, DayCount> row;
    const Share* imported = nullptr;  // nullptr for a share of the file
    MarketDate lastDay = 0;
  };
  std::vector<Entry> entries;
  std::unordered_map<std::string, std::size_t> entryByFoldedName;
  for (int slot = 0; slot < existing.ShareCount(); ++slot) {
    // Existing shares keep their rows and take their listed state from their slot: slots below
    // DelistedCount are delisted.
    Entry entry{shareName(existing, slot), slot >= existing.DelistedCount, {}, nullptr, 0};
    std::copy(existing.row(slot).begin(), existing.row(slot).end(), entry.row.begin());
    entryByFoldedName.emplace(caseFolded(entry.name), entries.size());
    entries.push_back(std::move(entry));
  }
  for (const Share& share : shares_) {
    Entry entry{padName(share.name), false, {}, &share, 0};
    if (!fillRow(share, columns, entry.row, summary)) continue;
    const auto priced = std::find_if(entry.row.rbegin(), entry.row.rend(), [](SharePrice p) { return p != 0; });
    if (priced == entry.row.rend()) {
      ++summary.leftOut;
      summary.leftOutNames.push_back(share.name);
      continue;
    }
    // The last nonzero column decides: a price in the last column makes the share listed, and
    // lastDay is that column's date. Example: a latest price two columns before the end gives
    // column DayCount − 3.
    entry.listed = priced == entry.row.rbegin();
    entry.lastDay = existing.DayDates[std::size_t(DayCount - 1 - (priced - entry.row.rbegin()))];
    // Names are matched case-folded. An exact match replaces the existing share's whole row,
    // earlier prices included; a match only in case is refused; otherwise the share is appended.
    const auto [found, added] = entryByFoldedName.emplace(caseFolded(entry.name), entries.size());
    if (added) {
      ++summary.added;
      entries.push_back(std::move(entry));
    } else if (entries[found->second].name == entry.name) {
      ++summary.replaced;
      entries[found->second] = std::move(entry);
    } else {
      problems_.add({files_[share.file], share.line,
                     "store " + quotedName(share.name) +
                         " under another name with --rename OLD=NEW: the prices "
                         "file holds " +
                         quotedName(priced::trimBlanks(entries[found->second].name)) + ", which differs only in case"});
    }
  }
  if (!problems_.empty()) return std::nullopt;
  if (entries.size() > std::size_t(MostShares)) {
    problems_.add({{}, 0, "import fewer shares: " + tooManySharesText(entries.size())});
    return std::nullopt;
  }

  PriceStore& store = built.store;
  store.DayDates = existing.DayDates;
  // Two passes write delisted entries before listed ones, each in entry order, where a replaced
  // share keeps its old place and new ones follow. DelistedCount again marks where the listed
  // shares start.
  for (const bool listed : {false, true})
    for (const Entry& entry : entries) {
      if (entry.listed != listed) continue;
      const int slot = store.addShare(entry.name);
      std::copy(entry.row.begin(), entry.row.end(), store.row(slot).begin());
      if (entry.imported)
        countStored(*entry.imported, listed, entry.lastDay, summary);
      else
        ++(listed ? summary.listed : summary.delisted);
    }
  store.DelistedCount = std::uint16_t(summary.delisted);
  return built;
}

// Lists the renames whose given name never reached shareFor, in the order of the renames map.
std::vector<std::string> MarketHistory::unusedRenames() const {
  std::vector<std::string> unused;
  for (const auto& [given, stored] : rules_.renames)
    if (!usedRenames_.contains(given)) unused.push_back(given);
  return unused;
}

}  // namespace tarnwick::importer
