// tarnwick-update's evening against a real price service on 127.0.0.1 serving a small demo
// market's next days: the alerts judged and logged, the report written whole, and how the
// run ends with the folder its own, held by the window (the days judged and reported, only
// alerts.log written, and the window's next Update firing nothing twice), held by another
// tool, with a report that cannot be written, and with nothing new.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "core/document/market_document.h"
#include "core/download/arrived_days.h"
#include "core/portfolio/portfolio_file.h"
#include "core/store/generation_file.h"
#include "feed/demo/demo_folder.h"
#include "places/folder_lock.h"
#include "support/loopback_service.h"
#include "support/temp_folder.h"
#include "tools/update/update_command.h"

namespace tarnwick::update {
namespace {

namespace fs = std::filesystem;

// The fixed clock each run is given unless a case passes another date; the demo market is also
// generated as of this day.
constexpr CalendarDate Today{2026, 6, 10};
// Passed to the generator as missingDays, and the tests expect exactly this many days to arrive,
// which matches the literal 3 in the expected "saved 3 new days" and "3 new market days arrived"
// texts.
constexpr int NewDays = 3;

// Builds the one QCoreApplication on the first call and returns it afterwards; argc and argv are
// static because the application keeps referring to them for its whole life.
QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "update_tool_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// Generated once with a fixed seed and shared by every test, so each Evening writes the same
// folder and the expected day texts do not change between runs.
const demo::DemoMarket& market() {
  static const demo::DemoMarket model =
      demo::generateMarket({.seed = 5, .today = Today, .shareCount = 150, .missingDays = NewDays});
  return model;
}

// An unreadable or never-written file reads as "(none)", so it fails starts_with and equality
// checks instead of throwing.
std::string fileText(const fs::path& file) {
  std::string text;
  return readWholeFileInto(file, text) ? text : std::string("(none)");
}

// A demo market's folder with alert rules and a holding, its next days served on loopback,
// and the settings that name the service; and the run's streams.
struct Evening {
  // home holds the market folder and settings; elsewhere keeps the report and sendmail files out
  // of the market folder, so the folder listing checked beside the window gains only alerts.log.
  TempFolder home, elsewhere;
  fs::path folder = home.path() / "market";
  // Members are initialised in declaration order, and this order is needed: folder needs home, the
  // demo folder is written before the service reads demo.service, and the ports in the settings
  // come from the running service.
  demo::DemoFolder demo = demo::writeDemoFolder(folder, market());
  priced::RunningService service{priced::loopbackOptions(demo.service)};
  fs::path settingsFile = home.path() / "settings.ini";
  std::ostringstream out, err;

  Evening() {
    // Called first, so the application exists before QSettings is used and before the run waits on
    // its event loop.
    application();
    std::ofstream(folder / "alerts.txt") << "market day-move 2%\nholdings new-low 1\n";
    PortfolioRow holding{};
    holding[NameColumn] = shareName(demo.store, demo.store.DelistedCount);
    holding[PricePaidColumn] = "100";
    holding[PurchaseDateColumn] = "-";
    holding[SharesColumn] = "1000";
    // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a constructor.
    EXPECT_TRUE(savePortfolio(folder, "portfolio", {}, {holding}).ok);
    QSettings settings(QString::fromStdString(settingsFile.string()), QSettings::IniFormat);
    // Both hosts are loopback and both ports come from the running service, so the run can reach
    // nothing but this service.
    for (const char* key : {"PriceServerAddress", "WebHost"}) settings.setValue(key, "127.0.0.1");
    settings.setValue("PriceServerPort", service.service().pricePort());
    settings.setValue("WebPort", service.service().webPort());
    settings.setValue("DownloadTimeout", 10);
  }

  // Changes only the report path and keeps every other option at its default.
  int run(std::optional<fs::path> report, CalendarDate today = Today) {
    UpdateOptions options;
    options.report = std::move(report);
    return run(options, today);
  }
  // options.dir is always replaced by this evening's folder, and each call builds a new QSettings
  // on the same file, so settings written by a test before the run are picked up.
  int run(UpdateOptions options, CalendarDate today = Today) {
    options.dir = folder;
    const UpdateContext context{[today] { return today; }, [this] { return folder; },
                                [this] {
                                  return std::make_unique<QSettings>(QString::fromStdString(settingsFile.string()),
                                                                     QSettings::IniFormat);
                                },
                                out, err};
    return runUpdate(options, context);
  }
};

// A stand-in sendmail that keeps its arguments and the message it is given.
fs::path standInSendmail(const fs::path& folder) {
  // The script appends each argument on its own line to sendmail.args and appends its standard
  // input to sendmail.mail; because both files grow on every call, a second mailing would make
  // them differ.
  const fs::path script = folder / "sendmail";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (folder / "sendmail.args").string()
                        << "'\ncat >> '" << (folder / "sendmail.mail").string() << "'\n";
  // owner_all includes the execute bit, which the run needs so it can start the script named in
  // the Sendmail setting.
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

TEST(EveningRun, NotifiesAndMailsTheEveningOnceAndASecondRunFiresNothing) {
  Evening evening;
  ASSERT_TRUE(evening.demo.ok) << evening.demo.error;
  const fs::path sendmail = standInSendmail(evening.elsewhere.path());
  // The temporary QSettings is destroyed at the end of the statement, and that writes the Sendmail
  // key to the file before the run reads it.
  QSettings(QString::fromStdString(evening.settingsFile.string()), QSettings::IniFormat)
      .setValue("Sendmail", QString::fromStdString(sendmail.string()));
  // No session bus: the notification is skipped with a line, and the run goes on.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QByteArray::fromStdString((evening.home.path() / "no-bus").string()));
  UpdateOptions options;
  options.report = evening.elsewhere.path() / "evening.html";
  options.notify = true;
  options.mailTo = "ann@example.org";

  EXPECT_EQ(evening.run(options), ExitSaved) << evening.err.str();
  const std::string err = evening.err.str();
  EXPECT_NE(err.find("tarnwick-update: no desktop notification: "), std::string::npos) << err;
  EXPECT_NE(err.find("tarnwick-update: the evening report was handed to sendmail for ann@example.org\n"),
            std::string::npos)
      << err;
  // Exactly three arguments are passed: "-i", "--" and the recipient.
  EXPECT_EQ(fileText(evening.elsewhere.path() / "sendmail.args"), "-i\n--\nann@example.org\n");
  const std::string mail = fileText(evening.elsewhere.path() / "sendmail.mail");
  EXPECT_NE(mail.find("To: ann@example.org\n"), std::string::npos) << mail.substr(0, 400);
  EXPECT_NE(mail.find("Content-Type: text/html; charset=utf-8"), std::string::npos) << mail.substr(0, 800);
  // The log from the first run, kept so the second run can be shown to leave it unchanged.
  const std::string log = fileText(evening.folder / "alerts.log");

  // The same evening again: nothing new arrives, so nothing is logged, shown or mailed.
  evening.err.str("");
  // Same options and same date, but the store now holds the served days, so the run ends as
  // nothing new.
  EXPECT_EQ(evening.run(options), ExitNothingNew) << evening.err.str();
  EXPECT_EQ(fileText(evening.folder / "alerts.log"), log);
  EXPECT_EQ(fileText(evening.elsewhere.path() / "sendmail.mail"), mail);
  EXPECT_EQ(evening.err.str().find("notification"), std::string::npos) << evening.err.str();
  // Restored so that later tests see the default bus address.
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST(EveningRun, EachEndJudgesReportsAndWritesOnlyWhatItMay) {
  enum class Holder { None, Window, Tool };
  struct Case {
    const char* what;
    Holder holder;
    bool reportWritable;
    bool upToDate;
    int status;
    bool pricesSaved, alertsLogged, reportWritten;
  };
  // Each row is read across, for example "the window holds the folder": the run ends with
  // ExitLeftToWindow, the prices are unchanged, and both alerts.log and the report are written.
  const Case cases[] = {
      {"the folder its own", Holder::None, true, false, ExitSaved, true, true, true},
      {"the window holds the folder", Holder::Window, true, false, ExitLeftToWindow, false, true, true},
      {"another tool holds the folder", Holder::Tool, true, false, ExitFailed, false, false, false},
      {"the report cannot be written", Holder::None, false, false, ExitFailed, true, true, false},
      {"the report cannot be written beside the window", Holder::Window, false, false, ExitFailed, false, true, false},
      {"nothing new", Holder::None, true, true, ExitNothingNew, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Evening evening;
    ASSERT_TRUE(evening.demo.ok) << evening.demo.error;
    const std::string prices = fileText(evening.folder / "tarnwick.dat");
    const std::string portfolio = fileText(evening.folder / "portfolio.dat");
    const fs::path report = c.reportWritable ? evening.elsewhere.path() / "evening.html"
                                             : evening.elsewhere.path() / "missing" / "evening.html";
    // A default FolderLock holds nothing, while take() holds the folder under a tool's name until
    // the end of this iteration.
    const FolderLock holder =
        c.holder == Holder::None
            ? FolderLock()
            : FolderLock::take(evening.folder, c.holder == Holder::Window ? "tarnwick" : "tarnwick-import");
    // Listed after the lock is taken, so whatever the lock leaves in the folder is already in the
    // expected set.
    const std::set<std::string> entries = folderEntries(evening.folder);
    const MarketDate latest = evening.demo.store.DayDates[DayCount - 1];
    // For the up-to-date case, today is the store's latest date, so no newer day can be asked for.
    const int status = evening.run(report, c.upToDate ? marketDateParts(latest) : Today);
    const std::string err = evening.err.str();
    EXPECT_EQ(status, c.status) << err;

    // Whether prices were saved is judged by the prices file's contents changing.
    EXPECT_EQ(fileText(evening.folder / "tarnwick.dat") != prices, c.pricesSaved);
    EXPECT_EQ(evening.out.str().starts_with("tarnwick-update: saved 3 new days, "), c.pricesSaved) << evening.out.str();
    const std::string log = fileText(evening.folder / "alerts.log");
    EXPECT_EQ(log.starts_with("date,share,rule,close,detail\n"), c.alertsLogged) << log;
    EXPECT_EQ(err.find("tarnwick-update: Alerts:\n") != std::string::npos, c.alertsLogged) << err;
    const std::string html = fileText(report);
    EXPECT_EQ(html.starts_with("<!DOCTYPE html>"), c.reportWritten);
    EXPECT_EQ(err.find("tarnwick-update: the evening report is in " + report.string() + "\n") != std::string::npos,
              c.reportWritten)
        << err;
    if (c.reportWritten) {
      EXPECT_NE(html.find("3 new market days arrived"), std::string::npos);
      // The last generated day must appear in a table cell, which means at least one alert from
      // that day is reported.
      EXPECT_NE(html.find("<td>" + isoDateText(market().days.back())), std::string::npos) << "an alert of the last day";
    }
    if (!c.reportWritable) {
      EXPECT_NE(err.find("could not write the evening report " + report.string() + ": No such file or directory"),
                std::string::npos)
          << err;
    }

    if (c.holder == Holder::Window) {
      // Beside the window nothing but the log is written, and the run says why.
      std::set<std::string> expected = entries;
      expected.insert("alerts.log");
      EXPECT_EQ(folderEntries(evening.folder), expected);
      EXPECT_EQ(fileText(evening.folder / "portfolio.dat"), portfolio);
      // The pid is this test's own, because the test took the window's lock itself.
      const std::string told = evening.folder.string() + " is open in tarnwick (pid " +
                               std::to_string(QCoreApplication::applicationPid()) +
                               "): its prices are left as they were, and the window gets the 3 new days, ";
      EXPECT_NE(err.find(told), std::string::npos) << err;
    }
    if (c.holder == Holder::Tool) {
      EXPECT_NE(err.find("is open in tarnwick-import (pid "), std::string::npos) << err;
    }
  }
}

// The window's next Update takes the same days over and judges them again: every alert
// is one the run beside it logged, so none fires twice and the log stays as it was.
TEST(EveningRun, TheWindowsNextUpdateFiresNothingTheRunBesideItLogged) {
  Evening evening;
  ASSERT_TRUE(evening.demo.ok) << evening.demo.error;
  {
    // The lock is scoped so that it is released before the document below opens the folder.
    const FolderLock window = FolderLock::take(evening.folder, "tarnwick");
    ASSERT_EQ(evening.run(std::nullopt), ExitLeftToWindow) << evening.err.str();
  }
  const std::string log = fileText(evening.folder / "alerts.log");

  MarketDocument window(evening.folder);
  ASSERT_TRUE(window.loadPrices());
  const MarketDate latestBefore = window.store().DayDates[DayCount - 1];
  // Commits the market's days up to the last index, as the window's own Update would, taking over
  // the same days that the run beside it judged.
  window.commitDownload(demo::storeUpTo(market(), int(market().days.size()) - 1), {}, {});
  ASSERT_EQ(arrivedDays(window.store(), latestBefore).count, NewDays);
  const alerts::EveningAlerts again = window.fireAlerts(latestBefore);
  // A non-empty judged list together with an empty fired list shows that the rules ran and that
  // every hit was one already logged.
  EXPECT_FALSE(again.judged.empty());
  EXPECT_TRUE(again.fired.empty());
  EXPECT_EQ(fileText(evening.folder / "alerts.log"), log);
}

}  // namespace
}  // namespace tarnwick::update
