#include "feed/import/import_history.h"

#include <algorithm>
#include <system_error>

#include "core/store/generation_file.h"
#include "feed/import/share_names.h"

namespace tarnwick::importer {
namespace fs = std::filesystem;

namespace {

bool hasCsvExtension(const fs::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
  return extension == ".csv";
}

void addFolderFiles(const fs::path& folder, std::vector<fs::path>& files, ProblemList& problems) {
  std::vector<fs::path> found;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (hasCsvExtension(it->path()) && it->is_regular_file(error)) found.push_back(it->path());
  if (error) {
    problems.add({folder, 0, "cannot be read: " + error.message()});
    return;
  }
  if (found.empty()) problems.add({folder, 0, "holds no .csv files"});
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
  files.insert(files.end(), found.begin(), found.end());
}

}  // namespace

std::optional<std::string> addRename(ImportOptions& options, std::string_view given, std::string_view stored) {
  StoredName name = storedName(stored);
  if (!name.name) return "--rename " + std::string(given) + "=" + std::string(stored) + ": " + name.problem;
  if (options.renames.contains(given)) return "--rename " + std::string(given) + " is given twice";
  options.renames.emplace(std::string(given), std::move(*name.name));
  return std::nullopt;
}

std::vector<fs::path> historyFiles(const std::vector<fs::path>& sources, ProblemList& problems) {
  std::vector<fs::path> files;
  for (const fs::path& source : sources) {
    std::error_code error;
    const fs::file_status status = fs::status(source, error);
    if (fs::is_directory(status))
      addFolderFiles(source, files, problems);
    else if (fs::exists(status))
      files.push_back(source);
    else
      problems.add({source, 0, "no such file or folder"});
  }
  return files;
}

ImportOutcome importHistory(const std::vector<fs::path>& sources, const ImportOptions& options,
                            const std::function<void(int done, int total)>& progress) {
  ImportOutcome outcome;
  const std::vector<fs::path> files = historyFiles(sources, outcome.errors);
  MarketHistory market(options.renames);

  const int total = int(files.size());
  for (int done = 0; done < total; ++done) {
    const fs::path& file = files[std::size_t(done)];
    if (const auto bytes = readWholeFile(file)) {
      const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
      market.add(file, readHistoryCsv(file, text, options.unit));
    } else {
      market.addProblem({file, 0, "cannot be read"});
    }
    if (progress) progress(done + 1, total);
  }

  auto built = market.build();
  outcome.errors.add(market.problems());
  if (built && outcome.errors.empty()) {
    outcome.store = std::move(built->store);
    outcome.summary = built->summary;
  }
  outcome.unusedRenames = market.unusedRenames();
  return outcome;
}

}  // namespace tarnwick::importer
