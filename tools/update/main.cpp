// tarnwick-update: brings the prices file up to date from the price service without a
// window, for a nightly job. It runs the same exchange as the Update button, prints each
// progress line on standard error, saves the new days with the usual backup rotation, and
// names the days it saved in one line on standard output. Every line it prints starts
// with its name, so that a nightly job's log tells whose line it is.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <string>

#include "core/download/arrived_days.h"
#include "core/download/up_to_date.h"
#include "core/portfolio/holding_split.h"
#include "core/store/prices_file.h"
#include "core/text/windows1252.h"
#include "net/download_settings.h"
#include "net/host_and_port.h"
#include "places/data_folder.h"
#include "places/folder_lock.h"
#include "version/version.h"

namespace {

using namespace tarnwick;

constexpr int ExitSaved = 0, ExitFailed = 1, ExitUsage = 2, ExitNothingNew = 3;

const char* const Usage =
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

void line(const QString& text) { std::fprintf(stderr, "tarnwick-update: %s\n", text.toLocal8Bit().constData()); }

int usageError(const std::string& reason) {
  std::fprintf(stderr, "tarnwick-update: %s (see tarnwick-update --help)\n", reason.c_str());
  return ExitUsage;
}

// The endpoint an option names for this run; nullopt with the reason in `mistake` when
// its value is not HOST:PORT.
std::optional<HostAndPort> endpointOption(const QCommandLineParser& parser, const QCommandLineOption& option,
                                          std::string& mistake) {
  if (!parser.isSet(option)) return std::nullopt;
  const QString value = parser.value(option);
  QString problem;
  const auto endpoint = readHostAndPort(value, problem);
  if (!endpoint)
    mistake = ("--" + option.names().front() + " wants HOST:PORT, not \"" + value + "\": " + problem).toStdString();
  return endpoint;
}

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
bool splitHoldings(const std::filesystem::path& folder, const PriceStore& store, const DownloadSplits& splits) {
  for (const std::string& text : downloadSplitsLines(splits)) line(QString::fromStdString(windows1252ToUtf8(text)));
  bool written = true;
  for (const int portfolio : {1, 2}) {
    std::vector<std::string> changes;
    const auto adjusted = portfolioFileAfterSplits(folder, portfolio, store, splits.applied, 0, &changes);
    if (!adjusted) continue;
    const SaveResult saved = savePortfolio(folder, portfolioBaseName(portfolio), adjusted->columns, adjusted->rows);
    if (!saved.ok) {
      line(QString::fromStdString(saved.error));
      written = false;
      continue;
    }
    for (const std::string& text : changes) line(QString::fromStdString(windows1252ToUtf8(text)));
  }
  return written;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (tarnwick::answerVersion(argc, argv, "tarnwick-update")) return 0;
  QCoreApplication app(argc, argv);
  QCoreApplication::setOrganizationName("Orrinbury");
  QCoreApplication::setApplicationName("Tarnwick");

  QCommandLineParser parser;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help(QStringList{"h", "help"}), dirOption("dir", {}, "DIR"),
      timeoutOption("timeout", {}, "SECONDS"), serverOption("server", {}, "HOST:PORT"),
      webOption("web", {}, "HOST:PORT");
  parser.addOptions({help, dirOption, timeoutOption, serverOption, webOption});
  const bool parsed = parser.parse(QCoreApplication::arguments());
  if (parser.isSet(help)) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (!parsed) return usageError(parser.errorText().toStdString());
  if (!parser.positionalArguments().isEmpty())
    return usageError("unknown argument \"" + parser.positionalArguments().front().toStdString() + "\"");

  std::optional<std::filesystem::path> dir;
  if (parser.isSet(dirOption)) {
    if (parser.value(dirOption).isEmpty()) return usageError("--dir wants a folder");
    dir = parser.value(dirOption).toStdString();
  }
  std::optional<int> timeoutSeconds;
  if (parser.isSet(timeoutOption)) {
    const std::string value = parser.value(timeoutOption).toStdString();
    const auto seconds = parseWholeNumber(value);
    if (!seconds || *seconds < 1 || *seconds > LongestDownloadTimeout ||
        value.find_first_not_of("0123456789") != std::string::npos)
      return usageError("--timeout wants a whole number of seconds from 1 to " +
                        std::to_string(LongestDownloadTimeout) + ", not \"" + value + "\"");
    timeoutSeconds = *seconds;
  }
  std::string mistake;
  const auto server = endpointOption(parser, serverOption, mistake);
  if (!mistake.empty()) return usageError(mistake);
  const auto web = endpointOption(parser, webOption, mistake);
  if (!mistake.empty()) return usageError(mistake);

  const std::filesystem::path folder = dir ? *dir : defaultDataFolder();
  if (!holdsPricesFile(folder)) {
    line(QString::fromStdString(noPricesFileReason(folder)));
    return ExitFailed;
  }
  // The folder's one writer for the whole run, so that the prices it saves are the ones it
  // read, and no window's unsaved work is saved over.
  const FolderLock lock = FolderLock::take(folder, "tarnwick-update");
  if (!lock.held()) {
    line(QString::fromStdString(lockRefusalText(lock)));
    return ExitFailed;
  }
  auto loaded = loadCurrentPrices(folder);
  if (!loaded) {
    line(QString::fromStdString(noPricesFileReason(folder)));
    return ExitFailed;
  }
  PriceStore store = std::move(loaded->store);
  const CalendarDate today = localToday();
  if (pricesUpToDate(store.DayDates[DayCount - 1], today)) {
    line(UpToDateMessage);
    return ExitNothingNew;
  }

  const MarketDate latestBefore = store.DayDates[DayCount - 1];
  StoreUpdater updater(store);
  DownloadEndpoints endpoints = endpointsFromSettings([] { return std::make_unique<QSettings>(); });
  if (timeoutSeconds) endpoints.noProgressSeconds = *timeoutSeconds;
  if (server) endpoints.exchange.server = {server->host.toStdString(), server->port};
  if (web) {
    endpoints.exchange.webHost = web->host.toStdString();
    endpoints.exchange.webPort = web->port;
  }
  // Endpoints given for this run are not the settings': a server location learned through
  // them is used for this run only, never kept as the settings' "Key".
  if (server || web) endpoints.storeKey = nullptr;
  DownloadDriver driver(endpoints, updater, today);
  int status = ExitFailed;

  // The exchange's first line is the dialog's caption; here it names the server instead.
  QObject::connect(&driver, &DownloadDriver::message, [&](const QString& text) {
    if (text != ContactingMessage) return line(text);
    const ServerLocation& contacted = endpoints.exchange.server;
    line("contacting the price server at " + endpointText(QString::fromStdString(contacted.address), contacted.port));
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
          line(QString::fromStdString(saved.error));
          status = ExitFailed;
          break;
        }
        std::printf("tarnwick-update: %s\n", savedDaysText(days, folder).c_str());
        status = splitHoldings(folder, store, updater.splits()) ? ExitSaved : ExitFailed;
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
    app.exit(status);
  });
  QTimer::singleShot(0, [&] { driver.start(); });
  return app.exec();
}
