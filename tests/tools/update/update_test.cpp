// tarnwick-update's run without a process, on the clock it is given: whether the prices
// are up to date is the given day's question, never the machine's.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTcpServer>
#include <sstream>
#include <string>

#include "core/store/prices_file.h"
#include "support/store_fixture.h"
#include "support/temp_folder.h"
#include "tools/update/update_command.h"

namespace tarnwick::update {
namespace {

// The run waits for its download on a Qt event loop.
QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "update_tool_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// A port of 127.0.0.1 on which nothing listens, for settings that name no service: one the
// system gave a socket that is closed again. No server is started on it.
quint16 closedPort() {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  return server.serverPort();
}

TEST(UpdateRun, AsksTheGivenClockWhetherThePricesAreUpToDate) {
  application();
  // The store's latest day is Friday 11 December 2026.
  struct Case {
    CalendarDate today;
    int status;
    std::string firstLine;  // of the error stream
  };
  const quint16 nobody = closedPort();
  const std::string contacting = "tarnwick-update: contacting the price server at 127.0.0.1:" + std::to_string(nobody);
  const Case cases[] = {
      {{2026, 12, 11}, ExitNothingNew, "tarnwick-update: Your prices are already up-to-date."},
      {{2026, 12, 10}, ExitNothingNew, "tarnwick-update: Your prices are already up-to-date."},
      {{2026, 12, 12}, ExitFailed, contacting},  // asks, and finds no service
      {{2026, 12, 14}, ExitFailed, contacting},
  };
  for (const Case& given : cases) {
    SCOPED_TRACE(std::to_string(given.today.day));
    TempFolder folder;
    ASSERT_TRUE(savePricesFile(folder.path(), shortHistory()).ok);
    const std::string settingsFile = (folder.path() / "settings.ini").string();
    {
      QSettings settings(QString::fromStdString(settingsFile), QSettings::IniFormat);
      for (const char* key : {"PriceServerAddress", "WebHost"}) settings.setValue(key, "127.0.0.1");
      for (const char* key : {"PriceServerPort", "WebPort"}) settings.setValue(key, nobody);
      settings.setValue("DownloadTimeout", 1);
    }
    std::ostringstream out, err;
    const UpdateContext context{[today = given.today] { return today; }, [&folder] { return folder.path(); },
                                [&settingsFile] {
                                  return std::make_unique<QSettings>(QString::fromStdString(settingsFile),
                                                                     QSettings::IniFormat);
                                },
                                out, err};
    EXPECT_EQ(runUpdate({}, context), given.status);
    EXPECT_EQ(err.str().substr(0, err.str().find('\n')), given.firstLine) << err.str();
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
}  // namespace tarnwick::update
