// The command line of tarnwick-demo and its run: the options, the usage, and the demo
// market written into a folder, with what it says on the streams it is given.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/usage.h"
#include "core/text/calendar.h"
#include "feed/demo/market_generator.h"

namespace tarnwick::demo {

inline constexpr const char* Program = "tarnwick-demo";

struct DemoOptions {
  MarketOptions market;  // --seed, --today (the given date by default), --shares
  std::filesystem::path folder;

  friend bool operator==(const DemoOptions& a, const DemoOptions& b) {
    return a.market.seed == b.market.seed && a.market.today == b.market.today &&
           a.market.shareCount == b.market.shareCount && a.market.missingDays == b.market.missingDays &&
           a.folder == b.folder;
  }
};

// A run with its options, the help, or a usage error's one-line reason.
using DemoArguments = cli::Arguments<DemoOptions>;

// Reads the arguments after the program's name; `today` is the default of --today.
DemoArguments readDemoArguments(const std::vector<std::string>& args, const CalendarDate& today);

// The usage text, ending in a newline.
const std::string& demoUsage();

// Writes the demo market into the folder; returns the exit status: 0 written, 1 when the
// prices file could not be written, 2 when the options make no market.
int runDemo(const DemoOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tarnwick::demo
