/*
 * Turns tarnwick-scan's arguments into ScanOptions. CLI11 reads the known options and leaves the
 * other words, and the options are applied in the order given. The first word picks the command
 * from a table, and the next words fill its operands. Then the rules that span several options are
 * checked, and the risers' first day is worked out from the to-date and the period unless --from
 * set it. Each mistake is thrown as a UsageError carrying a one-line reason, and scanUsage builds
 * the help from the same range constants the parser checks.
 */
#include "tools/scan/scan_options.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "cli/command_line.h"
#include "cli/option_values.h"

namespace tarnwick::scan {
namespace {

using cli::UsageError;

// Every command, with the number of arguments it takes after its name ("NAME" for a
// command that names one share).
struct CommandInfo {
  std::string_view name;
  ScanCommand command;
  // How many words after the command become operands; more are refused, and fewer leave the
  // command incomplete.
  int operandCount;
  // The placeholder named in the "needs" error; it is empty for commands without an operand.
  std::string_view operandNames;
};

// Looked up by exact, case-sensitive match on the first word; a word matching no entry is an
// unknown LIST.
constexpr CommandInfo Commands[] = {
    {"shares", ScanCommand::Shares, 0, ""},       {"above", ScanCommand::Above, 0, ""},
    {"below", ScanCommand::Below, 0, ""},         {"risers", ScanCommand::Risers, 0, ""},
    {"fallers", ScanCommand::Fallers, 0, ""},     {"highs", ScanCommand::Highs, 0, ""},
    {"lows", ScanCommand::Lows, 0, ""},           {"recent", ScanCommand::Recent, 0, ""},
    {"delisted", ScanCommand::Delisted, 0, ""},   {"prices", ScanCommand::Prices, 0, ""},
    {"history", ScanCommand::History, 1, "NAME"}, {"portfolio", ScanCommand::Portfolio, 1, "FILE"},
    {"alerts", ScanCommand::Alerts, 0, ""},
};

// A spelling accepted on the command line and the value it stands for, used by the three
// enumerated options below.
template <class T>
struct Choice {
  std::string_view text;
  T value;
};

constexpr Choice<Scope> Scopes[] = {
    {"all", Scope::AllShares}, {"no-pennies", Scope::NoPennies}, {"only-pennies", Scope::OnlyPennies}};
constexpr Choice<MoversPeriod> Periods[] = {{"day", MoversPeriod::Day},     {"week", MoversPeriod::Week},
                                            {"month", MoversPeriod::Month}, {"quarter", MoversPeriod::Quarter},
                                            {"year", MoversPeriod::Year},   {"two-years", MoversPeriod::TwoYears}};
constexpr Choice<OutputFormat> Formats[] = {{"text", OutputFormat::Text}, {"csv", OutputFormat::Csv}};

// Options that take a value; an option added here without a branch in applyOption is accepted and
// has no effect.
constexpr std::string_view ValueOptions[] = {"--dir",    "--scope",  "--avg1",   "--avg2",         "--crossing",
                                             "--within", "--to",     "--from",   "--period",       "--highlow",
                                             "--months", "--recent", "--format", "--graph-months", "--rules"};
// Options without a value; readCommandLine passes them on with an empty value.
constexpr std::string_view FlagOptions[] = {"--exponential", "--no-crossing", "--rising", "--falling"};

using cli::quoted;

template <class T, std::size_t N>
T choice(std::string_view option, std::string_view value, const Choice<T> (&choices)[N]) {
  // The allowed spellings are joined with | during the search, so the message lists them all only
  // when nothing matched, as in "--format wants text|csv, not" followed by the quoted value.
  std::string allowed;
  for (const auto& entry : choices) {
    if (entry.text == value) return entry.value;
    if (!allowed.empty()) allowed += '|';
    allowed += entry.text;
  }
  throw UsageError{std::string(option) + " wants " + allowed + ", not " + quoted(value)};
}

int number(std::string_view option, std::string_view value, const SpinRange& range) {
  // The range check is left to cli::wholeNumberValue with the spin range's minimum and maximum;
  // the range's default is not used here.
  return cli::wholeNumberValue(option, value, range.min, range.max);
}

// The market dates of the prices file hold the years 2000 to 2127.
constexpr CalendarDate FirstMarketDate{2000, 1, 1}, LastMarketDate{2127, 12, 31};
bool encodable(const CalendarDate& date) {
  // Only the year is checked; the bounding dates cover whole years, so every valid date from 2000
  // to 2127 passes.
  return date.year >= FirstMarketDate.year && date.year <= LastMarketDate.year;
}

CalendarDate isoDate(std::string_view option, std::string_view value) {
  // Dates typed on the command line are held to the same span as market dates.
  return cli::isoDateValue(option, value, FirstMarketDate, LastMarketDate);
}

void applyOption(ScanOptions& options, std::string_view name, std::string_view value) {
  // Each branch sets only its own fields, so the order of calls matters only where two options
  // touch the same field.
  if (name == "--dir") {
    options.folder = cli::folderValue(name, value);
  } else if (name == "--scope") {
    options.scope = choice(name, value, Scopes);
  } else if (name == "--avg1") {
    options.average1 = number(name, value, Average1Range);
  } else if (name == "--avg2") {
    options.average2 = number(name, value, Average2Range);
  } else if (name == "--exponential") {
    options.averageType = AverageType::Exponential;
  } else if (name == "--crossing") {
    // A day count also switches the crossing filter on; a later --no-crossing switches it off
    // again but leaves crossingDays as it was.
    options.recentCrossing = true;
    options.crossingDays = number(name, value, CrossingRange);
  } else if (name == "--no-crossing") {
    options.recentCrossing = false;
  } else if (name == "--within") {
    // In the same way, --within both enables its filter and sets the percentage.
    options.priceWithin = true;
    options.percentDiff = number(name, value, PercentDiffRange);
  } else if (name == "--rising") {
    options.rising = true;
  } else if (name == "--falling") {
    options.falling = true;
  } else if (name == "--to") {
    options.to = isoDate(name, value);
  } else if (name == "--from") {
    options.from = isoDate(name, value);
  } else if (name == "--rules") {
    // An empty value is refused here, because an empty rulesFile means the folder's own alerts
    // file.
    if (value.empty()) throw UsageError{"--rules wants a file"};
    options.rulesFile = value;
  } else if (name == "--period") {
    options.period = choice(name, value, Periods);
  } else if (name == "--highlow") {
    options.highLowPercent = number(name, value, HighLowPercentRange);
  } else if (name == "--months") {
    options.highLowMonths = number(name, value, HighLowMonthsRange);
  } else if (name == "--recent") {
    options.recentDays = number(name, value, RecentDaysRange);
  } else if (name == "--format") {
    options.format = choice(name, value, Formats);
  } else if (name == "--graph-months") {
    options.graphMonths = number(name, value, GraphMonthsRange);
  }
}

// The options in the order they were given, each with its value ("" for a flag): a later
// option wins over an earlier one, as --crossing N over --no-crossing.
std::vector<std::pair<std::string, std::string>> readCommandLine(const std::vector<std::string>& args,
                                                                 std::vector<std::string>& words) {
  CLI::App app;
  // TakeLast makes a repeated value option keep its last value.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  for (const std::string_view name : ValueOptions) app.add_option(std::string(name));
  for (const std::string_view name : FlagOptions) app.add_flag(std::string(name));
  // The words that are not options land in words; a reason returned by cli::parseArguments becomes
  // a usage error.
  if (const auto mistake = cli::parseArguments(app, args, words)) throw UsageError{*mistake};

  std::vector<std::pair<std::string, std::string>> given;
  for (const CLI::Option* option : app.parse_order()) {
    // A flag expects no items, which tells it apart from a value option, whose text is then read
    // through CLI11.
    const bool flag = option->get_items_expected_max() == 0;
    given.emplace_back(option->get_name(), flag ? "" : option->as<std::string>());
  }
  return given;
}

// Options set fields as they come; the checks that need all of them wait until every word is read.
ScanOptions parse(const std::vector<std::string>& args, const CalendarDate& today) {
  ScanOptions options;
  // The to-date defaults to today, and --to may replace it.
  options.to = today;
  const CommandInfo* command = nullptr;
  bool fromGiven = false, periodGiven = false;

  std::vector<std::string> words;
  for (const auto& [name, value] : readCommandLine(args, words)) {
    applyOption(options, name, value);
    // Whether --from or --period was typed is tracked here, because the fields alone do not show
    // it.
    fromGiven |= name == "--from";
    periodGiven |= name == "--period";
  }
  for (const std::string_view word : words) {
    // Words may sit before, between or after options; the first one names the command.
    if (!command) {
      const auto found = std::find_if(std::begin(Commands), std::end(Commands),
                                      [&](const CommandInfo& info) { return info.name == word; });
      if (found == std::end(Commands)) throw UsageError{"unknown LIST " + quoted(word)};
      command = &*found;
      options.command = command->command;
    } else if (int(options.operands.size()) < command->operandCount) {
      options.operands.emplace_back(word);
    } else {
      throw UsageError{"unexpected argument " + quoted(word) + " after " + std::string(command->name)};
    }
  }

  // With no words at all there is no command; history or portfolio without its word fails with
  // "history needs NAME" or "portfolio needs FILE".
  if (!command) throw UsageError{"no LIST given"};
  if (int(options.operands.size()) < command->operandCount)
    throw UsageError{std::string(command->name) + " needs " + std::string(command->operandNames)};
  // The check runs after all options are read, so the order in which the two were typed does not
  // matter.
  if (fromGiven && periodGiven) throw UsageError{"--from and --period exclude each other"};

  // A --to date is already held to the span by isoDate; this check also covers the default of
  // today.
  if (!encodable(options.to)) throw UsageError{"the to-date " + isoDateText(options.to) + " lies outside 2000 to 2127"};
  options.fromGiven = fromGiven;
  if (fromGiven) {
    // With --from, the movers period becomes AsAbove, and fromGiven lets the alerts command start
    // at that date.
    options.period = MoversPeriod::AsAbove;
  } else {
    // Otherwise the first day is the to-date minus the period, which can fall before 2000 when the
    // to-date does not: a two-years period ending 2001-06-30 reaches back into 1999 and is
    // refused.
    options.from = periodStart(options.to, options.period, options.from);
    if (!encodable(options.from))
      throw UsageError{"the period reaches back to " + isoDateText(options.from) + ", before 2000-01-01"};
  }
  return options;
}

// "1..499", and with the first value: "1..24 [24]", as the help shows a spin's range.
std::string bounds(const SpinRange& range) { return std::to_string(range.min) + ".." + std::to_string(range.max); }
std::string boundsAndDefault(const SpinRange& range) {
  return bounds(range) + " [" + std::to_string(range.defaultValue) + "]";
}

}  // namespace

ParsedArguments parseScanArguments(const std::vector<std::string>& args, const CalendarDate& today) {
  // today is captured by reference and is only used during this call.
  return cli::readArguments<ScanOptions>(
      args, [&today](const std::vector<std::string>& given) { return parse(given, today); });
}

const std::string& scanUsage() {
  // Built on the first call and kept for the program's life; the ranges and defaults shown come
  // from the same SpinRange constants the parser checks, so the help follows any change to them.
  static const std::string usage =
      "usage: tarnwick-scan [options] LIST [options]\n"
      "       tarnwick-scan [options] prices [options]\n"
      "       tarnwick-scan [options] history NAME [options]\n"
      "       tarnwick-scan [options] portfolio FILE [options]\n"
      "       tarnwick-scan [options] alerts [--from DATE] [--rules FILE] [options]\n"
      "\n"
      "Prints one of Tarnwick's share lists, read from the prices file \"tarnwick.dat\"\n"
      "(or its backup \"tarnwick.bak\"), one entry per line, every share's latest\n"
      "price, the data of one share's graph, or the holdings of a portfolio.\n"
      "\n"
      "LIST is one of:\n"
      "  shares     every share in scope, delisted ones included\n"
      "  above      shares whose lower average lies above their higher average\n"
      "  below      all other shares that pass the averages filters\n"
      "  risers     shares that rose between two market days, largest change first\n"
      "  fallers    shares that fell between two market days, largest change first\n"
      "  highs      shares near their high of the last months\n"
      "  lows       shares near their low of the last months\n"
      "  recent     shares first priced within the last market days\n"
      "  delisted   shares that may have left the market\n"
      "\n"
      "prices prints every share in scope, listed and delisted, in the order of the\n"
      "shares list, with the date of its latest price, that price in pence as the\n"
      "window shows it (123½), the change from the share's price before it in\n"
      "pence (+1¼, -2, 0) and in per cent to two places, and \"listed\" or\n"
      "\"delisted\". --format text aligns the columns under a header and shows n/a\n"
      "for what is missing (no price before the latest: no change); --format csv\n"
      "writes the columns name,date,price,change,change%,status and leaves it empty.\n"
      "\n"
      "history NAME prints the graph of the share NAME (case and trailing blanks do not\n"
      "matter; AllShareAvg is the market average of all shares) as CSV, whatever\n"
      "--format says: a header line, then for each market day the graph shows its\n"
      "date (YYYY-MM-DD), price and averages 1 and 2 in pence, an average left empty\n"
      "where the graph draws none.\n"
      "\n"
      "portfolio FILE prints the holdings of a portfolio file (\"portfolio.dat\",\n"
      "\"portfolio2.dat\" or a backup; a relative FILE lies in the --dir folder) as\n"
      "CSV, whatever --format says: a header line with the ten column titles, one\n"
      "line per holding with its cells as the portfolio table shows them, valued at\n"
      "the latest prices with the averages of --avg1, --avg2 and --exponential, and\n"
      "a last line \"Total\" with the change in per cent and the purchase and\n"
      "current values in pounds. Holdings of shares no longer in the prices file\n"
      "are left out, as the window leaves them out.\n"
      "\n"
      "alerts prints, as CSV (date,share,rule,close,detail), the alerts that the rules\n"
      "of the folder's \"alerts.txt\" (or --rules FILE) fire on each stored market day\n"
      "from --from DATE (the latest day when not given), judged as an Update judges\n"
      "them, with the averages of --avg1, --avg2 and --exponential and the holdings of\n"
      "both portfolios; it writes no log, so rules can be tried on the history. A rule\n"
      "line that does not read is named on standard error; the others still count.\n"
      "\n"
      "Options (defaults in brackets):\n"
      "  --dir DIR          folder of the prices file [the current folder when it\n"
      "                     holds a prices file, else ~/.local/share/Orrinbury/Tarnwick]\n"
      "  --scope all|no-pennies|only-pennies\n"
      "                     which shares every list considers [all]\n"
      "  --avg1 N, --avg2 N the periods of the two averages, " +
      bounds(Average1Range) + " market days [" + std::to_string(Average1Range.defaultValue) + ", " +
      std::to_string(Average2Range.defaultValue) +
      "]\n"
      "  --exponential      exponential averages [simple]\n"
      "  --crossing N       above/below: only averages that crossed within the last N\n"
      "                     market days, " +
      boundsAndDefault(CrossingRange) +
      "\n"
      "  --no-crossing      above/below: no crossing filter\n"
      "  --within PCT       above/below: only prices within PCT% of the higher average,\n"
      "                     " +
      bounds(PercentDiffRange) +
      " [no such filter]\n"
      "  --rising           above: only shares whose two averages both rise\n"
      "  --falling          below: only shares whose two averages both fall\n"
      "  --to DATE          risers/fallers: the last day, YYYY-MM-DD [today]\n"
      "  --from DATE        risers/fallers: the first day, YYYY-MM-DD [from --period];\n"
      "                     alerts: the first day judged [the latest day]\n"
      "  --rules FILE       alerts: the rules [DIR/alerts.txt]\n"
      "  --period day|week|month|quarter|year|two-years\n"
      "                     risers/fallers: the first day is the last one minus this\n"
      "                     period; not with --from [day]\n"
      "  --highlow PCT      highs/lows: within PCT% of the high or low, " +
      boundsAndDefault(HighLowPercentRange) +
      "\n"
      "  --months M         highs/lows: over the last M months, " +
      boundsAndDefault(HighLowMonthsRange) +
      "\n"
      "  --recent N         recent: first priced within the last N market days,\n"
      "                     " +
      boundsAndDefault(RecentDaysRange) +
      "\n"
      "  --graph-months M   history: the graph's range, the last M months, " +
      boundsAndDefault(GraphMonthsRange) +
      "\n"
      "  --format text|csv  text: each entry as the window's list shows it; csv: a\n"
      "                     header line, then name (and change for risers and fallers,\n"
      "                     in signed whole per cent) [text]\n"
      "  -h, --help         show this help\n"
      "  --version          print the version\n"
      "\n"
      "Exit status: 0 done, 1 no prices file could be loaded, no share of that NAME,\n"
      "the portfolio FILE is missing or damaged, or the alert rules cannot be read,\n"
      "2 usage error.\n";
  return usage;
}

}  // namespace tarnwick::scan
