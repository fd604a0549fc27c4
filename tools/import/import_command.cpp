#include "tools/import/import_command.h"

#include <optional>
#include <tuple>

#include "cli/command_line.h"

#include "core/store/price_text.h"
#include "feed/import/import_history.h"
#include "feed/import/write_import.h"

namespace tarnwick::importer {
namespace fs = std::filesystem;

namespace {

constexpr const char* Program = "tarnwick-import: ";
// From this many files on, reading them shows its progress.
constexpr int ProgressFromFiles = 20;

struct ImportRequest {
  std::vector<fs::path> sources;
  ImportOptions options;
  std::optional<fs::path> folder;
  std::optional<fs::path> serviceFolder;
  bool force = false;
  bool help = false;
};

// The request, or the one-line reason of a usage error.
std::optional<ImportRequest> readArguments(const std::vector<std::string>& arguments, std::string& error) {
  ImportRequest request;
  if (cli::asksForHelp(arguments)) {
    request.help = true;
    return request;
  }
  CLI::App app;
  bool pounds = false;
  std::string folder, serviceFolder;
  std::vector<std::string> renames, sources;
  app.add_option("--out", folder);
  app.add_option("--service", serviceFolder);
  app.add_option("--rename", renames);
  app.add_flag("--pounds", pounds);
  app.add_flag("--force", request.force);
  if (auto mistake = cli::parseArguments(app, arguments, sources)) {
    error = *mistake;
    return std::nullopt;
  }
  for (const auto& [name, given, value] :
       {std::tuple{"--out", &folder, &request.folder}, {"--service", &serviceFolder, &request.serviceFolder}}) {
    if (!app.count(name)) continue;
    if (given->empty()) {
      error = std::string(name) + " needs a folder";
      return std::nullopt;
    }
    *value = *given;
  }
  if (pounds) request.options.unit = priced::PriceUnit::Pounds;
  for (const std::string& rename : renames) {
    const auto equals = rename.find('=');
    if (equals == std::string::npos || equals == 0) {
      error = "--rename wants OLD=NEW, not \"" + rename + "\"";
      return std::nullopt;
    }
    if (auto refused = addRename(request.options, rename.substr(0, equals), rename.substr(equals + 1))) {
      error = *refused;
      return std::nullopt;
    }
  }
  if (sources.empty()) {
    error = "no SOURCE given";
    return std::nullopt;
  }
  request.sources.assign(sources.begin(), sources.end());
  return request;
}

// "read 120 of 400 files": on a terminal one line updated in place, else a line at every
// tenth of the files.
class ProgressLine {
 public:
  explicit ProgressLine(Console console) : console_(console) {}

  void operator()(int done, int total) {
    if (total < ProgressFromFiles) return;
    const int steps = console_.errIsTerminal ? 100 : 10;
    const int step = done * steps / total;
    if (step == shownStep_) return;
    shownStep_ = step;
    const std::string text =
        std::string(Program) + "read " + std::to_string(done) + " of " + std::to_string(total) + " files";
    if (console_.errIsTerminal)
      console_.err << '\r' << text << (done == total ? "\n" : "") << std::flush;
    else
      console_.err << text << '\n' << std::flush;
  }

 private:
  Console console_;
  int shownStep_ = 0;
};

void printErrors(const ProblemList& errors, std::ostream& err) {
  for (const ImportProblem& problem : errors.first()) err << Program << problemText(problem) << '\n';
  if (errors.count() > errors.first().size())
    err << Program << "... and " << errors.count() - errors.first().size() << " more\n";
}

}  // namespace

const std::string& importUsage() {
  static const std::string usage =
      "usage: tarnwick-import [--out DIR] [--pounds] [--force] [--service DIR] [--rename OLD=NEW]... SOURCE...\n"
      "\n"
      "Builds a prices file (tarnwick.dat) from the closing prices of a market's shares.\n"
      "Each SOURCE is a CSV file or a folder of them (*.csv, at any depth). The header\n"
      "line of a file tells its layout:\n"
      "  Date,...,Close,...       one share per file, named by the file (ABC.csv is ABC)\n"
      "  Date,Name,Close,...      many shares per file (a Symbol or Ticker column names\n"
      "                           them too)\n"
      "Dates are YYYY-MM-DD or day/month/year (7/3/2005 is 7 March 2005). Prices are in\n"
      "pence, rounded to the nearest quarter penny (an exact half to the even quarter);\n"
      "an empty close, null or - is no price. The latest 500 dates with a price are the\n"
      "market days; a share whose last price comes before the last of them has left the\n"
      "market. Anything wrong in the input is listed and nothing is written.\n"
      "\n"
      "  --out DIR         the folder of tarnwick.dat (default: the current folder when it\n"
      "                    holds a prices file, else the user's data folder)\n"
      "  --pounds          the prices are in pounds\n"
      "  --force           replace an existing tarnwick.dat (kept as tarnwick.bak) and a\n"
      "                    service folder's listing\n"
      "  --service DIR     also start the price-service folder DIR from the new file, as\n"
      "                    tarnwick-priced init does\n"
      "  --rename OLD=NEW  store the share the input names OLD as NEW; stored names are\n"
      "                    at most 9 Windows-1252 characters\n"
      "  -h, --help        show this help\n"
      "  --version         print the version\n"
      "\n"
      "Exit status: 0 written; 1 input refused or not written; 2 usage error.\n";
  return usage;
}

int runImportCommand(const std::vector<std::string>& arguments, const std::function<fs::path()>& defaultFolder,
                     Console console) {
  std::string usageError;
  const auto request = readArguments(arguments, usageError);
  if (!request) {
    console.err << Program << usageError << "\n\n" << importUsage();
    return 2;
  }
  if (request->help) {
    console.out << importUsage();
    return 0;
  }

  ProgressLine progress(console);
  const ImportOutcome imported = importHistory(request->sources, request->options, std::ref(progress));
  for (const std::string& given : imported.unusedRenames)
    console.err << Program << "note: no share in the input is named \"" << given << "\" (--rename)\n";
  if (!imported.store) {
    printErrors(imported.errors, console.err);
    console.err << Program << "nothing written\n";
    return 1;
  }

  const ImportTarget target{request->folder ? *request->folder : defaultFolder(), request->serviceFolder,
                            request->force};
  const WriteOutcome written = writeImportedPrices(*imported.store, target);
  if (!written.ok) {
    for (const std::string& error : written.errors) console.err << Program << error << '\n';
    return 1;
  }
  console.out << Program << summaryText(imported.summary, written.pricesFile, request->serviceFolder) << '\n';
  return 0;
}

}  // namespace tarnwick::importer
