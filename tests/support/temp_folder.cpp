/*
 * TempFolder makes a uniquely named folder with mkdtemp and removes it with all its content on
 * destruction. writeBytes replaces a file's whole content, and folderEntries lists a folder's
 * entry names, sorted.
 */
#include "support/temp_folder.h"

#include <stdlib.h>

#include <fstream>

namespace tarnwick {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-test-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, hence the mutable string.
  path_ = ::mkdtemp(pattern.data());
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(path_, ignored);
}

void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::set<std::string> folderEntries(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

}  // namespace tarnwick
