// Zip archives made in a test, as the bulk databases investors download are shipped.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick {

// Writes the files (a path inside the archive and its text) into a new zip, deflated;
// false when the archive cannot be written.
bool writeZip(const std::filesystem::path& archive, const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace tarnwick
