/*
 * Builds the store first, then marks the folder, replaces the prices file and writes the service
 * folder. The first failure before the save ends it with that error.
 */
#include "feed/demo/demo_folder.h"

#include <system_error>

#include "core/store/prices_file.h"
#include "feed/demo/demo_mark.h"

namespace tarnwick::demo {

DemoFolder writeDemoFolder(const std::filesystem::path& folder, const DemoMarket& market) {
  DemoFolder result;
  result.store = storeUpTo(market, market.storeEnd);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    result.error = "cannot create " + folder.string() + ": " + ec.message();
    return result;
  }
  // Marked first, so that no demo prices file is ever left without its mark.
  if (const auto unmarked = markDemoFolder(folder)) {
    result.error = *unmarked;
    return result;
  }
  // These removals' errors are not checked, so a leftover file cannot stop the save.
  std::filesystem::remove(pricesFilePath(folder, "dat"), ec);
  std::filesystem::remove(pricesFilePath(folder, "bak"), ec);
  const SaveResult saved = savePricesFile(folder, result.store);
  if (!saved.ok) {
    result.error = saved.error;
    return result;
  }
  result.ok = true;
  result.service = demoServiceFolder(folder);
  // ok stays true even when the service folder gets no day files.
  result.serviceErrors = writeServiceFolder(result.service, market);
  return result;
}

}  // namespace tarnwick::demo
