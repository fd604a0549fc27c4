// tarnwick-scan: prints one of Tarnwick's share lists, the latest prices, or a share's graph
// data, for scripts and cron jobs.

#include <iostream>
#include <string>
#include <vector>

#include "places/environment_folder.h"
#include "version/version.h"
#include "tools/scan/scan_lists.h"
#include "tools/scan/scan_options.h"

int main(int argc, char** argv) {
  if (tarnwick::answerVersion(argc, argv, "tarnwick-scan")) return 0;
  using namespace tarnwick::scan;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ParsedArguments parsed = parseScanArguments(args, tarnwick::localToday());
  switch (parsed.outcome) {
    case ParsedArguments::Outcome::Help:
      std::cout << scanUsage();
      return 0;
    case ParsedArguments::Outcome::UsageError:
      std::cerr << "tarnwick-scan: " << parsed.error << "\n\n" << scanUsage();
      return 2;
    case ParsedArguments::Outcome::Run:
      break;
  }
  ScanOptions options = parsed.options;
  if (options.folder.empty()) options.folder = tarnwick::environmentDataFolder();
  return runScan(options, std::cout, std::cerr);
}
