// tarnwick-scan: prints one of Tarnwick's share lists, the latest prices, or a share's graph
// data, for scripts and cron jobs.

#include <iostream>
#include <string>
#include <vector>

#include "places/environment_folder.h"
#include "tools/scan/scan_lists.h"
#include "tools/scan/scan_options.h"
#include "version/version.h"

int main(int argc, char** argv) {
  constexpr const char* Program = "tarnwick-scan";
  if (tarnwick::answerVersion(argc, argv, Program)) return 0;
  using namespace tarnwick::scan;
  const ParsedArguments parsed = parseScanArguments({argv + 1, argv + argc}, tarnwick::localToday());
  if (const auto status = tarnwick::cli::answerHelpOrUsageError(parsed, {Program, scanUsage()}, std::cout, std::cerr))
    return *status;
  ScanOptions options = parsed.options;
  if (options.folder.empty()) options.folder = tarnwick::environmentDataFolder();
  return runScan(options, std::cout, std::cerr);
}
