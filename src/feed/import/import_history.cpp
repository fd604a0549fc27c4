#include "feed/import/import_history.h"

#include <algorithm>
#include <system_error>

#include "core/store/generation_file.h"
#include "core/text/ascii.h"
#include "feed/csv/price_csv.h"
#include "feed/history/history_file.h"
#include "feed/import/history_reading.h"
#include "feed/import/share_names.h"

namespace tarnwick::importer {
namespace fs = std::filesystem;

namespace {

bool hasCsvExtension(const fs::path& file) { return equalsIgnoringCase(file.extension().string(), ".csv"); }

void addFolderFiles(const fs::path& folder, std::size_t source, std::vector<HistoryFileEntry>& files,
                    ProblemList& problems) {
  std::vector<fs::path> found;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (hasCsvExtension(it->path()) && it->is_regular_file(error)) found.push_back(it->path());
  if (error) {
    problems.add({folder, 0, "check that the folder can be read: " + error.message()});
    return;
  }
  if (found.empty()) problems.add({folder, 0, "add .csv files to the folder or give another: it holds none"});
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
  for (fs::path& file : found) files.push_back({std::move(file), source});
}

// The depth of the deepest of `places` that holds the file; -1 when none does.
int deepestPlaceOf(const fs::path& file, const std::vector<fs::path>& places) {
  int deepest = -1;
  for (const fs::path& place : places)
    if (isAtOrUnder(file, place))
      deepest = std::max(deepest, int(std::distance(place.begin(), place.end())));
  return deepest;
}

// The units of the file's unmarked prices: pounds, pence, or pence unless they look like
// pounds (nullopt).
std::optional<bool> poundsGivenFor(const fs::path& file, const ImportOptions& options) {
  const int pounds = deepestPlaceOf(file, options.poundSources), pence = deepestPlaceOf(file, options.penceSources);
  if (pounds < 0 && pence < 0) return std::nullopt;
  return pounds > pence;
}

// What a source's unmarked prices tell of their unit, over all its files.
struct SourceUnits {
  history::UnitEvidence evidence;
  std::size_t shares = 0;
  fs::path exampleFile;
  bool looksLikePounds() const {
    return evidence.prices > 0 && evidence.under20 * 2 > evidence.prices && (evidence.fineUnder20 > 0 || shares >= 3);
  }
};

}  // namespace

bool isAtOrUnder(const fs::path& path, const fs::path& place) {
  const fs::path a = path.lexically_normal(), b = place.lexically_normal();
  const auto mismatch = std::mismatch(b.begin(), b.end(), a.begin(), a.end()).first;
  // "in/" ends in an empty element, which "in/ABC.csv" does not have.
  return mismatch == b.end() || (std::next(mismatch) == b.end() && mismatch->empty());
}

std::optional<std::string> addRename(ImportOptions& options, std::string_view given, std::string_view stored) {
  StoredName name = storedName(stored);
  if (!name.name) return "--rename " + std::string(given) + "=" + std::string(stored) + ": " + name.problem;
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
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  for (int line = 1; !text.empty(); ++line) {
    const std::string_view entry = priced::trimBlanks(priced::takeLine(text));
    if (entry.empty() || entry.starts_with('#')) continue;
    const std::size_t equals = entry.find('=');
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
  for (const UndecidedFile& file : outcome.undecidedOrder)
    lines.push_back("choose the order of day and month: the dates of " + file.file.string() + " read either way (\"" +
                    file.example + "\")");
  for (const PoundsLikeSource& source : outcome.poundsLike)
    lines.push_back("tick \"in pounds\" for " + source.source.string() +
                    " if its prices are in pounds, or \"in pence\" if they are in pence: read as pence, most of them "
                    "are under 20p" +
                    (source.example.empty() ? "" : ", such as \"" + source.example + "\" at " +
                                                        placeText(source.file, source.line)));
  for (const LongName& name : outcome.longNames)
    lines.push_back("type a short name of at most " + std::to_string(NameWidth) + " characters for \"" + name.given +
                    "\" (" + placeText(name.file, name.line) + ")");
  return lines;
}

std::vector<HistoryFileEntry> historyFiles(const std::vector<fs::path>& sources, ProblemList& problems) {
  std::vector<HistoryFileEntry> files;
  for (std::size_t source = 0; source < sources.size(); ++source) {
    std::error_code error;
    const fs::file_status status = fs::status(sources[source], error);
    if (fs::is_directory(status))
      addFolderFiles(sources[source], source, files, problems);
    else if (fs::exists(status))
      files.push_back({sources[source], source});
    else
      problems.add({sources[source], 0, "give a file or folder that exists: there is no such file or folder"});
  }
  return files;
}

ImportOutcome importHistory(const std::vector<fs::path>& sources, const ImportOptions& options,
                            const std::function<void(int done, int total)>& progress) {
  ImportOutcome outcome;
  const std::vector<HistoryFileEntry> files = historyFiles(sources, outcome.errors);
  MarketHistory market(options.rules);
  std::vector<SourceUnits> units(sources.size());

  const int total = int(files.size());
  int done = 0;
  std::vector<fs::path> paths;
  paths.reserve(files.size());
  for (const HistoryFileEntry& entry : files) paths.push_back(entry.path);
  readHistoryFiles(paths, options.dateOrder, [&](std::size_t index, const history::HistoryFile* file) {
    const HistoryFileEntry& entry = files[index];
    if (!file) {
      market.addProblem({entry.path, 0, "check that the file can be read: it cannot"});
    } else {
      if (file->orderUndecided) outcome.undecidedOrder.push_back({entry.path, file->orderExample});
      const auto pounds = poundsGivenFor(entry.path, options);
      if (!pounds) {
        SourceUnits& source = units[entry.source];
        if (source.evidence.example.empty() && !file->units.example.empty()) source.exampleFile = entry.path;
        source.evidence.add(file->units);
        source.shares += file->shares.size();
      }
      market.add(entry.path, *file, pounds.value_or(false));
    }
    if (progress) progress(++done, total);
  });
  for (std::size_t source = 0; source < sources.size(); ++source)
    if (units[source].looksLikePounds())
      outcome.poundsLike.push_back({sources[source], units[source].evidence.example, units[source].exampleFile,
                                    units[source].evidence.exampleLine});

  const bool answered = outcome.undecidedOrder.empty() && outcome.poundsLike.empty();
  auto built = answered ? (options.into ? market.buildInto(*options.into) : market.build()) : std::nullopt;
  outcome.errors.add(market.problems());
  outcome.longNames = market.longNames();
  if (built && outcome.errors.empty()) {
    outcome.store = std::move(built->store);
    outcome.summary = std::move(built->summary);
  }
  outcome.unusedRenames = market.unusedRenames();
  return outcome;
}

}  // namespace tarnwick::importer
