// The command line of tarnwick-scan: one command (a list name, prices, history with a
// share's name, or portfolio with a portfolio file) with its own arguments, and options
// before or after it, with the window's form values as defaults.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli/usage.h"
#include "core/analysis/averages.h"
#include "core/analysis/movers.h"
#include "core/analysis/scope.h"
#include "core/settings/spin_ranges.h"
#include "core/store/price_text.h"

namespace tarnwick::scan {

enum class ScanCommand {
  Shares,
  Above,
  Below,
  Risers,
  Fallers,
  Highs,
  Lows,
  Recent,
  Delisted,
  Prices,
  History,
  Portfolio,
  Alerts
};

enum class OutputFormat { Text, Csv };

struct ScanOptions {
  ScanCommand command = ScanCommand::Shares;
  // The command's own arguments, as many as its entry in the command table asks for.
  std::vector<std::string> operands;

  // --dir; empty when not given, for the caller to put in the default folder (which
  // looks at the environment: tarnwick::environmentDataFolder).
  std::filesystem::path folder;
  Scope scope = Scope::AllShares;
  OutputFormat format = OutputFormat::Text;

  // The Averages sheet.
  int average1 = Average1Range.defaultValue;
  int average2 = Average2Range.defaultValue;
  AverageType averageType = AverageType::Simple;
  bool recentCrossing = true;
  int crossingDays = CrossingRange.defaultValue;
  bool priceWithin = false;
  int percentDiff = PercentDiffRange.defaultValue;
  bool rising = false;
  bool falling = false;

  // The Risers & Fallers sheet: both dates resolved, `from` derived from `to` by the
  // period unless it was given (period AsAbove).
  CalendarDate to;
  CalendarDate from;
  MoversPeriod period = MoversPeriod::Day;

  // The Highs & Lows sheet.
  int highLowPercent = HighLowPercentRange.defaultValue;
  int highLowMonths = HighLowMonthsRange.defaultValue;

  // The Recent issues list.
  int recentDays = RecentDaysRange.defaultValue;

  // The graph's range in months, for history.
  int graphMonths = GraphMonthsRange.defaultValue;

  // alerts: the rules file (--rules; empty for the folder's alerts.txt), and whether
  // --from named the first day to judge (else the latest day alone is).
  std::filesystem::path rulesFile;
  bool fromGiven = false;

  friend bool operator==(const ScanOptions&, const ScanOptions&) = default;
};

// A run with its options, the help, or a usage error's one-line reason.
using ParsedArguments = cli::Arguments<ScanOptions>;

// Reads the arguments after the program name. `today` is the default to-date.
ParsedArguments parseScanArguments(const std::vector<std::string>& args, const CalendarDate& today);

// The usage text, ending in a newline.
const std::string& scanUsage();

}  // namespace tarnwick::scan
