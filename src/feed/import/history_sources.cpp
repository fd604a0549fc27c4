/*
 * Turns the sources a person gives into a list of history inputs and reports what cannot be used.
 * InputList appends to the caller's vector and problem list. Each source is sorted into a folder,
 * a zip archive or a plain file. Folders are walked at any depth and their finds sorted, and
 * archives are listed member by member. Every input passes through addFile, which drops paths
 * already added, and historyInputs handles the sources in their given order.
 */
#include "feed/import/history_sources.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "core/text/ascii.h"
#include "feed/import/history_archive.h"
#include "feed/import/share_names.h"

namespace tarnwick::importer {
namespace fs = std::filesystem;

namespace {

bool isHistoryFileName(const fs::path& file) { return hasHistoryExtension(file.filename().string()); }

class InputList {
 public:
  InputList(std::vector<HistoryInput>& inputs, ProblemList& problems) : inputs_(inputs), problems_(problems) {}

  void addSource(const fs::path& source, std::size_t index) {
    std::error_code error;
    const fs::file_status status = fs::status(source, error);
    if (fs::is_directory(status))
      addFolder(source, index);
    else if (!fs::exists(status))
      problems_.add({source, 0, "give a file or folder that exists: there is no such file or folder"});
    else if (isZipArchive(source))
      addArchive(source, index, false);
    else
      addFile({source, index, false, std::nullopt, 0});
  }

 private:
  void addFolder(const fs::path& folder, std::size_t source) {
    std::vector<fs::path> found;
    std::error_code error;
    // Any error while walking ends the loop. The folder is then reported and none of its finds are
    // added, not even those found before the error.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      if ((isHistoryFileName(it->path()) || isZipArchive(it->path())) && it->is_regular_file(error))
        found.push_back(it->path());
    if (error) {
      problems_.add({folder, 0, "check that the folder can be read: " + error.message()});
      return;
    }
    if (found.empty())
      problems_.add(
          {folder, 0,
           "add .csv, .txt or .tsv files of prices (or .zip archives of them) to the folder or give another: it "
           "holds none"});
    // Sorting by the native string gives byte order, so inputs come in the same order however the
    // directory iterator lists them.
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    for (const fs::path& file : found) {
      if (isZipArchive(file))
        addArchive(file, source, true);
      else
        addFile({file, source, true, std::nullopt, 0});
    }
  }

  void addArchive(const fs::path& archive, std::size_t source, bool found) {
    std::string problem;
    const auto members = historyMembers(archive, problem);
    if (!members) {
      problems_.add({archive, 0, "give a zip archive that can be read: " + problem});
      return;
    }
    // An archive found inside a folder that holds no history files is passed over silently; only
    // one given as a source is reported.
    if (members->empty() && !found)
      problems_.add({archive, 0, "give an archive of .csv, .txt or .tsv files of prices: it holds none"});
    for (const ArchiveMember& member : *members) {
      // The name only names the file in messages: nothing is unpacked to it.
      const std::string_view name = std::string_view(member.name).substr(member.name.find_first_not_of('/'));
      addFile({archive / fs::path(name), source, true, archive, member.index});
    }
  }

  void addFile(HistoryInput input) {
    // The key is the lexically normal path, so "in/./a.csv" and "in/a.csv" match. The first input
    // to reach a path wins and keeps its source index and found flag.
    if (!seen_.insert(input.path.lexically_normal().native()).second) return;
    inputs_.push_back(std::move(input));
  }

  std::vector<HistoryInput>& inputs_;
  ProblemList& problems_;
  std::set<std::string> seen_;
};

}  // namespace

std::vector<HistoryInput> historyInputs(const std::vector<fs::path>& sources, ProblemList& problems) {
  std::vector<HistoryInput> inputs;
  InputList list(inputs, problems);
  for (std::size_t source = 0; source < sources.size(); ++source) list.addSource(sources[source], source);
  return inputs;
}

}  // namespace tarnwick::importer
