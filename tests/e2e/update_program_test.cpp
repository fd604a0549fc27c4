// tarnwick-update against a real tarnwick-priced on 127.0.0.1: every line it prints
// starts with its name, the first one naming the price server it contacts; what it says
// when it saved days, when the server never answers and without a prices file; --server
// and --web taking effect for one run without touching the settings; the new days'
// splits reaching the history and the holdings; a folder another tool has open left
// alone, and one the window has open left to the window; and the usage errors of their
// values.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "core/download/exchange.h"
#include "core/portfolio/portfolio_file.h"
#include "core/store/share_splits.h"
#include "core/store/price_text.h"
#include "core/store/prices_file.h"
#include "e2e_processes.h"
#include "places/folder_lock.h"

using namespace tarnwick;

namespace {

constexpr const char* Prefix = "tarnwick-update: ";

// The first line of standard output or standard error that does not start with the
// program's name; empty when every line does.
QString unnamedLine(const UpdateRun& run) {
  for (const QString& output : {run.out, run.err})
    for (const QString& line : output.split('\n', Qt::SkipEmptyParts))
      if (!line.startsWith(Prefix)) return line;
  return {};
}

QString firstLine(const QString& text) { return text.section('\n', 0, 0); }

QString localEndpoint(quint16 port) { return QString("127.0.0.1:%1").arg(port); }

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class UpdateProgramTest : public QObject {
  Q_OBJECT

  QTemporaryDir folder;
  PriceStore saved;

  QString serviceFolder() const { return folder.filePath("service"); }
  int serviceDays() const { return int(QDir(serviceFolder()).entryList({"*.dat"}).size()); }

  // The line a run that saved every day of the service ends with.
  QString savedLine() const {
    const PriceStore store = *loadPricesFile(folder.path().toStdString(), "dat");
    const int days = serviceDays();
    return QString("tarnwick-update: saved %1 new days, %2 to %3, to %4/tarnwick.dat\n")
        .arg(days)
        .arg(QString::fromStdString(isoDateText(store.DayDates[DayCount - days])))
        .arg(QString::fromStdString(isoDateText(store.DayDates[DayCount - 1])))
        .arg(folder.path());
  }

 private slots:
  void initTestCase() {
    QVERIFY(folder.isValid());
    QVERIFY(writeDemoMarket(folder.path()));
    saved = *loadPricesFile(folder.path().toStdString(), "dat");
    QVERIFY2(serviceDays() > 1, "the demo market has fewer than two new days");
  }

  void init() { QVERIFY(savePricesFile(folder.path().toStdString(), saved).ok); }

  // A run that saves says whom it contacts first and ends with one line on standard
  // output naming the days and the file.
  void namesTheServerItContactsAndTheDaysItSaved() {
    PriceService service(serviceFolder());
    QVERIFY(service.serverPort && service.webPort);
    QTemporaryDir home;
    writeUpdateSettings(home, service.serverPort, service.webPort, 10);
    const UpdateRun update = runUpdate(home, folder.path());
    QVERIFY2(update.exitCode == 0, qPrintable(update.err));

    QCOMPARE(firstLine(update.err), Prefix + ("contacting the price server at " + localEndpoint(service.serverPort)));
    QVERIFY2(!update.err.contains(ContactingMessage), qPrintable(update.err));
    QCOMPARE(unnamedLine(update), QString());
    const PriceStore store = *loadPricesFile(folder.path().toStdString(), "dat");
    QCOMPARE(store.DayDates[DayCount - 1 - serviceDays()], saved.DayDates[DayCount - 1]);
    QCOMPARE(update.out, savedLine());
  }

  // A consolidation the service recorded for one of the new days is applied once, to
  // every earlier price of the share and to a holding bought before it.
  void appliesTheNewDaysSplitsToTheHistoryAndTheHoldings() {
    const QStringList days = QDir(serviceFolder()).entryList({"*.dat"}, QDir::Files, QDir::Name);
    const MarketDate splitDay = makeMarketDate({2000 + days[1].left(2).toInt(), days[1].mid(2, 2).toInt(),
                                                days[1].mid(4, 2).toInt()});
    int slot = saved.DelistedCount;  // a share whose prices fit ten times over
    while (*std::max_element(saved.row(slot).begin(), saved.row(slot).end()) > 1600) ++slot;
    const std::string share = shareName(saved, slot);
    QFile record(QDir(serviceFolder()).filePath(SplitsFileName));
    QVERIFY(record.open(QIODevice::WriteOnly));
    record.write((SplitsHeader + splitRecordLine({splitDay, share, {1, 10}})).c_str());
    record.close();
    PortfolioRow holding;
    holding[NameColumn] = share;
    holding[PricePaidColumn] = "41";
    holding[PurchaseDateColumn] = "1/6/2025";
    holding[SharesColumn] = "1000";
    QVERIFY(savePortfolio(folder.path().toStdString(), "portfolio", {}, {holding}).ok);

    PriceService service(serviceFolder());
    QTemporaryDir home;
    writeUpdateSettings(home, service.serverPort, service.webPort, 10);
    const UpdateRun update = runUpdate(home, folder.path());
    record.remove();
    QVERIFY2(update.exitCode == 0, qPrintable(update.err));
    QVERIFY2(update.err.contains(QString::fromStdString(share).trimmed() + ": 1-for-10 consolidation from "),
             qPrintable(update.err));
    QVERIFY2(update.err.contains("Portfolio 1: 1000 shares at 41p became 100 shares at 410p"), qPrintable(update.err));

    const PriceStore store = *loadPricesFile(folder.path().toStdString(), "dat");
    const int newDays = serviceDays();
    for (int day = newDays; day < DayCount; ++day) {
      const SharePrice before = saved.row(slot)[std::size_t(day)];
      const SharePrice after = store.row(slot)[std::size_t(day - newDays)];
      QCOMPARE(after, before ? *priceAfterSplit(before, {1, 10}) : before);
    }
    const PortfolioLoad portfolio = loadPortfolio(folder.path().toStdString(), "portfolio", store);
    QCOMPARE(portfolio.portfolio.rows.at(0)[SharesColumn], std::string("100"));
    QCOMPARE(portfolio.portfolio.rows.at(0)[PricePaidColumn], std::string("410"));
    QFile::remove(folder.filePath("portfolio.dat"));
    QFile::remove(folder.filePath("portfolio.bak"));
  }

  // It waits as long as the DownloadTimeout setting says, then tries the web host, and
  // with none fails naming both, and writes nothing.
  void givesUpAfterTheSettingsTimeout() {
    SilentServer silent;
    QTemporaryDir home;
    const quint16 web = closedPort();
    writeUpdateSettings(home, silent.port(), web, 1);
    const QByteArray dat = fileBytes(folder.filePath("tarnwick.dat"));
    const UpdateRun update = runUpdate(home, folder.path());
    QCOMPARE(update.exitCode, 1);
    const QString server = localEndpoint(silent.port());
    QCOMPARE(update.err, QString(Prefix) + "contacting the price server at " + server + "\n" + Prefix +
                             "Talking with server\n" + Prefix + "No answer from " + server + " for 1 s\n" + Prefix +
                             ConnectionFailedMessage + "\n" + Prefix + "Tried the price server at " + server +
                             " and the web host at " + localEndpoint(web) + ".\n");
    QCOMPARE(update.out, QString());
    QCOMPARE(fileBytes(folder.filePath("tarnwick.dat")), dat);
  }

  // While another tool holds the folder's lock (here this test, as tarnwick-import would)
  // the run is refused naming the folder, the holder and what to do; while the window holds
  // it, the run downloads the days but leaves them to the window, saying so. Either way the
  // prices are as they were, and once the holder lets go the same run saves.
  void leavesAFolderOpenElsewhereAloneUntilItIsFree() {
    PriceService service(serviceFolder());
    QVERIFY(service.serverPort && service.webPort);
    QTemporaryDir home;
    writeUpdateSettings(home, service.serverPort, service.webPort, 10);
    const QByteArray dat = fileBytes(folder.filePath("tarnwick.dat")), bak = fileBytes(folder.filePath("tarnwick.bak"));
    const QString held =
        QString("%1 is open in %3 (pid %2)").arg(folder.path()).arg(QCoreApplication::applicationPid());
    {
      const FolderLock tool = FolderLock::take(folder.path().toStdString(), "tarnwick-import");
      QVERIFY(tool.held());
      const UpdateRun refused = runUpdate(home, folder.path());
      QCOMPARE(refused.exitCode, 1);
      QCOMPARE(refused.err, Prefix + held.arg("tarnwick-import") +
                                ": close the Tarnwick window on that folder, or run again later\n");
      QCOMPARE(refused.out, QString());
    }
    {
      const FolderLock window = FolderLock::take(folder.path().toStdString(), "tarnwick");
      QVERIFY(window.held());
      const UpdateRun left = runUpdate(home, folder.path());
      QCOMPARE(left.exitCode, 4);
      const QString lastLine = left.err.section('\n', -2, -2);
      QVERIFY2(lastLine.startsWith(Prefix + held.arg("tarnwick") +
                                   ": its prices are left as they were, and the window "
                                   "gets the " +
                                   QString::number(serviceDays()) + " new days, ") &&
                   lastLine.endsWith(", at its next Update"),
               qPrintable(left.err));
      QCOMPARE(unnamedLine(left), QString());
      QCOMPARE(left.out, QString());
    }
    QCOMPARE(fileBytes(folder.filePath("tarnwick.dat")), dat);
    QCOMPARE(fileBytes(folder.filePath("tarnwick.bak")), bak);
    const UpdateRun update = runUpdate(home, folder.path());
    QVERIFY2(update.exitCode == 0, qPrintable(update.err));
    QCOMPARE(update.out, savedLine());
  }

  // Without a prices file it says where it looked, and not the window's advice.
  void namesTheFolderWithoutAPricesFile() {
    QTemporaryDir home, empty;
    const UpdateRun update = runUpdate(home, empty.path());
    QCOMPARE(update.exitCode, 1);
    QCOMPARE(update.err, Prefix + ("no tarnwick.dat or tarnwick.bak in " + empty.path()) + "\n");
    QCOMPARE(update.out, QString());
  }

  // --server and --web win over the settings, a stored server location included, for
  // this run only: the settings file is the same afterwards, even when the web host
  // named a server that a run without them would have kept as "Key".
  void serverAndWebOptionsHoldForOneRun_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("storedKey");
    QTest::addColumn<bool>("viaWebHost");
    QTest::newRow("--server") << "--server" << false << false;
    QTest::newRow("--server= over a stored Key") << "--server=" << true << false;
    QTest::newRow("--web, which names the server") << "--web" << false << true;
  }
  void serverAndWebOptionsHoldForOneRun() {
    QFETCH(QString, option);
    QFETCH(bool, storedKey);
    QFETCH(bool, viaWebHost);
    PriceService service(serviceFolder());
    QVERIFY(service.serverPort && service.webPort);
    QTemporaryDir home;
    const quint16 deadServer = closedPort(), deadWeb = closedPort();
    writeUpdateSettings(home, deadServer, deadWeb, 10);
    if (storedKey) {
      const auto key = encodeServerLocation({"127.0.0.1", closedPort()});
      QSettings(home.filePath("Orrinbury/Tarnwick.conf"), QSettings::IniFormat)
          .setValue("Key", QByteArray(reinterpret_cast<const char*>(key.data()), int(key.size())));
    }
    const QString settingsFile = home.filePath("Orrinbury/Tarnwick.conf");
    const QByteArray settings = fileBytes(settingsFile);

    const QString endpoint = localEndpoint(viaWebHost ? service.webPort : service.serverPort);
    const QStringList options = option.endsWith('=') ? QStringList{option + endpoint} : QStringList{option, endpoint};
    const UpdateRun update = runUpdate(home, folder.path(), options);
    QVERIFY2(update.exitCode == 0, qPrintable(update.err));
    const quint16 contacted = viaWebHost ? deadServer : service.serverPort;
    QCOMPARE(firstLine(update.err), Prefix + ("contacting the price server at " + localEndpoint(contacted)));
    QCOMPARE(update.err.contains("Seeking alternative server"), viaWebHost);
    QCOMPARE(unnamedLine(update), QString());
    QCOMPARE(update.out, savedLine());
    QCOMPARE(fileBytes(settingsFile), settings);
  }

  // A value that is not HOST:PORT is a usage error, one line saying why, before anything
  // is read or fetched.
  void badEndpointsAreUsageErrors_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no colon") << QStringList{"--server", "127.0.0.1"}
                              << "--server wants HOST:PORT, not \"127.0.0.1\": there is no \":PORT\"";
    QTest::newRow("no host") << QStringList{"--web", ":7070"}
                             << "--web wants HOST:PORT, not \":7070\": there is no host before the colon";
    QTest::newRow("no port")
        << QStringList{"--server=localhost:"}
        << "--server wants HOST:PORT, not \"localhost:\": the port must be a number from 1 to 65535";
    QTest::newRow("port 0") << QStringList{"--web", "localhost:0"}
                            << "--web wants HOST:PORT, not \"localhost:0\": the port must be a number from 1 to 65535";
    QTest::newRow("port 65536") << QStringList{"--server", "127.0.0.1:65536"}
                                << "--server wants HOST:PORT, not \"127.0.0.1:65536\": the port must be a number from "
                                   "1 to 65535";
    QTest::newRow("port by name") << QStringList{"--web=localhost:http"}
                                  << "--web wants HOST:PORT, not \"localhost:http\": the port must be a number from 1 "
                                     "to 65535";
    QTest::newRow("blank in the host") << QStringList{"--web", "price server:80"}
                                       << "--web wants HOST:PORT, not \"price server:80\": \"price server\" is not a "
                                          "host name or an IP address";
    QTest::newRow("IPv6 without brackets") << QStringList{"--server", "::1:7070"}
                                           << "--server wants HOST:PORT, not \"::1:7070\": an IPv6 address goes in "
                                              "brackets, as in [::1]:7070";
    QTest::newRow("good server, bad web") << QStringList{"--server", "127.0.0.1:7070", "--web", "localhost"}
                                          << "--web wants HOST:PORT, not \"localhost\": there is no \":PORT\"";
    QTest::newRow("no value") << QStringList{"--server"} << "--server needs a value";
  }
  void badEndpointsAreUsageErrors() {
    QFETCH(QStringList, options);
    QFETCH(QString, reason);
    QTemporaryDir home;
    const UpdateRun update = runUpdate(home, folder.path(), options);
    QCOMPARE(update.exitCode, 2);
    QCOMPARE(update.err, Prefix + reason + " (see tarnwick-update --help)\n");
    QCOMPARE(update.out, QString());
  }
};

QTEST_GUILESS_MAIN(UpdateProgramTest)
#include "update_program_test.moc"
