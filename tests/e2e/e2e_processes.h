// Fixtures for the end-to-end tests: a demo market, a free loopback port nobody listens
// on, a price server that never answers, a running tarnwick-priced, and tarnwick-update
// run with settings of its own. The programs' paths come from the compile definitions
// TARNWICK_DEMO, TARNWICK_PRICED and TARNWICK_UPDATE.
#pragma once

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace tarnwick {

// A demo market of 300 shares in `folder` that ends a few market days before `today`
// (the date where the test runs unless given), with the day files after it in
// folder/service; true when tarnwick-demo wrote it. The tests serve it as a real market
// is served, by a service the settings name, so the folder loses the mark that has the
// window serve a demo market itself.
inline bool writeDemoMarket(const QString& folder, const QDate& today = {}) {
  QStringList arguments{"--shares", "300", folder};
  if (today.isValid()) arguments << "--today" << today.toString(Qt::ISODate);
  QProcess demo;
  demo.start(TARNWICK_DEMO, arguments);
  return demo.waitForFinished(30000) && demo.exitStatus() == QProcess::NormalExit && demo.exitCode() == 0 &&
         QFile::remove(folder + "/demo-market.txt");
}

// A port on which nothing listens, for a server that is not there: one the system gave a
// socket that is closed again. Nothing is meant to listen on it, and every server the
// tests start binds a port of its own choosing (port 0), so none can take it; a server
// is never started on a port found this way.
inline quint16 closedPort() {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  const quint16 port = server.serverPort();
  server.close();
  return port;
}

// A price server that takes every connection and never says a word, however many
// downloads come to it; a connection goes when its client hangs up. (A server that never
// takes its connections stops accepting new ones after a few dozen.)
class SilentServer {
 public:
  SilentServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* client = server_.nextPendingConnection())
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    });
  }
  quint16 port() const { return server_.serverPort(); }

 private:
  QTcpServer server_;  // the parent of the connections it took, until the test ends
};

// A running tarnwick-priced on free loopback ports, stopped with the test.
class PriceService {
 public:
  explicit PriceService(const QString& days, const QStringList& extra = {}) {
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
  PriceService(const PriceService&) = delete;
  PriceService& operator=(const PriceService&) = delete;
  quint16 serverPort = 0;
  quint16 webPort = 0;

 private:
  QProcess process_;
};

// Settings for tarnwick-update in the configuration folder `home`.
inline void writeUpdateSettings(const QTemporaryDir& home, quint16 serverPort, quint16 webPort, int timeout) {
  QSettings settings(home.filePath("Orrinbury/Tarnwick.conf"), QSettings::IniFormat);
  settings.setValue("PriceServerAddress", "127.0.0.1");
  settings.setValue("PriceServerPort", serverPort);
  settings.setValue("WebHost", "127.0.0.1");
  settings.setValue("WebPort", webPort);
  settings.setValue("DownloadTimeout", timeout);
}

struct UpdateRun {
  int exitCode = -1;
  QString out, err;
};
// Runs tarnwick-update on the folder `dir`, with `options` and its settings from `home`.
inline UpdateRun runUpdate(const QTemporaryDir& home, const QString& dir, const QStringList& options = {}) {
  QProcess update;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_CONFIG_HOME", home.path());
  update.setProcessEnvironment(environment);
  update.start(TARNWICK_UPDATE, QStringList{"--dir", dir} + options);
  if (!update.waitForFinished(20000)) {
    update.kill();
    update.waitForFinished();
    return {-1, {}, "still waiting after 20 s"};
  }
  return {update.exitCode(), QString::fromLocal8Bit(update.readAllStandardOutput()),
          QString::fromLocal8Bit(update.readAllStandardError())};
}

}  // namespace tarnwick
