/*
 * Runs tarnwick-import. readRequest turns the arguments into an ImportRequest of sources and
 * import options. runImportCommand answers help or a usage error, locks the folder it will write,
 * and imports the history with a progress line on the error stream. It then either prints the open
 * questions and errors, or writes the prices file and prints its summary. With --into, the lock
 * taken before that file is loaded is kept for the write; otherwise the lock is taken just before
 * writing.
 */
#include "tools/import/import_command.h"

#include <optional>
#include <tuple>

#include "cli/command_line.h"
#include "cli/option_values.h"
#include "cli/usage.h"
#include "core/store/price_text.h"
#include "core/store/prices_file.h"
#include "feed/import/import_history.h"
#include "feed/import/write_import.h"
#include "places/folder_lock.h"

namespace tarnwick::importer {
namespace fs = std::filesystem;

namespace {

using cli::UsageError;

// Ends in a colon and a blank, so each message is written straight after it.
constexpr const char* Program = "tarnwick-import: ";
// From this many files on, reading them shows its progress.
constexpr int ProgressFromFiles = 20;

// folder, into and serviceFolder stay empty unless their option is given. That lets the --into
// check and the choice of target folder tell a given option from an absent one.
struct ImportRequest {
  std::vector<fs::path> sources;
  ImportOptions options;
  std::optional<fs::path> folder, into, serviceFolder;
  bool force = false;
};

// The request the arguments make; throws the UsageError of a mistake in them.
ImportRequest readRequest(const std::vector<std::string>& arguments) {
  ImportRequest request;
  CLI::App app;
  std::string folder, into, serviceFolder, dateOrder;
  // Repeatable options collect every occurrence in order, and the words that are not options
  // become sources.
  std::vector<std::string> renames, renameFiles, sources, pounds, pence;
  app.add_option("--out", folder);
  app.add_option("--into", into);
  app.add_option("--service", serviceFolder);
  app.add_option("--rename", renames);
  app.add_option("--renames", renameFiles);
  app.add_option("--pounds", pounds);
  app.add_option("--pence", pence);
  app.add_option("--date-order", dateOrder);
  app.add_flag("--force", request.force);
  // The two negative flags are read into locals and turned into the rules' positive settings after
  // parsing.
  bool noRepair = false, keepGaps = false;
  app.add_flag("--no-repair", noRepair);
  app.add_flag("--keep-gaps", keepGaps);
  app.add_flag("--keep-suffix", request.options.rules.keepSuffix);
  if (auto mistake = cli::parseArguments(app, arguments, sources)) throw UsageError{*mistake};
  // Each folder option that is given must name a folder, so --out "" is a usage error rather than
  // the current folder. An option not given leaves its optional empty.
  for (const auto& [name, given, value] : {std::tuple{"--out", &folder, &request.folder},
                                           {"--into", &into, &request.into},
                                           {"--service", &serviceFolder, &request.serviceFolder}}) {
    if (!app.count(name)) continue;
    if (given->empty()) throw UsageError{std::string(name) + " needs a folder"};
    *value = *given;
  }
  // --into adds to the existing file in place, so naming another folder, a service folder or
  // --force alongside it is refused.
  if (request.into && (request.folder || request.serviceFolder || request.force))
    throw UsageError{"--into adds to an existing prices file; it goes with neither --out, --service nor --force"};
  request.options.rules.repairSlips = !noRepair;
  request.options.rules.fillGaps = !keepGaps;
  if (app.count("--date-order")) {
    // Only dmy and mdy are accepted; without the option, dateOrder keeps the value ImportOptions
    // starts with.
    if (dateOrder == "dmy")
      request.options.dateOrder = history::DateOrder::DayFirst;
    else if (dateOrder == "mdy")
      request.options.dateOrder = history::DateOrder::MonthFirst;
    else
      throw UsageError{"--date-order wants dmy (day/month/year) or mdy (month/day/year), not \"" + dateOrder + "\""};
  }
  for (const std::string& rename : renames) {
    // The first '=' splits the pair, so "A=B=C" renames A to "B=C". An empty OLD (the '=' at
    // position 0) is refused here, while an empty NEW is left to addRename.
    const auto equals = rename.find('=');
    if (equals == std::string::npos || equals == 0)
      throw UsageError{"--rename wants OLD=NEW, not " + cli::quoted(rename)};
    if (auto refused = addRename(request.options, rename.substr(0, equals), rename.substr(equals + 1)))
      throw UsageError{*refused};
  }
  for (const std::string& file : renameFiles) {
    const ProblemList problems = addRenamesFile(request.options, file);
    // Only the first problem found in a renames file is reported.
    if (!problems.empty()) throw UsageError{"--renames " + problemText(problems.first().front())};
  }
  request.sources.assign(sources.begin(), sources.end());
  // A source named only by --pounds or --pence is read too, unless another source holds it.
  for (const auto& [unitSources, place] :
       {std::pair{&pounds, &request.options.poundSources}, {&pence, &request.options.penceSources}})
    for (const std::string& source : *unitSources) {
      if (source.empty()) throw UsageError{"--pounds and --pence need a file or folder"};
      place->push_back(source);
      // held means the unit source lies at or under a SOURCE named on the command line, so it is
      // already read. For example, --pounds data/lse with SOURCE data adds nothing, while --pounds
      // other.csv alone adds other.csv as a source.
      const bool held = std::any_of(sources.begin(), sources.end(),
                                    [&source](const std::string& given) { return isAtOrUnder(source, given); });
      // Checks request.sources rather than only the given words, so a path named twice, or by both
      // --pounds and --pence, is added once.
      if (!held && std::find(request.sources.begin(), request.sources.end(), fs::path(source)) == request.sources.end())
        request.sources.push_back(source);
    }
  // Unit sources count here, so --pounds prices.csv on its own is a complete request.
  if (request.sources.empty()) throw UsageError{"no SOURCE given"};
  return request;
}

// "read 120 of 400 files": on a terminal one line updated in place, else a line at every
// tenth of the files.
class ProgressLine {
 public:
  explicit ProgressLine(Console console) : console_(console) {}

  // Prints only when done moves into a new step. With 400 files on a pipe the steps are tenths:
  // done 40 gives step 1 and prints "read 40 of 400 files", and done 41 to 79 print nothing. Fewer
  // than 20 files never print.
  void operator()(int done, int total) {
    if (total < ProgressFromFiles) return;
    const int steps = console_.errIsTerminal ? 100 : 10;
    const int step = done * steps / total;
    // shownStep_ starts at 0, so nothing is printed until the first step is reached.
    if (step == shownStep_) return;
    shownStep_ = step;
    const std::string text =
        std::string(Program) + "read " + std::to_string(done) + " of " + std::to_string(total) + " files";
    // On a terminal, the carriage return rewrites the same line. The final update ends it with a
    // newline, so later output starts on a fresh line.
    if (console_.errIsTerminal)
      console_.err << '\r' << text << (done == total ? "\n" : "") << std::flush;
    else
      console_.err << text << '\n' << std::flush;
  }

 private:
  Console console_;
  int shownStep_ = 0;
};

// Takes the folder's lock for the rest of the run, making the folder when it is missing;
// false, with the refusal printed, when another program has it open or it cannot be made.
bool lockForRun(const fs::path& folder, FolderLock& lock, std::ostream& err) {
  // The error from create_directories is not checked; only whether the lock is held decides the
  // result.
  std::error_code error;
  fs::create_directories(folder, error);
  lock = FolderLock::take(folder, "tarnwick-import");
  if (lock.held()) return true;
  err << Program << lockRefusalText(lock) << '\n' << Program << "nothing written\n";
  return false;
}

// Prints the problems kept in errors.first() and then sums up the rest of the count. For example,
// 12 problems of which 10 are kept print 10 lines and "... and 2 more".
void printErrors(const ProblemList& errors, std::ostream& err) {
  for (const ImportProblem& problem : errors.first()) err << Program << problemText(problem) << '\n';
  if (errors.count() > errors.first().size())
    err << Program << "... and " << errors.count() - errors.first().size() << " more\n";
}

// The questions the input leaves open, each starting with the way to answer it.
void printQuestions(const ImportOutcome& imported, std::ostream& err) {
  for (const UndecidedFile& file : imported.undecidedOrder)
    err << Program << "give --date-order dmy (day/month/year) or --date-order mdy (month/day/year): the dates of "
        << file.file.string() << " read either way (\"" << file.example << "\")\n";
  for (const PoundsLikeSource& source : imported.poundsLike) {
    err << Program << "give --pounds " << source.source.string() << " if its prices are in pounds, or --pence "
        << source.source.string() << " if they are in pence: read as pence, most of them are under 20p";
    if (!source.example.empty())
      err << ", such as \"" << source.example << "\" at " << placeText(source.file, source.line);
    err << '\n';
  }
  for (const UnitConflict& conflict : imported.unitConflicts)
    err << Program << "give --pounds " << conflict.place.string() << " or --pence " << conflict.place.string()
        << " (or either for a file inside it): " << unitConflictText(conflict) << '\n';
  // Long names are gathered into a ProblemList so they print with their file and line, under the
  // same "... and N more" cap as errors.
  if (!imported.longNames.empty()) {
    err << Program << "give each long name a short one with --rename OLD=NEW or in a --renames FILE of OLD=NEW "
        << "lines: the prices file holds names of at most " << NameWidth << " characters\n";
    ProblemList names;
    for (const LongName& name : imported.longNames) names.add({name.file, name.line, "\"" + name.given + "\""});
    printErrors(names, err);
  }
}

}  // namespace

const std::string& importUsage() {
  static const std::string usage =
      "usage: tarnwick-import [--out DIR | --into DIR] [--pounds SOURCE]... [--pence SOURCE]...\n"
      "                       [--date-order dmy|mdy] [--rename OLD=NEW]... [--renames FILE]\n"
      "                       [--keep-suffix] [--keep-gaps] [--no-repair] [--force]\n"
      "                       [--service DIR] SOURCE...\n"
      "\n"
      "Builds a prices file (tarnwick.dat) from the closing prices of a market's shares,\n"
      "or with --into adds them to one. Each SOURCE is a file of prices, a folder\n"
      "searched at any depth for .csv, .txt and .tsv files and .zip archives, or a .zip\n"
      "archive of such files, read in place (a bulk database of the whole market).\n"
      "Files in folders and archives that are no price history are left out and\n"
      "listed. The first line of a file names its columns (case, blanks and <> ignored;\n"
      "other columns are ignored), separated by , ; tab or |:\n"
      "  Date (or Datum) and Close (else Price, Last, Close/Last, Schluss or Kurs;\n"
      "  never Adj Close)\n"
      "                   one share per file, named by the file in capitals (vod.l.csv\n"
      "                   is VOD.L; so are VOD.L (1).csv and VOD.L Historical Data.csv)\n"
      "  and Symbol, Ticker, Code or Name\n"
      "                   many shares per file, named as written\n"
      "Every row has the header's number of fields. Dates may be 2026-12-16, 20261216,\n"
      "16/12/2026, 12/16/26, 16-12-2026, 16.12.2026, 16 Dec 2026, 16-Dec-2026 or\n"
      "Dec 16, 2026; rows may run newest first. Each file's own dates tell whether the\n"
      "day or the month comes first; a Saturday or Sunday is refused, a bank holiday is\n"
      "kept and named in the summary. In a file not separated by commas, prices may\n"
      "have a decimal comma (6,72 or 13.049,85), as the file's prices settle. Prices\n"
      "are rounded to the nearest quarter penny (an exact half to the even quarter); an\n"
      "empty close, null or - is no price. The unit of each file is settled from\n"
      "evidence, strongest first: --pounds or --pence; a unit in the close's header or\n"
      "a Currency column (GBX, GBp, pence -> pence; GBP, £ -> pounds; another currency\n"
      "is refused); £6.17 and 617p in a field; its own prices (20 or more with more\n"
      "than two decimals is not pence; a price that in pounds passes 16,383.75p is not\n"
      "pounds); else the other files of its SOURCE. A SOURCE whose files disagree, or\n"
      "whose prices only look like pounds, is refused until --pounds or --pence names\n"
      "the unit. A few days in the other unit among a share's prices are put back into\n"
      "its unit. A day without a price between a share's first and last price takes the\n"
      "price of the day before. A share with a price of 16,384p or more is left out.\n"
      "The latest 500 dates with a price are the market days. Anything wrong in the\n"
      "input is listed and nothing is written.\n"
      "\n"
      "  --out DIR          the folder of the new tarnwick.dat (default: the current\n"
      "                     folder when it holds a prices file, else the user's data\n"
      "                     folder)\n"
      "  --into DIR         add the shares to DIR/tarnwick.dat over its own market days,\n"
      "                     replacing shares of the same names (the previous file is kept\n"
      "                     as tarnwick.bak); prices on other days are left out\n"
      "  --pounds SOURCE    SOURCE's prices are in pounds (a file or folder, inside a\n"
      "                     SOURCE or one of its own)\n"
      "  --pence SOURCE     SOURCE's prices are in pence, though they look like pounds\n"
      "  --date-order ORDER dmy or mdy, for files whose dates read either way\n"
      "  --rename OLD=NEW   store the share the input names OLD as NEW; stored names are\n"
      "                     at most 9 Windows-1252 characters\n"
      "  --renames FILE     renames from FILE, one OLD=NEW a line\n"
      "  --keep-suffix      keep .L, .LON and .UK at the end of names (dropped otherwise)\n"
      "  --keep-gaps        leave a day without a price empty\n"
      "  --no-repair        refuse prices in the other unit instead of putting them back\n"
      "  --force            replace an existing tarnwick.dat (kept as tarnwick.bak) and a\n"
      "                     service folder's listing\n"
      "  --service DIR      also start the price-service folder DIR from the new file, as\n"
      "                     tarnwick-priced init does\n"
      "  -h, --help         show this help\n"
      "  --version          print the version\n"
      "\n"
      "A prices file's folder is written by one program at a time: while a Tarnwick\n"
      "window or another tool has it open, nothing is written and the holder is named.\n"
      "\n"
      "Exit status: 0 written; 1 input refused or not written (also when the folder is\n"
      "open elsewhere); 2 usage error.\n";
  return usage;
}

int runImportCommand(const std::vector<std::string>& arguments, const std::function<fs::path()>& defaultFolder,
                     Console console) {
  // The shared reader turns a UsageError thrown by readRequest into the Arguments value. Help and
  // usage errors return with the status it chooses.
  auto read = cli::readArguments<ImportRequest>(arguments, readRequest);
  if (const auto status =
          cli::answerHelpOrUsageError(read, {"tarnwick-import", importUsage()}, console.out, console.err))
    return *status;
  ImportRequest* const request = &read.options;

  ProgressLine progress(console);
  // The folder written is locked from before its prices are read (--into) or written. One
  // whose prices file is refused (--into none, --out one without --force) is left as it is.
  FolderLock lock;
  // An error from exists counts as no prices file.
  const auto holdsPrices = [](const fs::path& folder) {
    std::error_code error;
    return fs::exists(pricesFilePath(folder, "dat"), error);
  };
  std::optional<PriceStore> existing;
  if (request->into) {
    // The --into folder is locked before loading only when it holds a prices file. Otherwise
    // loading fails below, and the folder is neither locked nor created, since lockForRun would
    // make it.
    if (holdsPrices(*request->into) && !lockForRun(*request->into, lock, console.err)) return 1;
    existing = loadPricesFile(*request->into, "dat");
    if (!existing) {
      console.err << Program << "give --into a folder with a prices file: " << noPricesFileReason(*request->into)
                  << '\n';
      return 1;
    }
    // options.into points at existing, a local that stays alive through both the import and the
    // write.
    request->options.into = &*existing;
  }
  // progress is passed by reference, so its shownStep_ carries over between calls.
  const ImportOutcome imported = importHistory(request->sources, request->options, std::ref(progress));
  for (const std::string& given : imported.unusedRenames)
    console.err << Program << "note: no share in the input is named \"" << given << "\" (--rename)\n";
  // No store means the input was refused. The open questions come first, each starting with the
  // option that answers it, then the errors, and nothing is written.
  if (!imported.store) {
    printQuestions(imported, console.err);
    printErrors(imported.errors, console.err);
    console.err << Program << "nothing written\n";
    return 1;
  }

  // The folder written is the --into folder, else --out, else defaultFolder(), which is only
  // called when neither is given. --into counts as force because it replaces its own prices file.
  const ImportTarget target{request->into     ? *request->into
                            : request->folder ? *request->folder
                                              : defaultFolder(),
                            request->serviceFolder, request->force || request->into.has_value()};
  // With --into the lock is usually held already. Otherwise the folder is locked when it will be
  // written: with force, or when it holds no prices file. A folder with a prices file and no force
  // is left unlocked and untouched, for writeImportedPrices to refuse.
  if (!lock.held() && (target.force || !holdsPrices(target.folder)) && !lockForRun(target.folder, lock, console.err))
    return 1;
  // When the write fails, each of its errors is printed and the status is 1.
  const WriteOutcome written = writeImportedPrices(*imported.store, target);
  if (!written.ok) {
    for (const std::string& error : written.errors) console.err << Program << error << '\n';
    return 1;
  }
  // The summary goes to the output stream, line by line, each with the program prefix.
  for (const std::string& line : summaryLines(imported.summary, written.pricesFile, request->serviceFolder))
    console.out << Program << line << '\n';
  return 0;
}

}  // namespace tarnwick::importer
