/*
 * Supplies shared fixtures for the core tests: a small price store filled with a predictable
 * pattern, a temporary folder deleted with its contents when the object goes, a byte writer and a
 * folder lister.
 */
#include "core_test_support.h"

#include <stdlib.h>

#include <fstream>

#include "core/store/price_text.h"
#include "support/numbered_share.h"

namespace tarnwick {

PriceStore tinyStore(int shares, int delisted) {
  PriceStore store;
  for (int day = 0; day < DayCount; ++day)
    store.DayDates[day] = makeMarketDate({2020 + day / 240, 1 + day % 240 / 20, 1 + day % 20});
  for (int slot = 0; slot < shares; ++slot) {
    store.addShare(numberedShare(slot));
    auto row = store.row(slot);
    for (int day = 0; day < DayCount; ++day) row[day] = SharePrice(100 * (slot + 1) + day % 7);
  }
  store.DelistedCount = std::uint16_t(delisted);
  return store;
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX of the writable buffer in place.
  path_ = ::mkdtemp(pattern.data());
}

TempFolder::~TempFolder() {
  std::error_code ignored;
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
