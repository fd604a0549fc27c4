// The files an import reads from the sources a person gives: files, folders searched at
// any depth, and zip archives read in place.
#pragma once

#include <filesystem>
#include <vector>

#include "feed/import/history_reading.h"
#include "feed/import/import_problem.h"

namespace tarnwick::importer {

// The inputs of the sources, in their order. A file is taken as it is, a ".zip" as an
// archive; a folder gives its ".csv", ".txt" and ".tsv" files and ".zip" archives at any
// depth, in byte order of their paths; an archive gives such members in byte order of
// their names. A file reached twice (a source inside another) is read once. A source
// that is missing, a folder or archive without such files and an archive that cannot be
// read are problems.
std::vector<HistoryInput> historyInputs(const std::vector<std::filesystem::path>& sources, ProblemList& problems);

}  // namespace tarnwick::importer
