#include "tools/update/update_command.h"

#include <QEventLoop>
#include <QTimer>
#include <array>
#include <ostream>

#include "cli/command_line.h"
#include "cli/option_values.h"
#include "core/download/arrived_days.h"
#include "core/download/up_to_date.h"
#include "core/portfolio/holding_split.h"
#include "core/store/prices_file.h"
#include "net/download_settings.h"
#include "notify/mail_address.h"
#include "places/environment_folder.h"
#include "places/folder_lock.h"
#include "places/saved_settings.h"
#include "tools/update/after_days.h"
#include "tools/update/evening_delivery.h"

namespace tarnwick::update {
namespace {

using cli::UsageError;

UpdateOptions readOptions(const std::vector<std::string>& args) {
  CLI::App app;
  // As a nightly job's command line is often added to, the last of an option given twice wins.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  std::string dir, timeout, server, web, report, mail;
  app.add_option("--dir", dir);
  app.add_option("--timeout", timeout);
  app.add_option("--server", server);
  app.add_option("--web", web);
  app.add_option("--report", report);
  app.add_flag("--notify");
  app.add_option("--mail", mail);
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
  if (app.count("--report")) options.report = cli::fileValue("--report", report);
  options.notify = app.count("--notify") > 0;
  if (app.count("--mail")) {
    // The address goes onto sendmail's command line and into the message's header.
    if (const auto problem = notify::mailAddressProblem(QString::fromStdString(mail)))
      throw UsageError{"--mail " + cli::quoted(mail) + ": " + problem->toStdString()};
    if (!options.report) throw UsageError{"--mail mails the evening report, so it needs --report FILE.html"};
    options.mailTo = mail;
  }
  return options;
}

// "3 new days, 2026-12-14 to 2026-12-16", "1 new day, 2026-12-17".
std::string newDaysText(const ArrivedDays& days) {
  const std::string last = isoDateText(days.last);
  return days.count == 1 ? "1 new day, " + last
                         : std::to_string(days.count) + " new days, " + isoDateText(days.first) + " to " + last;
}

// The days a run saved, and the file they went to:
// "saved 3 new days, 2026-12-14 to 2026-12-16, to /home/ann/market/tarnwick.dat".
std::string savedDaysText(const ArrivedDays& days, const std::filesystem::path& folder) {
  const std::filesystem::path file = std::filesystem::absolute(pricesFilePath(folder, "dat")).lexically_normal();
  return "saved " + newDaysText(days) + ", to " + file.string();
}

// Both portfolios as their files hold them with the new days' splits carried in, the
// portfolios the splits changed, and their lines.
struct SplitHoldings {
  std::array<std::vector<PortfolioRow>, 2> rows;
  std::array<std::optional<LoadedPortfolio>, 2> changed;
  std::array<std::vector<std::string>, 2> changes;
};
SplitHoldings holdingsAfterSplits(const std::filesystem::path& folder, const PriceStore& store,
                                  const DownloadSplits& splits) {
  SplitHoldings holdings;
  for (const std::size_t p : {0u, 1u}) {
    const int portfolio = int(p) + 1;
    holdings.changed[p] = portfolioFileAfterSplits(folder, portfolio, store, splits.applied, 0, &holdings.changes[p]);
    holdings.rows[p] = holdings.changed[p] ? holdings.changed[p]->rows
                                           : loadPortfolio(folder, portfolioBaseName(portfolio), store).portfolio.rows;
  }
  return holdings;
}

// Says what the download's splits did, and saves the portfolio files they changed. False
// when a portfolio file could not be written.
bool saveSplitHoldings(const std::filesystem::path& folder, const DownloadSplits& splits, const SplitHoldings& holdings,
                       const Lines& line) {
  for (const std::string& text : downloadSplitsLines(splits)) line.store(text);
  bool written = true;
  for (const std::size_t p : {0u, 1u}) {
    const auto& adjusted = holdings.changed[p];
    if (!adjusted) continue;
    const SaveResult saved = savePortfolio(folder, portfolioBaseName(int(p) + 1), adjusted->columns, adjusted->rows);
    if (!saved.ok) {
      line(saved.error);
      written = false;
      continue;
    }
    for (const std::string& text : holdings.changes[p]) line.store(text);
  }
  return written;
}

// Where the run stands in its folder: its one writer, or beside the window that holds it.
struct RunFolder {
  std::filesystem::path folder;
  FolderLock lock;
  bool besideWindow() const { return !lock.held(); }
};

// The run's end once the download brought days: saved, with the splits carried into the
// portfolio files, or, beside the window, left in the folder as they were; then the
// alerts and the report.
int endWithNewDays(const RunFolder& run, const PriceStore& store, MarketDate latestBefore, const DownloadSplits& splits,
                   const UpdateOptions& options, const UpdateContext& context) {
  const Lines line(context.err);
  const ArrivedDays days = arrivedDays(store, latestBefore);
  const SplitHoldings holdings = holdingsAfterSplits(run.folder, store, splits);
  bool written = true;
  if (!run.besideWindow()) {
    const SaveResult saved = savePricesFile(run.folder, store);
    if (!saved.ok) {
      line(saved.error);
      return ExitFailed;
    }
    Lines(context.out)(savedDaysText(days, run.folder));
    written = saveSplitHoldings(run.folder, splits, holdings, line);
  }
  const NewDays newDays{run.folder, &store, latestBefore, holdings.rows,
                        readSavedSettings(*context.openSettings()).value_or(SavedSettings{}).settings};
  const EveningDone done = finishEvening(newDays, options.report, line);
  const Delivery delivery{options.notify, options.mailTo, context.openSettings()->value(SendmailSetting).toString()};
  written = deliverEvening(done, days.last, delivery, line) && done.ok && written;
  if (!run.besideWindow()) return written ? ExitSaved : ExitFailed;
  line(run.lock.refusal() + ": its prices are left as they were, and the window gets the " + newDaysText(days) +
       ", at its next Update");
  return written ? ExitLeftToWindow : ExitFailed;
}

}  // namespace

UpdateArguments readUpdateArguments(const std::vector<std::string>& args) {
  return cli::readArguments<UpdateOptions>(args, readOptions);
}

const std::string& updateUsage() {
  static const std::string usage =
      "usage: tarnwick-update [--dir DIR] [--timeout SECONDS] [--server HOST:PORT]\n"
      "                       [--web HOST:PORT] [--report FILE.html] [--notify]\n"
      "                       [--mail ADDRESS]\n"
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
      "a line on standard error names each one. Then the alert rules of DIR/alerts.txt\n"
      "are judged on the new days, as the window's Update judges them: the alerts not\n"
      "yet in DIR/alerts.log are added to it and named on standard error.\n"
      "\n"
      "  --dir DIR          folder of the prices file [the current folder when it holds\n"
      "                     a prices file, else ~/.local/share/Orrinbury/Tarnwick]\n"
      "  --timeout SECONDS  give up on a server that makes no progress for this long,\n"
      "                     going on to the web host [the DownloadTimeout setting,\n"
      "                     else 60]\n"
      "  --server HOST:PORT the price server for this run [the settings' server]\n"
      "  --web HOST:PORT    the web host of the day files for this run [the settings'\n"
      "                     web host]; with either, the settings are left as they are\n"
      "  --report FILE.html once new days arrived, write the evening report to\n"
      "                     FILE.html (whole, or not at all): the day, the market,\n"
      "                     both portfolios, the alerts and the day's lists, in one\n"
      "                     page; a run with no new day writes none\n"
      "  --notify           show the alerts new to the log as one desktop notification\n"
      "                     (nothing is shown, and nothing fails, without a session bus)\n"
      "  --mail ADDRESS     mail the report to ADDRESS (a plain name@domain) through\n"
      "                     sendmail [the Sendmail setting, else /usr/sbin/sendmail];\n"
      "                     needs --report\n"
      "  -h, --help         show this help\n"
      "  --version          print the version\n"
      "\n"
      "The folder is written by one program at a time. While a Tarnwick window has it\n"
      "open, the run saves nothing there but the alerts log: it downloads the new days\n"
      "for the alerts and the report, leaves the prices and portfolios to the window,\n"
      "which gets the days at its next Update, and says so. While another tool has it\n"
      "open, the run fails, naming the holder.\n"
      "\n"
      "Exit status: 0 new days saved, 1 failure (nothing written, also when the folder\n"
      "is open in another tool; or the prices saved but a portfolio, the alerts log or\n"
      "the report could not be written or mailed, as said), 2 usage error, 3 already up to date\n"
      "or today's prices not yet available (no report), 4 the new days judged and\n"
      "reported but left to the window that has the folder open.\n";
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
  // read, and no window's unsaved work is saved over. Beside the window that holds it, the
  // run reads the saved prices and writes nothing but the alerts log, which has a lock
  // of its own; a tool's hold is short, and is waited out by running again.
  RunFolder run{folder, FolderLock::take(folder, Program)};
  const bool windowHolds =
      run.lock.status() == FolderLock::Status::LockedElsewhere && run.lock.holderProgram() == WindowProgramName;
  if (!run.lock.held() && !windowHolds) {
    line(lockRefusalText(run.lock));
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
      case DownloadEnd::Success:
        // The web host may have had no file for any of the days asked for.
        if (arrivedDays(store, latestBefore).count == 0) {
          line(NoNewDayMessage);
          status = ExitNothingNew;
          break;
        }
        status = endWithNewDays(run, store, latestBefore, updater.splits(), options, context);
        break;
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
