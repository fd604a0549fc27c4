// The web host's tree that "tarnwick-priced export-web" writes, served by a real nginx on
// 127.0.0.1: with no price server running, tarnwick-update learns from blank.htm where
// the price server should be, fails to reach it, and fetches the day files from nginx one
// weekday at a time, skipping the days nginx answers with its own 404 page. The prices it
// saves are those the same update saves from "tarnwick-priced serve".
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "core/store/prices_file.h"
#include "e2e_processes.h"
#include "nginx_server.h"

using namespace tarnwick;

namespace {

// "/Prices/yymmdd.dat" of a date.
QString dayFilePath(const QDate& date) { return "/Prices/" + date.toString("yyMMdd") + ".dat"; }

// The whole reply of a web server to one HTTP/1.0 GET, as the program sends it.
QByteArray httpGet(quint16 port, const QString& path) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  if (!socket.waitForConnected(5000)) return {};
  socket.write(QString("GET %1 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n").arg(path).toLatin1());
  while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000)) {
  }
  return socket.readAll();
}

}  // namespace

class WebExportTest : public QObject {
  Q_OBJECT

  QTemporaryDir work;
  QDate demoToday;  // the demo market's last day, a week before today
  quint16 deadServer = 0, deadLocation = 0;

  QString path(const QString& name) const { return work.filePath(name); }

  // A folder holding a copy of the demo's prices file.
  QString freshCopy(const QString& name) const {
    QDir(work.path()).mkpath(name);
    QFile::copy(path("demo/tarnwick.dat"), path(name + "/tarnwick.dat"));
    return path(name);
  }

 private slots:
  void initTestCase() {
    if (NginxServer::program().isEmpty()) QSKIP("nginx is not installed (Debian package nginx-light)");
    // The weekdays from the demo's last day to today have no day files: nginx answers 404.
    demoToday = QDate::currentDate().addDays(-7);
    QProcess demo;
    demo.start(TARNWICK_DEMO, {"--shares", "300", "--today", demoToday.toString(Qt::ISODate), path("demo")});
    QVERIFY(demo.waitForFinished(30000));
    QCOMPARE(demo.exitCode(), 0);

    deadServer = closedPort();
    do deadLocation = closedPort();
    while (deadLocation == deadServer);
    QProcess exporter;
    exporter.start(TARNWICK_PRICED, {"export-web", "--days", path("demo/service"), "--to", path("web"), "--location",
                                     QString("127.0.0.1:%1").arg(deadLocation)});
    QVERIFY(exporter.waitForFinished(10000));
    QVERIFY2(exporter.exitCode() == 0, exporter.readAllStandardError().constData());
    const int days = int(QDir(path("demo/service")).entryList({"*.dat"}).size());
    QVERIFY(days > 1);
    QCOMPARE(QString::fromUtf8(exporter.readAllStandardOutput()),
             QString("exported %1 new day files, 0 unchanged, to %2\n").arg(days).arg(path("web")));
  }

  void updateFromNginxSavesWhatThePriceServiceGives() {
    NginxServer nginx(path("web"));
    QVERIFY2(nginx.port, qPrintable("nginx did not start: " + nginx.whyNot()));

    QTemporaryDir viaNginx;
    writeUpdateSettings(viaNginx, deadServer, nginx.port, 10);
    const UpdateRun fromWeb = runUpdate(viaNginx, freshCopy("nginx"));
    QVERIFY2(fromWeb.exitCode == 0, qPrintable(fromWeb.err));
    // The location in blank.htm differs from the settings' server, so the program tries
    // it before it turns to the day files.
    QVERIFY2(fromWeb.err.contains("Seeking alternative server"), qPrintable(fromWeb.err));
    QVERIFY2(fromWeb.err.contains("Downloading prices for"), qPrintable(fromWeb.err));

    PriceService service(path("demo/service"));
    QVERIFY(service.serverPort && service.webPort);
    QTemporaryDir viaServer;
    writeUpdateSettings(viaServer, service.serverPort, service.webPort, 10);
    const UpdateRun fromServer = runUpdate(viaServer, freshCopy("server"));
    QVERIFY2(fromServer.exitCode == 0, qPrintable(fromServer.err));

    const auto webStore = loadPricesFile(path("nginx").toStdString(), "dat");
    const auto serverStore = loadPricesFile(path("server").toStdString(), "dat");
    QVERIFY(webStore && serverStore);
    QVERIFY(*webStore == *serverStore);
    QCOMPARE(fromWeb.out, QString(fromServer.out).replace(path("server"), path("nginx")));

    // Every weekday after the demo's last day was asked for and met nginx's 404 page.
    const QString log = nginx.accessLog();
    QVERIFY2(log.contains("\"GET /blank.htm HTTP/1.0\" 200 6 "), qPrintable(log));
    int skipped = 0;
    for (QDate day = demoToday.addDays(1); day <= QDate::currentDate(); day = day.addDays(1)) {
      if (day.dayOfWeek() > 5) continue;
      const QString request = "\"GET " + dayFilePath(day) + " HTTP/1.0\" 404 ";
      QVERIFY2(log.contains(request), qPrintable(request + "\n" + log));
      ++skipped;
    }
    QVERIFY(skipped >= 4);
  }

  // nginx answers the program's HTTP/1.0 request in HTTP/1.1, with a Content-Length and
  // without chunks, and closes: what the program reads.
  void nginxRepliesAsTheProgramReadsThem() {
    NginxServer nginx(path("web"));
    QVERIFY2(nginx.port, qPrintable("nginx did not start: " + nginx.whyNot()));
    QFile blank(path("web/blank.htm"));
    QVERIFY(blank.open(QIODevice::ReadOnly));
    const QByteArray reply = httpGet(nginx.port, "/blank.htm");
    const qsizetype headEnd = reply.indexOf("\r\n\r\n");
    QVERIFY2(headEnd > 0, reply.constData());
    const QByteArray head = reply.left(headEnd);
    QVERIFY2(head.startsWith("HTTP/1.1 200 OK\r\n"), head.constData());
    QVERIFY2(head.contains("\r\nContent-Length: 6\r\n"), head.constData());
    QVERIFY2(head.contains("\r\nConnection: close\r\n"), head.constData());
    QVERIFY2(!head.toLower().contains("transfer-encoding"), head.constData());
    QCOMPARE(reply.mid(headEnd + 4), blank.readAll());

    const QByteArray missing = httpGet(nginx.port, dayFilePath(QDate::currentDate().addDays(1)));
    QVERIFY2(missing.startsWith("HTTP/1.1 404 Not Found\r\n"), missing.constData());
  }
};

QTEST_GUILESS_MAIN(WebExportTest)
#include "web_export_test.moc"
