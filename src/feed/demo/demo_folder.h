// A demo market written into a folder: its prices file, the mark of a demo market's
// folder, and the price service's folder "service" beside it with the day files of the
// days after.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "feed/demo/market_generator.h"

namespace tarnwick::demo {

// The folder of the demo's day files, beside its prices file.
inline std::filesystem::path demoServiceFolder(const std::filesystem::path& folder) { return folder / "service"; }

struct DemoFolder {
  bool ok = false;
  std::string error;                       // why no prices file was written
  PriceStore store;                        // as written to "tarnwick.dat"
  std::filesystem::path service;           // the price service's folder
  std::vector<std::string> serviceErrors;  // why it has no day files, when it has none
};

// Writes the market's prices file as a fresh "tarnwick.dat" (removing an earlier demo's
// "tarnwick.dat" and "tarnwick.bak", which are not worth keeping), creating the folder
// and marking it as the demo's (demo_mark.h), and then the service folder. A market too
// big for the day files still gets its prices file; it just cannot be updated.
DemoFolder writeDemoFolder(const std::filesystem::path& folder, const DemoMarket& market);

}  // namespace tarnwick::demo
