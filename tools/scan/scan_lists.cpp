/*
 * Builds the output of a tarnwick-scan run. runScan loads the price store and hands the alerts
 * command to printAlerts, which writes its own output. Every other command becomes lines: from the
 * history, prices or portfolio builders, or from a list whose entries listEntries gathers and
 * formatEntries shapes into text or CSV. The lines stay in Windows-1252 until the final write
 * converts each one to UTF-8.
 */
#include "tools/scan/scan_lists.h"

#include <ostream>

#include "core/analysis/averages_lists.h"
#include "core/analysis/highs_lows.h"
#include "core/analysis/market_lists.h"
#include "core/analysis/movers.h"
#include "core/store/prices_file.h"
#include "core/text/windows1252.h"
#include "tools/scan/scan_alerts.h"
#include "tools/scan/scan_history.h"
#include "tools/scan/scan_portfolio.h"
#include "tools/scan/scan_prices.h"

namespace tarnwick::scan {

namespace {

std::vector<ListEntry> nameEntries(std::vector<std::string> names) {
  std::vector<ListEntry> entries;
  entries.reserve(names.size());
  // Braced members are initialised in order, so shown gets a copy of the name before the name is
  // moved into the second member; both end up holding the same text.
  for (auto& name : names) entries.push_back({name, std::move(name), 0});
  return entries;
}

std::vector<ListEntry> moverEntries(const PriceStore& store, const std::vector<Mover>& movers) {
  std::vector<ListEntry> entries;
  entries.reserve(movers.size());
  for (const Mover& mover : movers)
    entries.push_back({moverText(store, mover), shareName(store, mover.slot), mover.change});
  return entries;
}

bool carriesChange(ScanCommand command) { return command == ScanCommand::Risers || command == ScanCommand::Fallers; }

}  // namespace

std::vector<ListEntry> listEntries(const PriceStore& store, const ScanOptions& options) {
  if (options.command == ScanCommand::Delisted) {
    std::vector<int> slots;
    // The delisted list takes the first DelistedCount slots of the store, with no scope or penny
    // test.
    for (int slot = 0; slot < store.DelistedCount; ++slot) slots.push_back(slot);
    return nameEntries(sortedNames(store, slots));
  }

  // Every share is in scope when all are asked for, whatever its penny test says: the
  // test, a look at every row, is only made when the scope depends on it.
  const std::vector<bool> pennies =
      options.scope == Scope::AllShares ? std::vector<bool>(std::size_t(store.ShareCount())) : pennyFlags(store);
  switch (options.command) {
    case ScanCommand::Shares:
      return nameEntries(namesInScope(store, options.scope, pennies));
    case ScanCommand::Above:
    case ScanCommand::Below: {
      // The averages settings are copied from the options one by one; one call yields both lists,
      // and the command picks which one to sort by name.
      AverageListSettings settings;
      settings.periods = periodsOf(options.average1, options.average2);
      settings.type = options.averageType;
      settings.scope = options.scope;
      settings.recentCrossing = options.recentCrossing;
      settings.crossingDays = options.crossingDays;
      settings.priceWithin = options.priceWithin;
      settings.percentDiff = options.percentDiff;
      settings.rising = options.rising;
      settings.falling = options.falling;
      const UpDownLists lists = averagesLists(store, settings, pennies);
      return nameEntries(sortedNames(store, options.command == ScanCommand::Above ? lists.above : lists.below));
    }
    case ScanCommand::Risers:
    case ScanCommand::Fallers: {
      const MoversLists lists =
          moversLists(store, makeMarketDate(options.from), makeMarketDate(options.to), options.scope, pennies);
      // The dates become market dates; the chosen list is kept in the order moversLists returns
      // it, not re-sorted by name.
      return moverEntries(store, options.command == ScanCommand::Risers ? lists.risers : lists.fallers);
    }
    case ScanCommand::Highs:
    case ScanCommand::Lows: {
      const HighLowLists lists =
          highLowLists(store, options.highLowPercent, options.highLowMonths, options.scope, pennies);
      return nameEntries(sortedNames(store, options.command == ScanCommand::Highs ? lists.nearHigh : lists.nearLow));
    }
    case ScanCommand::Recent:
      return nameEntries(sortedNames(store, recentIssues(store, options.recentDays, options.scope, pennies)));
    // Delisted is answered before the switch; these cases fall through to the empty list below.
    case ScanCommand::Delisted:
    case ScanCommand::Prices:     // not a list: see priceLines
    case ScanCommand::History:    // nor this: see historyLines
    case ScanCommand::Portfolio:  // nor this: see portfolioLines
    case ScanCommand::Alerts:     // nor this: see printAlerts
      break;
  }
  return {};
}

std::vector<std::string> formatEntries(const std::vector<ListEntry>& entries, const ScanOptions& options) {
  std::vector<std::string> lines;
  lines.reserve(entries.size() + 1);
  // Text output has no header line and uses each entry's shown text as is.
  if (options.format == OutputFormat::Text) {
    for (const ListEntry& entry : entries) lines.push_back(entry.shown);
    return lines;
  }
  const bool change = carriesChange(options.command);
  lines.emplace_back(change ? "name,change" : "name");
  for (const ListEntry& entry : entries) {
    std::string_view name = entry.name;
    // For example, a risers entry named "ACME  " with change -5 becomes the line ACME,-5 under the
    // header name,change.
    name = name.substr(0, name.find_last_not_of(' ') + 1);  // npos + 1 == 0: an all-blank name
    std::string line = csvField(name);
    if (change) line.append(",").append(std::to_string(entry.change));
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string csvField(std::string_view text) {
  // Text without these characters is returned unchanged; otherwise the text Smith, "Jo" becomes
  // "Smith, ""Jo""".
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + '"';
}

std::optional<PriceStore> loadStore(const std::filesystem::path& folder) {
  auto current = loadCurrentPrices(folder);
  if (!current) return std::nullopt;
  // Only the store is kept from the loaded prices, and it is moved out of the result.
  return std::move(current->store);
}

int runScan(const ScanOptions& options, std::ostream& out, std::ostream& err) {
  const std::optional<PriceStore> store = loadStore(options.folder);
  if (!store) {
    // A store that cannot be loaded ends the run with status 1, and noPricesFileReason says why.
    err << "tarnwick-scan: " << noPricesFileReason(options.folder) << '\n';
    return 1;
  }
  if (options.command == ScanCommand::Alerts) {
    const int status = printAlerts(*store, options, out, err);
    // Alerts write their own output, so this path returns after flushing, before the line
    // collection and UTF-8 conversion below.
    out.flush();
    return status;
  }
  std::vector<std::string> lines;
  if (options.command == ScanCommand::History) {
    // The parser demands one operand for history and portfolio, so at(0) finds it.
    const std::string& name = options.operands.at(0);
    const std::optional<HistoryTarget> target = findHistoryTarget(*store, name);
    if (!target) {
      err << "tarnwick-scan: no share named \"" << name << "\" in the prices file\n";
      return 1;
    }
    lines = historyLines(*store, *target, options);
  } else if (options.command == ScanCommand::Prices) {
    lines = priceLines(*store, options);
  } else if (options.command == ScanCommand::Portfolio) {
    // A relative FILE is joined to the folder; an absolute one replaces it, as std::filesystem's
    // operator/ does.
    const std::filesystem::path file = options.folder / options.operands.at(0);
    const PortfolioLoad load = loadPortfolioFile(file, *store);
    if (load.status != PortfolioLoad::Status::Loaded) {
      err << "tarnwick-scan: the portfolio file \"" << file.string() << "\" "
          << (load.status == PortfolioLoad::Status::Missing ? "cannot be found" : "is damaged or cannot be read")
          << '\n';
      return 1;
    }
    lines = portfolioLines(*store, load.portfolio, options);
  } else {
    lines = formatEntries(listEntries(*store, options), options);
  }
  for (const std::string& line : lines) out << windows1252ToUtf8(line) << '\n';
  out.flush();
  // A failed write is noticed only after the flush and turns the exit status to 1.
  if (!out) {
    err << "tarnwick-scan: cannot write the output\n";
    return 1;
  }
  return 0;
}

}  // namespace tarnwick::scan
