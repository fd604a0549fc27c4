// Reading many history files at once: they are parsed on every core while the caller
// takes them in, one after another in their order, on its own thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "feed/history/history_date.h"
#include "feed/history/history_file.h"

namespace tarnwick::importer {

// A file of price history: on disk, or inside a zip archive.
struct HistoryInput {
  std::filesystem::path path;  // for messages and names; inside an archive, the archive's path / the member's
  std::size_t source = 0;      // index into the sources given
  bool found = false;          // found in a folder or an archive, rather than given itself
  std::optional<std::filesystem::path> archive;
  std::uint64_t member = 0;  // its index in the archive
};

// Reads and parses each input and hands it to `take` in the order of `inputs`, on the
// calling thread; nullptr for one that cannot be read. At most a few hundred parsed
// files wait to be taken at any time, however many there are. `latestRows` is passed to
// readHistoryFile.
void readHistoryFiles(const std::vector<HistoryInput>& inputs, history::DateOrder order, std::size_t latestRows,
                      const std::function<void(std::size_t index, const history::HistoryFile* file)>& take);

}  // namespace tarnwick::importer
