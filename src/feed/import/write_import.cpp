/*
 * Writes an imported market and words its summary. writeImportedPrices checks the target, starts
 * the price service when one is asked for, then saves the prices file and clears the folder's demo
 * mark, gathering any failure in WriteOutcome.errors. summaryLines and repairLines turn an
 * ImportSummary into the lines shown afterwards, with names converted from Windows-1252 to UTF-8
 * and long lists cut short by namedList.
 */
#include "feed/import/write_import.h"

#include <system_error>

#include "core/store/price_text.h"
#include "core/store/prices_file.h"
#include "core/text/windows1252.h"
#include "feed/demo/demo_mark.h"
#include "feed/history/exact_price.h"
#include "feed/service/service_folder.h"

namespace tarnwick::importer {
namespace fs = std::filesystem;

WriteOutcome writeImportedPrices(const PriceStore& store, const ImportTarget& target) {
  WriteOutcome outcome;
  outcome.pricesFile = pricesFilePath(target.folder, "dat");
  // Each failure records its message and returns a copy of the outcome, whose ok is still false.
  auto fail = [&outcome](std::string error) {
    outcome.errors.push_back(std::move(error));
    return outcome;
  };

  std::error_code error;
  // Without force, an existing prices file stops the write before any folder is created or
  // anything is written.
  if (!target.force && fs::exists(outcome.pricesFile, error))
    return fail(outcome.pricesFile.string() + " exists already; --force replaces it, keeping it as tarnwick.bak");
  fs::create_directories(target.folder, error);
  if (error) return fail("cannot create " + target.folder.string() + ": " + error.message());

  // The service is started before the prices file is saved, so a refusal there returns with the
  // prices file untouched. The service's own errors replace the outcome's.
  if (target.serviceFolder) {
    priced::Outcome started = priced::initService(*target.serviceFolder, store, target.force);
    if (!started.ok) {
      outcome.errors = std::move(started.errors);
      return outcome;
    }
  }
  const SaveResult saved = savePricesFile(target.folder, store);
  // By this point a service listing may already exist, so the message says so when the save fails.
  if (!saved.ok)
    return fail(saved.error + (target.serviceFolder ? "; the listing of " + target.serviceFolder->string() +
                                                          " was written for it already"
                                                    : ""));
  // The folder now holds a market of its own, which the demo's day files would spoil.
  demo::unmarkDemoFolder(target.folder);
  outcome.ok = true;
  return outcome;
}

namespace {

// Adds an s unless the count is exactly 1: 1 share, 0 shares, 3 shares.
std::string counted(int count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// Made absolute, with . and .. segments removed, so a relative folder is shown in full.
std::string absoluteText(const std::filesystem::path& path) {
  return std::filesystem::absolute(path).lexically_normal().string();
}

constexpr std::size_t NamedAtMost = 20;

// "A, B, C" for the first NamedAtMost items, then "and 5 more".
template <typename Item, typename Text>
std::string namedList(const std::vector<Item>& items, Text text) {
  std::string list;
  // With 23 items the first 20 are joined by commas and " and 3 more" follows; with no items the
  // list is empty.
  for (std::size_t i = 0; i < items.size() && i < NamedAtMost; ++i) list += (i > 0 ? ", " : "") + text(items[i]);
  if (items.size() > NamedAtMost) list += " and " + std::to_string(items.size() - NamedAtMost) + " more";
  return list;
}

std::string pathText(const std::filesystem::path& path) { return path.string(); }

}  // namespace

std::vector<std::string> repairLines(const ImportSummary& summary) {
  std::vector<std::string> lines;
  // The lines come in a fixed order, and each appears only when its part of the summary is
  // non-empty or non-zero.
  if (!summary.delistedShares.empty())
    lines.push_back("stored as delisted, their prices ending before " + isoDateText(summary.last) +
                    " (last day in brackets): " + namedList(summary.delistedShares, [](const NamedDay& share) {
                      return windows1252ToUtf8(share.name) + " (" + isoDateText(share.day) + ")";
                    }));
  if (!summary.leftOutNames.empty())
    lines.push_back("left out, without a price on the days kept: " +
                    namedList(summary.leftOutNames, [](const std::string& name) { return windows1252ToUtf8(name); }));
  if (!summary.bankHolidays.empty())
    lines.push_back(counted(int(summary.bankHolidays.size()), "market day") +
                    " on bank holidays, when the London market does not trade, kept as the files give them: " +
                    namedList(summary.bankHolidays, [](MarketDate day) { return isoDateText(day); }));
  // The count of filled days heads the line, while the list names the shares, each with its own
  // count.
  if (summary.gapsFilled > 0)
    lines.push_back(counted(summary.gapsFilled, "day") + " without a price took the price of the day before: " +
                    namedList(summary.gapsByShare, [](const NamedCount& share) {
                      return windows1252ToUtf8(share.name) + " " + std::to_string(share.count);
                    }));
  if (!summary.poundsFiles.empty())
    lines.push_back(counted(int(summary.poundsFiles.size()), "file") +
                    " read as pounds: " + namedList(summary.poundsFiles, pathText));
  if (!summary.notPriceHistory.empty())
    lines.push_back(
        counted(int(summary.notPriceHistory.size()), "file") +
        " left out as no price history (no date and close columns): " + namedList(summary.notPriceHistory, pathText));
  if (summary.suffixesDropped > 0)
    lines.push_back(counted(summary.suffixesDropped, "name") + " stored without .L, .LON or .UK");
  if (summary.renamed > 0) lines.push_back(counted(summary.renamed, "share") + " stored under the short name given");
  // One line per slip, giving its days and dates and the read and stored values in quarter pence
  // as quarterPenceText writes them.
  for (const UnitSlip& slip : summary.slips)
    lines.push_back(windows1252ToUtf8(slip.name) + ": " + counted(slip.days, "price") + " from " +
                    isoDateText(slip.first) + " to " + isoDateText(slip.last) + " put back into the share's unit (" +
                    history::quarterPenceText(slip.readQuarters) + " read as " +
                    history::quarterPenceText(slip.storedQuarters) + ")");
  // Each share whose highest price lies beyond what the file can hold gets a line naming it as
  // left out.
  for (const TooLargeShare& share : summary.tooLarge) {
    const std::string name = windows1252ToUtf8(share.name);
    lines.push_back(history::beyondTheFileText(name, share.highestQuarters) + ", so " + name + " is left out");
  }
  return lines;
}

std::vector<std::string> summaryLines(const ImportSummary& summary, const std::filesystem::path& pricesFile,
                                      const std::optional<std::filesystem::path>& serviceFolder) {
  // Delisted is written without a plural, as in "4 delisted".
  std::string line = counted(summary.listed, "share") + " listed, " + std::to_string(summary.delisted) + " delisted, " +
                     counted(summary.marketDays, "market day") + " from " + isoDateText(summary.first) + " to " +
                     isoDateText(summary.last) + ", written to " + absoluteText(pricesFile);
  // Added and replaced appear only when at least one share was added or replaced.
  if (summary.added + summary.replaced > 0)
    line += "; " + counted(summary.added, "share") + " added, " + std::to_string(summary.replaced) + " replaced";
  // When unreadFrom is nonzero, that date is named and droppedDays goes unreported; otherwise the
  // dropped days are only counted.
  if (summary.unreadFrom != 0)
    line += "; the earlier market days, from " + isoDateText(summary.unreadFrom) + ", not kept";
  else if (summary.droppedDays > 0)
    line += "; " + counted(summary.droppedDays, "earlier market day") + " not kept";
  if (summary.leftOut > 0)
    line += "; " + counted(summary.leftOut, "share") + " without a price on the days kept left out";
  if (summary.outsidePrices > 0)
    line += "; " + counted(summary.outsidePrices, "price") + " on days the prices file does not hold left out";
  if (serviceFolder) line += "; price service started in " + absoluteText(*serviceFolder);
  std::vector<std::string> lines{line};
  // The repair lines follow the single first line.
  for (std::string& repair : repairLines(summary)) lines.push_back(std::move(repair));
  return lines;
}

}  // namespace tarnwick::importer
