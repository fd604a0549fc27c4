// Building a prices file's store from price history: the CSV files of the sources are
// read one after another (with progress), and the market made of all their rows.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/price_store.h"
#include "feed/import/import_problem.h"
#include "feed/import/market_history.h"
#include "feed/csv/price_csv.h"

namespace tarnwick::importer {

struct ImportOptions {
  priced::PriceUnit unit = priced::PriceUnit::Pence;
  Renames renames;  // fill with addRename
};

// Stores the share the input names `given` (UTF-8) under `stored` (UTF-8) instead; the
// reason when the new name cannot be stored or `given` is renamed already.
std::optional<std::string> addRename(ImportOptions& options, std::string_view given, std::string_view stored);

struct ImportOutcome {
  std::optional<PriceStore> store;         // nullopt when the input is refused
  ImportSummary summary;                   // of the store
  ProblemList errors;                      // why it is refused
  std::vector<std::string> unusedRenames;  // renamed names that no input gives
};

// The CSV files of the sources, each either a file, taken as it is, or a folder, whose
// ".csv" files (in any case) are found at any depth; a folder's files in byte order of
// their paths. A source that is missing or a folder without CSV files is a problem.
std::vector<std::filesystem::path> historyFiles(const std::vector<std::filesystem::path>& sources,
                                                ProblemList& problems);

// Reads every CSV file of the sources and builds the store of the market they describe.
// `progress`, when given, is called after each file with the files read and their number.
ImportOutcome importHistory(const std::vector<std::filesystem::path>& sources, const ImportOptions& options,
                            const std::function<void(int done, int total)>& progress = {});

}  // namespace tarnwick::importer
