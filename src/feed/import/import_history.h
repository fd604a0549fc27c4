// Building a prices file's store from price history: the files of the sources are read
// (with progress), their units settled, and the market made of all their rows, or their
// shares put into an existing store.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/price_store.h"
#include "feed/history/history_date.h"
#include "feed/import/file_units.h"
#include "feed/import/import_problem.h"
#include "feed/import/market_history.h"

namespace tarnwick::importer {

struct ImportOptions {
  MarketRules rules;  // fill its renames with addRename
  // Sources (or files and folders inside them) whose unmarked prices are in pounds, and
  // those that are in pence though they look like pounds.
  std::vector<std::filesystem::path> poundSources, penceSources;
  history::DateOrder dateOrder = history::DateOrder::Undecided;  // for files that do not settle it
  const PriceStore* into = nullptr;                              // when set, the shares go into this store (not owned)
};

// True when `path` is `place` or lies inside the folder `place`.
bool isAtOrUnder(const std::filesystem::path& path, const std::filesystem::path& place);

// Stores the share the input names `given` (UTF-8) under `stored` (UTF-8) instead; the
// reason when the new name cannot be stored or `given` is renamed already.
std::optional<std::string> addRename(ImportOptions& options, std::string_view given, std::string_view stored);

// Reads renames from a file of "OLD=NEW" lines (blank lines and lines starting with '#'
// skipped) into the options; the problems, each with its line.
ProblemList addRenamesFile(ImportOptions& options, const std::filesystem::path& file);

// A file whose numeric dates all read both day first and month first.
struct UndecidedFile {
  std::filesystem::path file;
  std::string example;
};

struct ImportOutcome {
  std::optional<PriceStore> store;  // nullopt when the input is refused
  ImportSummary summary;            // of the store
  // Why it is refused: problems, and the questions a person answers to go on.
  ProblemList errors;
  std::vector<UndecidedFile> undecidedOrder;
  std::vector<PoundsLikeSource> poundsLike;
  std::vector<UnitConflict> unitConflicts;
  std::vector<LongName> longNames;
  std::vector<std::string> unusedRenames;  // renamed names that no input gives
};

// The questions the outcome leaves open, a line each, for a person in the window: the
// order of day and month, the unit of a source or file, a short name for a long one.
std::vector<std::string> questionLines(const ImportOutcome& outcome);

// Why a unit conflict is one, after the way on: "the evidence of its prices points both
// ways: ..., while ...".
std::string unitConflictText(const UnitConflict& conflict);

// Reads every file of the sources (see historyInputs) and builds the store of the market
// they describe. Files found in folders and archives that are no price history are left
// out and listed in the summary. `progress`, when given, is called after each file with
// the files read and their number.
ImportOutcome importHistory(const std::vector<std::filesystem::path>& sources, const ImportOptions& options,
                            const std::function<void(int done, int total)>& progress = {});

}  // namespace tarnwick::importer
