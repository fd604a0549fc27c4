// The Update button against a real tarnwick-priced on 127.0.0.1: the price server, the
// fallbacks through the web host, Cancel, and the failure messages.
#include <QDate>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTest>

#include "ui/download/download_form.h"
#include "core/download/exchange.h"
#include "core/store/prices_file.h"
#include "test_support.h"

using namespace tarnwick;

namespace {

// A port on which nothing listens.
quint16 closedPort() {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  const quint16 port = server.serverPort();
  server.close();
  return port;
}

// A running tarnwick-priced on free loopback ports, stopped with the test.
class PriceService {
 public:
  PriceService(const QString& days, const QStringList& extra = {}) {
    process_.start(
        TARNWICK_PRICED,
        QStringList{"serve", "--days", days, "--bind", "127.0.0.1", "--port", "0", "--http-port", "0"} + extra);
    process_.setReadChannel(QProcess::StandardOutput);
    if (!process_.waitForReadyRead(10000)) return;
    // "listening price-server 127.0.0.1:PORT web 127.0.0.1:PORT"
    const QStringList words = QString::fromUtf8(process_.readLine()).simplified().split(' ');
    if (words.size() == 5) {
      serverPort = quint16(words[2].section(':', -1).toUInt());
      webPort = quint16(words[4].section(':', -1).toUInt());
    }
  }
  ~PriceService() {
    process_.terminate();
    if (!process_.waitForFinished(3000)) process_.kill();
  }
  quint16 serverPort = 0;
  quint16 webPort = 0;

 private:
  QProcess process_;
};

}  // namespace

class DownloadTest : public QObject {
  Q_OBJECT

  WorkingFolder folder;
  PriceStore saved;
  MarketDate lastServed = 0;

  void pointAt(quint16 serverPort, quint16 webPort) {
    QSettings settings(folder.settingsFile(), QSettings::IniFormat);
    settings.clear();
    settings.setValue("PriceServerAddress", "127.0.0.1");
    settings.setValue("PriceServerPort", serverPort);
    settings.setValue("WebHost", "127.0.0.1");
    settings.setValue("WebPort", webPort);
  }

  QString serviceFolder() const { return QString::fromStdString((folder.path() / "service").string()); }

  // Presses Update and waits for the download to end.
  void update(TForm1& form) {
    auto* button = control<QPushButton>(form, "btnUpdate");
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 30000);
    QTRY_VERIFY(!form.findChild<TfrmDownload*>());
  }

 private slots:
  void initTestCase() {
    // A demo market that ends a few market days before today, with the day files after it.
    QProcess demo;
    demo.start(TARNWICK_DEMO, {"--shares", "300", QString::fromStdString(folder.path().string())});
    QVERIFY(demo.waitForFinished(30000));
    QCOMPARE(demo.exitCode(), 0);
    saved = *loadPricesFile(folder.path(), "dat");
    QVERIFY(QDir(serviceFolder()).entryList({"*.dat"}).size() >= 1);
  }

  void init() { savePricesFile(folder.path(), saved); }

  void downloadsEveryMissingDayFromThePriceServer() {
    PriceService service(serviceFolder());
    QVERIFY(service.serverPort && service.webPort);
    pointAt(service.serverPort, service.webPort);
    ScriptedBoxes boxes;
    auto form = folder.started(boxes);
    update(*form);
    QVERIFY2(boxes.errors.isEmpty(), qPrintable(boxes.errors.join('\n')));
    const int days = QDir(serviceFolder()).entryList({"*.dat"}).size();
    QCOMPARE(storeOf(*form).DayDates[DayCount - 1 - days], saved.DayDates[DayCount - 1]);
    QVERIFY(storeOf(*form).DayDates[DayCount - 1] > saved.DayDates[DayCount - 1]);
    QVERIFY(control<QPushButton>(*form, "btnSave")->isEnabled());
    QCOMPARE(*loadPricesFile(folder.path(), "dat"), saved);  // nothing written until Save
    QTest::mouseClick(control<QPushButton>(*form, "btnSave"), Qt::LeftButton);
    QVERIFY(!control<QPushButton>(*form, "btnSave")->isEnabled());
    QCOMPARE(*loadPricesFile(folder.path(), "dat"), storeOf(*form));
  }

  void refusedServerFallsBackToTheServerTheWebHostNames() {
    PriceService service(serviceFolder());
    pointAt(closedPort(), service.webPort);
    ScriptedBoxes boxes;
    auto form = folder.started(boxes);
    update(*form);
    QVERIFY2(boxes.errors.isEmpty(), qPrintable(boxes.errors.join('\n')));
    QVERIFY(storeOf(*form).DayDates[DayCount - 1] > saved.DayDates[DayCount - 1]);
    const QByteArray key = QSettings(folder.settingsFile(), QSettings::IniFormat).value("Key").toByteArray();
    QCOMPARE(key.size(), 6);
    const auto location =
        decodeServerLocation(std::span<const std::uint8_t, 6>(reinterpret_cast<const std::uint8_t*>(key.data()), 6));
    QVERIFY(location);
    QCOMPARE(location->port, service.serverPort);
  }

  void webHostNamingTheSameServerServesTheDayFiles() {
    const quint16 dead = closedPort();
    PriceService service(serviceFolder(), {"--location", QString("127.0.0.1:%1").arg(dead)});
    pointAt(dead, service.webPort);
    ScriptedBoxes boxes;
    auto form = folder.started(boxes);
    update(*form);
    QVERIFY2(boxes.errors.isEmpty(), qPrintable(boxes.errors.join('\n')));
    QVERIFY(storeOf(*form).DayDates[DayCount - 1] > saved.DayDates[DayCount - 1]);
    QVERIFY(control<QPushButton>(*form, "btnSave")->isEnabled());
  }

  void nothingReachableShowsTheConnectionMessage() {
    pointAt(closedPort(), closedPort());
    ScriptedBoxes boxes;
    auto form = folder.started(boxes);
    update(*form);
    QCOMPARE(boxes.errors, QStringList{ConnectionFailedMessage});
    QCOMPARE(storeOf(*form), saved);
    QVERIFY(!control<QPushButton>(*form, "btnSave")->isEnabled());
  }

  void noNewDayYetSaysSo() {
    QTemporaryDir empty;
    PriceService service(empty.path());
    pointAt(service.serverPort, service.webPort);
    ScriptedBoxes boxes;
    auto form = folder.started(boxes);
    update(*form);
    QCOMPARE(boxes.errors, QStringList{NotYetAvailableMessage});
    QCOMPARE(storeOf(*form), saved);
  }

  void cancelPutsTheStoreBack() {
    PriceService service(serviceFolder());
    pointAt(service.serverPort, service.webPort);
    ScriptedBoxes boxes;
    auto form = folder.started(boxes);
    auto* button = control<QPushButton>(*form, "btnUpdate");
    QTest::mouseClick(button, Qt::LeftButton);
    auto* dialog = form->findChild<TfrmDownload*>();
    QVERIFY(dialog);
    QVERIFY(!button->isEnabled());
    control<QPushButton>(*dialog, "btnCancel")->click();
    QTRY_VERIFY(button->isEnabled());
    QCOMPARE(storeOf(*form), saved);
    QVERIFY(boxes.errors.isEmpty());
  }
};

QTEST_MAIN(DownloadTest)
#include "download_test.moc"
