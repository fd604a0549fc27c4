/*
 * Turns tarnwick-demo's arguments into options, holds its usage text, and runs the command.
 * readDemoArguments hands the argument list to the shared reader, with readOptions as the parser.
 * runDemo generates the market, writes the folder, and reports the prices file's span and the
 * market days after it. Options that make no market are answered as a usage error through the
 * shared printer. A folder whose prices file cannot be written gives status 1.
 */
#include "tools/demo/demo_command.h"

#include <ostream>
#include <stdexcept>

#include "cli/command_line.h"
#include "cli/option_values.h"
#include "core/store/price_text.h"
#include "core/store/prices_file.h"
#include "feed/demo/demo_folder.h"

namespace tarnwick::demo {
namespace {

using cli::UsageError;

// The market dates of a prices file hold the years 2000 to 2127.
constexpr CalendarDate FirstMarketDate{2000, 1, 1}, LastMarketDate{2127, 12, 31};

DemoOptions readOptions(const std::vector<std::string>& args, const CalendarDate& today) {
  CLI::App app;
  // With TakeLast, an option given twice keeps its last value instead of being refused: --seed 3
  // --seed 7 gives seed 7.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  std::string seed, todayText, shares;
  app.add_option("--seed", seed);
  app.add_option("--today", todayText);
  app.add_option("--shares", shares);
  std::vector<std::string> folders;
  // Words that are not options are collected as folders. A parse mistake becomes a UsageError
  // carrying its one-line reason.
  if (const auto mistake = cli::parseArguments(app, args, folders)) throw UsageError{*mistake};

  DemoOptions options;
  // The given date is set first, so it stays the default when --today is absent. An absent --seed
  // or --shares leaves MarketOptions' own values.
  options.market.today = today;
  if (app.count("--seed")) options.market.seed = cli::wholeNumberValue("--seed", seed);
  if (app.count("--today"))
    options.market.today = cli::isoDateValue("--today", todayText, FirstMarketDate, LastMarketDate);
  if (app.count("--shares")) options.market.shareCount = cli::wholeNumberValue("--shares", shares, 1, MaxDemoShares);
  if (folders.empty()) throw UsageError{"no FOLDER given"};
  if (folders.size() > 1) throw UsageError{"only one FOLDER, please"};
  options.folder = folders.front();
  return options;
}

cli::ProgramUsage programUsage() { return {Program, demoUsage()}; }

}  // namespace

DemoArguments readDemoArguments(const std::vector<std::string>& args, const CalendarDate& today) {
  return cli::readArguments<DemoOptions>(
      args, [&today](const std::vector<std::string>& given) { return readOptions(given, today); });
}

const std::string& demoUsage() {
  static const std::string usage =
      "usage: tarnwick-demo [--seed N] [--today YYYY-MM-DD] [--shares N] FOLDER\n"
      "       tarnwick-demo --help | --version\n"
      "\n"
      "Writes FOLDER/tarnwick.dat, the prices file of a made-up market of about N shares\n"
      "(default 2500) over the market days up to today (default: the current date). The\n"
      "file ends a few market days before today, as if it had not been brought up to\n"
      "date since. The day files of those market days go to FOLDER/service, a days\n"
      "folder for tarnwick-priced serve, and FOLDER/demo-market.txt marks the folder as\n"
      "a demo market's, whose Update Tarnwick's window serves from there itself. The\n"
      "same seed (default 1) and date always give the same files.\n";
  return usage;
}

int runDemo(const DemoOptions& options, std::ostream& out, std::ostream& err) {
  DemoMarket market;
  try {
    market = generateMarket(options.market);
  } catch (const std::invalid_argument& error) {
    return cli::printUsageError(err, programUsage(), error.what());
  }
  const DemoFolder written = writeDemoFolder(options.folder, market);
  if (!written.ok) {
    err << Program << ": " << written.error << '\n';
    return 1;
  }
  const PriceStore& store = written.store;
  // Counts the market days after the prices file's last day. With 10 market days (indexes 0 to 9)
  // and storeEnd 6, daysAfter is 10 - 1 - 6 = 3.
  const int daysAfter = int(market.days.size()) - 1 - market.storeEnd;
  out << pricesFilePath(options.folder, "dat").string() << ": " << store.ShareCount() << " shares ("
      << int(store.DelistedCount) << " delisted), " << DayCount << " market days from "
      << isoDateText(store.DayDates.front()) << " to " << isoDateText(store.DayDates.back()) << ", " << daysAfter
      << " more up to " << isoDateText(market.days.back()) << '\n';
  // Service folder problems are reported but leave the exit status at 0. The service folder's own
  // line is printed only when there were none.
  for (const std::string& error : written.serviceErrors)
    err << Program << ": no price service in " << written.service.string() << ": " << error << '\n';
  if (written.serviceErrors.empty())
    out << written.service.string() << ": the day files of the " << daysAfter << " market days after the prices file\n";
  out << std::flush;
  return 0;
}

}  // namespace tarnwick::demo
