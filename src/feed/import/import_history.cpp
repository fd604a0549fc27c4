/*
 * Turns parsed history files into a price store and turns the questions left open into lines for
 * the window. importHistory lists the inputs and parses them through readHistoryFiles. In the
 * callback, each file is recorded as unreadable, set aside as holding no price columns, or passed
 * to UnitSettling, which adds it to the MarketHistory. Once every file is in, units are settled,
 * and the market is built only when no question is open. The rename helpers fill ImportOptions
 * before an import.
 */
#include "feed/import/import_history.h"

#include <algorithm>
#include <system_error>

#include "core/store/generation_file.h"
#include "core/text/ascii.h"
#include "feed/csv/price_csv.h"
#include "feed/history/history_file.h"
#include "feed/import/history_reading.h"
#include "feed/import/history_sources.h"
#include "feed/import/share_names.h"

namespace tarnwick::importer {
namespace fs = std::filesystem;

bool isAtOrUnder(const fs::path& path, const fs::path& place) {
  const fs::path a = path.lexically_normal(), b = place.lexically_normal();
  // Compares the place's path elements with the first ones of the path. "in" against "inbox/a.csv"
  // fails on the first element, so a folder never matches a sibling whose name merely starts like
  // it.
  const auto mismatch = std::mismatch(b.begin(), b.end(), a.begin(), a.end()).first;
  // "in/" ends in an empty element, which "in/ABC.csv" does not have.
  return mismatch == b.end() || (std::next(mismatch) == b.end() && mismatch->empty());
}

std::optional<std::string> addRename(ImportOptions& options, std::string_view given, std::string_view stored) {
  StoredName name = storedName(stored);
  if (!name.name || name.tooLong)
    return "--rename " + std::string(given) + "=" + std::string(stored) + ": " + name.problem;
  if (options.rules.renames.contains(given)) return "--rename " + std::string(given) + " is given twice";
  options.rules.renames.emplace(std::string(given), std::move(*name.name));
  return std::nullopt;
}

ProblemList addRenamesFile(ImportOptions& options, const fs::path& file) {
  ProblemList problems;
  const auto bytes = readWholeFile(file);
  if (!bytes) {
    problems.add({file, 0, "check that the renames file can be read: it cannot"});
    return problems;
  }
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // A UTF-8 byte-order mark is dropped so it does not become part of the first old name.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // Lines are counted as they are taken, blank and comment lines included, so each problem points
  // at the right line of the file.
  for (int line = 1; !text.empty(); ++line) {
    const std::string_view entry = priced::trimBlanks(priced::takeLine(text));
    if (entry.empty() || entry.starts_with('#')) continue;
    const std::size_t equals = entry.find('=');
    // A line with no '=', or with nothing before it, is refused. An empty new name still goes on
    // to addRename, where storedName decides.
    if (equals == std::string_view::npos || equals == 0) {
      problems.add({file, line, "write each rename as OLD=NEW, not \"" + std::string(entry) + "\""});
      continue;
    }
    if (auto refused = addRename(options, priced::trimBlanks(entry.substr(0, equals)),
                                 priced::trimBlanks(entry.substr(equals + 1))))
      problems.add({file, line, *refused});
  }
  return problems;
}

std::vector<std::string> questionLines(const ImportOutcome& outcome) {
  std::vector<std::string> lines;
  // The questions come in a fixed order: day-month order, sources that look like pounds, unit
  // conflicts, then long names.
  for (const UndecidedFile& file : outcome.undecidedOrder)
    lines.push_back("choose the order of day and month: the dates of " + file.file.string() + " read either way (\"" +
                    file.example + "\")");
  for (const PoundsLikeSource& source : outcome.poundsLike)
    lines.push_back("tick \"in pounds\" for " + source.source.string() +
                    " if its prices are in pounds, or \"in pence\" if they are in pence: read as pence, most of them "
                    "are under 20p" +
                    (source.example.empty()
                         ? ""
                         : ", such as \"" + source.example + "\" at " + placeText(source.file, source.line)));
  for (const UnitConflict& conflict : outcome.unitConflicts)
    lines.push_back("tick \"in pounds\" or \"in pence\" for " + conflict.place.string() +
                    " (add a file of a folder on its own to tick it alone): " + unitConflictText(conflict));
  for (const LongName& name : outcome.longNames)
    lines.push_back("type a short name of at most " + std::to_string(NameWidth) + " characters for \"" + name.given +
                    "\" (" + placeText(name.file, name.line) + ")");
  return lines;
}

std::string unitConflictText(const UnitConflict& conflict) {
  return "the evidence of its prices points both ways: " + conflict.poundsSign + ", while " + conflict.penceSign;
}

namespace {

// A file found in a folder or archive that names no date and close columns is no price
// history: it is left out, unless no file is left.
bool leaveOut(const HistoryInput& input, const history::HistoryFile& file) {
  return input.found && file.noPriceColumns;
}

}  // namespace

ImportOutcome importHistory(const std::vector<fs::path>& sources, const ImportOptions& options,
                            const std::function<void(int done, int total)>& progress) {
  ImportOutcome outcome;
  const std::vector<HistoryInput> inputs = historyInputs(sources, outcome.errors);
  MarketHistory market(options.rules);
  // Without a store to import into, only the latest market days are kept, so the market can trim
  // each share's prices as files arrive.
  if (!options.into) market.keepLatestOnly();
  UnitSettling units(sources.size(), options.poundSources, options.penceSources);
  std::vector<fs::path> notPriceHistory;
  std::optional<ImportProblem> firstLeftOut;

  const int total = int(inputs.size());
  int done = 0;
  // A new market keeps only the latest market days, so a long file's earlier rows are not
  // read; prices into an existing file are each accounted for.
  const std::size_t latestRows = options.into ? 0 : std::size_t(DayCount) + 20;
  // The callback runs on this thread in input order, so done counts up from 1 to total and the
  // market sees the files in a steady order.
  readHistoryFiles(inputs, options.dateOrder, latestRows, [&](std::size_t index, const history::HistoryFile* file) {
    const HistoryInput& input = inputs[index];
    if (!file) {
      market.addProblem({input.path, 0, "check that the file can be read: it cannot"});
    } else if (leaveOut(input, *file)) {
      notPriceHistory.push_back(input.path);
      // Only the first left-out file's first problem is kept; it is reported only when every input
      // is left out.
      if (!firstLeftOut) firstLeftOut = file->problems.first().front();
    } else {
      if (file->orderUndecided) outcome.undecidedOrder.push_back({input.path, file->orderExample});
      units.add(input, *file, market);
    }
    if (progress) progress(++done, total);
  });
  // With three files found and none of them price history, the message is the first file's problem
  // followed by "(and none of the other 2 files found is price history either)". With one file,
  // nothing is appended.
  if (!notPriceHistory.empty() && std::size_t(total) == notPriceHistory.size())
    market.addProblem({firstLeftOut->file, firstLeftOut->line,
                       firstLeftOut->message + (total > 1 ? " (and none of the other " + std::to_string(total - 1) +
                                                                " files found is price history either)"
                                                          : "")});
  units.settle(sources, market);
  outcome.poundsLike = units.poundsLike();
  outcome.unitConflicts = units.conflicts();

  // The build waits until every question is answered. Until then built stays empty, but the
  // market's problems and long names are still gathered, so all of them can be shown together.
  const bool answered = outcome.undecidedOrder.empty() && outcome.poundsLike.empty() && outcome.unitConflicts.empty();
  auto built = answered ? (options.into ? market.buildInto(*options.into) : market.build()) : std::nullopt;
  outcome.errors.add(market.problems());
  outcome.longNames = market.longNames();
  // The store is handed out only when no problem came from the sources or from the market, even if
  // the build itself succeeded.
  if (built && outcome.errors.empty()) {
    outcome.store = std::move(built->store);
    outcome.summary = std::move(built->summary);
    outcome.summary.poundsFiles = units.poundsFiles();
    outcome.summary.notPriceHistory = std::move(notPriceHistory);
  }
  outcome.unusedRenames = market.unusedRenames();
  return outcome;
}

}  // namespace tarnwick::importer
