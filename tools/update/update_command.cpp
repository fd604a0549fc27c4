#include "tools/update/update_command.h"

#include <QEventLoop>
#include <QTimer>
#include <ostream>

#include "cli/command_line.h"
#include "cli/option_values.h"
#include "core/download/arrived_days.h"
#include "core/download/up_to_date.h"
#include "core/portfolio/holding_split.h"
#include "core/store/prices_file.h"
#include "core/text/windows1252.h"
#include "net/download_settings.h"
#include "places/environment_folder.h"
#include "places/folder_lock.h"

namespace tarnwick::update {
namespace {

using cli::UsageError;

UpdateOptions readOptions(const std::vector<std::string>& args) {
  CLI::App app;
  // As a nightly job's command line is often added to, the last of an option given twice wins.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  std::string dir, timeout, server, web;
  app.add_option("--dir", dir);
  app.add_option("--timeout", timeout);
  app.add_option("--server", server);
  app.add_option("--web", web);
  std::vector<std::string> words;
  if (const auto mistake = cli::parseArguments(app, args, words)) throw UsageError{*mistake};
  if (!words.empty()) throw UsageError{"unknown argument " + cli::quoted(words.front())};

  UpdateOptions options;
  if (app.count("--dir")) options.dir = cli::folderValue("--dir", dir);
  if (app.count("--timeout"))
    options.timeoutSeconds =
        cli::wholeNumberValue("--timeout", timeout, 1, LongestDownloadTimeout, "a whole number of seconds");
  if (app.count("--server")) options.server = cli::hostAndPortValue("--server", server);
  if (app.count("--web")) options.web = cli::hostAndPortValue("--web", web);
  return options;
}

// Every line the run prints starts with the program's name, so that a nightly job's log
// tells whose line it is.
class Lines {
 public:
  explicit Lines(std::ostream& stream) : stream_(stream) {}
  void operator()(const std::string& text) const { stream_ << Program << ": " << text << '\n' << std::flush; }
  void operator()(const char* text) const { (*this)(std::string(text)); }
  void operator()(const QString& text) const { (*this)(text.toStdString()); }
  // A line of the store's text, which is Windows-1252.
  void store(const std::string& text) const { (*this)(windows1252ToUtf8(text)); }

 private:
  std::ostream& stream_;
};

// The days a run saved, and the file they went to:
// "saved 3 new days, 2026-12-14 to 2026-12-16, to /home/ann/market/tarnwick.dat".
std::string savedDaysText(const ArrivedDays& days, const std::filesystem::path& folder) {
  const std::string last = isoDateText(days.last);
  const std::string text = days.count == 1
                               ? "1 new day, " + last
                               : std::to_string(days.count) + " new days, " + isoDateText(days.first) + " to " + last;
  const std::filesystem::path file = std::filesystem::absolute(pricesFilePath(folder, "dat")).lexically_normal();
  return "saved " + text + ", to " + file.string();
}

// Says what the download's splits did, and carries them into both portfolio files. False
// when a portfolio file could not be written.
bool splitHoldings(const std::filesystem::path& folder, const PriceStore& store, const DownloadSplits& splits,
                   const Lines& line) {
  for (const std::string& text : downloadSplitsLines(splits)) line.store(text);
  bool written = true;
  for (const int portfolio : {1, 2}) {
    std::vector<std::string> changes;
    const auto adjusted = portfolioFileAfterSplits(folder, portfolio, store, splits.applied, 0, &changes);
    if (!adjusted) continue;
    const SaveResult saved = savePortfolio(folder, portfolioBaseName(portfolio), adjusted->columns, adjusted->rows);
    if (!saved.ok) {
      line(saved.error);
      written = false;
      continue;
    }
    for (const std::string& text : changes) line.store(text);
  }
  return written;
}

}  // namespace

UpdateArguments readUpdateArguments(const std::vector<std::string>& args) {
  return cli::readArguments<UpdateOptions>(args, readOptions);
}

const std::string& updateUsage() {
  static const std::string usage =
      "usage: tarnwick-update [--dir DIR] [--timeout SECONDS] [--server HOST:PORT]\n"
      "                       [--web HOST:PORT]\n"
      "\n"
      "Fetches the market days after the latest one in DIR/tarnwick.dat (or tarnwick.bak)\n"
      "from the price service named in Tarnwick's settings, and saves them as the new\n"
      "tarnwick.dat, keeping the previous file as tarnwick.bak. Progress goes to\n"
      "standard error, starting with the server contacted; a run that saved days ends\n"
      "with one line on standard output:\n"
      "  tarnwick-update: saved 3 new days, 2026-12-14 to 2026-12-16, to DIR/tarnwick.dat\n"
      "The splits and consolidations of the new days, read from the web host's\n"
      "/Prices/splits.csv, are applied to the earlier prices of their shares and to the\n"
      "holdings of both portfolios (portfolio.dat, portfolio2.dat), each with its .bak;\n"
      "a line on standard error names each one.\n"
      "\n"
      "  --dir DIR          folder of the prices file [the current folder when it holds\n"
      "                     a prices file, else ~/.local/share/Orrinbury/Tarnwick]\n"
      "  --timeout SECONDS  give up on a server that makes no progress for this long,\n"
      "                     going on to the web host [the DownloadTimeout setting,\n"
      "                     else 60]\n"
      "  --server HOST:PORT the price server for this run [the settings' server]\n"
      "  --web HOST:PORT    the web host of the day files for this run [the settings'\n"
      "                     web host]; with either, the settings are left as they are\n"
      "  -h, --help         show this help\n"
      "  --version          print the version\n"
      "\n"
      "The folder is written by one program at a time: while a Tarnwick window or\n"
      "another tool has it open, the run fails, naming the holder.\n"
      "\n"
      "Exit status: 0 new days saved, 1 failure (nothing written, also when the folder\n"
      "is open elsewhere; or the prices saved but a portfolio could not be adjusted,\n"
      "as said), 2 usage error, 3 already up to date or today's prices not yet\n"
      "available.\n";
  return usage;
}

cli::ProgramUsage updateProgramUsage() { return {Program, updateUsage(), cli::UsageErrorForm::OneLine}; }

int runUpdate(const UpdateOptions& options, const UpdateContext& context) {
  const Lines line(context.err);
  const std::filesystem::path folder = options.dir ? *options.dir : context.defaultFolder();
  if (!holdsPricesFile(folder)) {
    line(noPricesFileReason(folder));
    return ExitFailed;
  }
  // The folder's one writer for the whole run, so that the prices it saves are the ones it
  // read, and no window's unsaved work is saved over.
  const FolderLock lock = FolderLock::take(folder, Program);
  if (!lock.held()) {
    line(lockRefusalText(lock));
    return ExitFailed;
  }
  auto loaded = loadCurrentPrices(folder);
  if (!loaded) {
    line(noPricesFileReason(folder));
    return ExitFailed;
  }
  PriceStore store = std::move(loaded->store);
  const CalendarDate today = context.today();
  if (pricesUpToDate(store.DayDates[DayCount - 1], today)) {
    line(UpToDateMessage);
    return ExitNothingNew;
  }

  const MarketDate latestBefore = store.DayDates[DayCount - 1];
  StoreUpdater updater(store);
  DownloadEndpoints endpoints = endpointsFromSettings(context.openSettings);
  if (options.timeoutSeconds) endpoints.noProgressSeconds = *options.timeoutSeconds;
  if (options.server) endpoints.exchange.server = {options.server->host, options.server->port};
  if (options.web) {
    endpoints.exchange.webHost = options.web->host;
    endpoints.exchange.webPort = options.web->port;
  }
  // Endpoints given for this run are not the settings': a server location learned through
  // them is used for this run only, never kept as the settings' "Key".
  if (options.server || options.web) endpoints.storeKey = nullptr;
  DownloadDriver driver(endpoints, updater, today);
  QEventLoop loop;
  int status = ExitFailed;

  // The exchange's first line is the dialog's caption; here it names the server instead.
  QObject::connect(&driver, &DownloadDriver::message, [&](const QString& text) {
    if (text != ContactingMessage) return line(text);
    const ServerLocation& contacted = endpoints.exchange.server;
    line("contacting the price server at " + cli::endpointText(contacted.address, contacted.port));
  });
  QObject::connect(&driver, &DownloadDriver::finished, [&](DownloadEnd end, const QString& message) {
    if (!message.isEmpty()) line(message);
    switch (end) {
      case DownloadEnd::Success: {
        // The web host may have had no file for any of the days asked for.
        const ArrivedDays days = arrivedDays(store, latestBefore);
        if (days.count == 0) {
          line(NoNewDayMessage);
          status = ExitNothingNew;
          break;
        }
        const SaveResult saved = savePricesFile(folder, store);
        if (!saved.ok) {
          line(saved.error);
          status = ExitFailed;
          break;
        }
        Lines(context.out)(savedDaysText(days, folder));
        status = splitHoldings(folder, store, updater.splits(), line) ? ExitSaved : ExitFailed;
        break;
      }
      case DownloadEnd::NotYetAvailable:
      case DownloadEnd::UpToDate:
        status = ExitNothingNew;
        break;
      case DownloadEnd::NoPrices:
        if (message.isEmpty()) line("The price server sent no prices; your prices have not been changed.");
        status = ExitFailed;
        break;
      default:
        line(driver.tried().text());
        status = ExitFailed;
    }
    loop.exit();
  });
  QTimer::singleShot(0, &driver, [&driver] { driver.start(); });
  loop.exec();
  return status;
}

}  // namespace tarnwick::update
