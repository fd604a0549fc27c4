// tarnwick-update: brings the prices file up to date from the price service without a
// window, for a nightly job. It runs the same exchange as the Update button, prints each
// progress line on standard error, saves the new days with the usual backup rotation, and
// names the days it saved in one line on standard output.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <string>

#include "places/data_folder.h"
#include "version/version.h"
#include "net/download_settings.h"
#include "core/download/up_to_date.h"
#include "core/store/prices_file.h"

namespace {

using namespace tarnwick;

constexpr int ExitSaved = 0, ExitFailed = 1, ExitUsage = 2, ExitNothingNew = 3;

const char* const Usage =
    "usage: tarnwick-update [--dir DIR] [--timeout SECONDS]\n"
    "\n"
    "Fetches the market days after the latest one in DIR/tarnwick.dat (or tarnwick.bak)\n"
    "from the price service named in Tarnwick's settings, and saves them as the new\n"
    "tarnwick.dat, keeping the previous file as tarnwick.bak. Progress goes to\n"
    "standard error; a run that saved days ends with one line on standard output:\n"
    "  tarnwick-update: saved 3 new days, 2026-12-14 to 2026-12-16, to DIR/tarnwick.dat\n"
    "\n"
    "  --dir DIR          folder of the prices file [the current folder when it holds\n"
    "                     a prices file, else ~/.local/share/Orrinbury/Tarnwick]\n"
    "  --timeout SECONDS  give up when the service makes no progress for this long\n"
    "                     [the DownloadTimeout setting, else 60]\n"
    "  -h, --help         show this help\n"
    "  --version          print the version\n"
    "\n"
    "Exit status: 0 new days saved, 1 failure (nothing written), 2 usage error,\n"
    "3 already up to date or today's prices not yet available.\n";

void line(const QString& text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }

int usageError(const std::string& reason) {
  std::fprintf(stderr, "tarnwick-update: %s\n\n%s", reason.c_str(), Usage);
  return ExitUsage;
}

// The days of the store after `latestBefore`, and the file they went to:
// "saved 3 new days, 2026-12-14 to 2026-12-16, to /home/ann/market/tarnwick.dat".
std::string savedDaysText(const PriceStore& store, MarketDate latestBefore, const std::filesystem::path& folder) {
  int newDays = 0;
  while (newDays < DayCount && store.DayDates[DayCount - 1 - newDays] > latestBefore) ++newDays;
  const std::string last = isoDateText(store.DayDates[DayCount - 1]);
  const std::string days = newDays == 1 ? "1 new day, " + last
                                        : std::to_string(newDays) + " new days, " +
                                              isoDateText(store.DayDates[DayCount - newDays]) + " to " + last;
  const std::filesystem::path file = std::filesystem::absolute(pricesFilePath(folder, "dat")).lexically_normal();
  return "saved " + days + ", to " + file.string();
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
      timeoutOption("timeout", {}, "SECONDS");
  parser.addOptions({help, dirOption, timeoutOption});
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

  const std::filesystem::path folder = dir ? *dir : defaultDataFolder();
  auto loaded = loadCurrentPrices(folder);
  if (!loaded) {
    std::fprintf(stderr, "tarnwick-update: %s\n", noPricesFileReason(folder).c_str());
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
  DownloadDriver driver(endpoints, updater, today);
  int status = ExitFailed;

  QObject::connect(&driver, &DownloadDriver::message, line);
  QObject::connect(&driver, &DownloadDriver::finished, [&](DownloadEnd end, const QString& message) {
    if (!message.isEmpty()) line(message);
    switch (end) {
      case DownloadEnd::Success: {
        // The web host may have had no file for any of the days asked for.
        if (store.DayDates[DayCount - 1] == latestBefore) {
          line("No new market day was available; your prices have not been changed.");
          status = ExitNothingNew;
          break;
        }
        const SaveResult saved = savePricesFile(folder, store);
        if (saved.ok)
          std::printf("tarnwick-update: %s\n", savedDaysText(store, latestBefore, folder).c_str());
        else
          line(QString::fromStdString(saved.error));
        status = saved.ok ? ExitSaved : ExitFailed;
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
        status = ExitFailed;
    }
    app.exit(status);
  });
  QTimer::singleShot(0, [&] { driver.start(); });
  return app.exec();
}
