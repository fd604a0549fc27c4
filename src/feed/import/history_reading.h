// Reading many history files at once: they are parsed on every core while the caller
// takes them in, one after another in their order, on its own thread.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "feed/history/history_date.h"
#include "feed/history/history_file.h"

namespace tarnwick::importer {

// Reads and parses each file and hands it to `take` in the order of `files`, on the
// calling thread; nullptr for a file that cannot be read. At most a few hundred parsed
// files wait to be taken at any time, however many there are.
void readHistoryFiles(const std::vector<std::filesystem::path>& files, history::DateOrder order,
                      const std::function<void(std::size_t index, const history::HistoryFile* file)>& take);

}  // namespace tarnwick::importer
