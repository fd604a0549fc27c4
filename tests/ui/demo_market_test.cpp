// The demo market made on the first start, in the window: Update fetches its days from
// the demo's own price service, which the window runs on this computer, whatever the
// user's price service settings name; and the window leaves those settings alone and goes
// back to them for a real market opened after it.
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "core/download/exchange.h"
#include "test_support.h"
#include "ui/first_run/first_run_dialog.h"

using namespace tarnwick;

namespace {

// A port of 127.0.0.1 on which nothing listens, for settings that name no server: one the
// system gave a socket that is closed again. No server is started on it; those the tests
// start bind a port of their own choosing.
quint16 closedPort() {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  return server.serverPort();
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

MarketDate latestDay(const MainWindow& form) { return storeOf(form).DayDates[DayCount - 1]; }

// Waits for the message that ends the Update clicked, and returns it.
QString updateByClick(MainWindow& form, ScriptedBoxes& boxes) {
  const qsizetype shown = boxes.informed.size() + boxes.errors.size();
  QTest::mouseClick(control<QPushButton>(form, "btnUpdate"), Qt::LeftButton);
  [&] { QTRY_VERIFY_WITH_TIMEOUT(boxes.informed.size() + boxes.errors.size() > shown, 60000); }();
  return (boxes.informed + boxes.errors).last();
}

}  // namespace

class DemoMarketTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void updateFetchesTheDemoDaysFromItsOwnService() {
    QTemporaryDir home;
    const QString settingsFile = home.filePath("settings.ini");
    const quint16 nobody = closedPort();
    {
      QSettings settings(settingsFile, QSettings::IniFormat);
      settings.setValue("PriceServerAddress", "127.0.0.1");
      settings.setValue("PriceServerPort", nobody);
      settings.setValue("WebHost", "127.0.0.1");
      settings.setValue("WebPort", nobody);
    }
    const QByteArray settingsBefore = fileBytes(settingsFile);

    // Made a fortnight back, so that its service has days to deliver and then none.
    FirstRunDialog dialog(home.filePath("data").toStdString(), settingsOpener(settingsFile),
                          QDate::currentDate().addDays(-14));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(control<QPushButton>(dialog, "btnDemo"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    ScriptedBoxes boxes;
    MainWindow form({dialog.folder(), settingsFile, &boxes});
    QVERIFY(form.startUp());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY2(form.windowTitle().endsWith("(demo market, served on this computer)"), qPrintable(form.windowTitle()));

    const MarketDate before = latestDay(form);
    const QString arrived = updateByClick(form, boxes);
    QVERIFY2(arrived.startsWith("3 market days arrived: "), qPrintable(arrived));
    QCOMPARE(storeOf(form).DayDates[DayCount - 4], before);
    QVERIFY(control<QPushButton>(form, "btnSave")->isEnabled());

    // The demo's service has no day after its last, and the window says so rather than
    // "not yet available", which would have the user wait for ever.
    const QString none = updateByClick(form, boxes);
    QVERIFY2(none.startsWith("The demo market has every market day its price service holds") &&
                 !none.contains(NotYetAvailableMessage),
             qPrintable(none));
    QCOMPARE(storeOf(form).DayDates[DayCount - 4], before);
    QVERIFY(boxes.errors.isEmpty());
    QCOMPARE(fileBytes(settingsFile), settingsBefore);

    // A real market opened after the demo is fetched from the service the settings name:
    // here nothing listens there, and the failure names it.
    WorkingFolder real;
    real.writePrices(sampleStore(3, 0));
    boxes.answers = {MessageBoxes::Answer::No};  // the demo's new days are not kept
    chooseFolderWhenAsked(form, QString::fromStdString(real.path().string()));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY2(!form.windowTitle().contains("(demo market"), qPrintable(form.windowTitle()));
    const QString failed = updateByClick(form, boxes);
    QVERIFY2(failed.contains(QString("127.0.0.1:%1").arg(nobody)), qPrintable(failed));
  }
};

QTEST_MAIN(DemoMarketTest)
#include "demo_market_test.moc"
