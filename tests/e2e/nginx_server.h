// A real nginx serving a folder on a free loopback port, for as long as the object lives.
// Its configuration, pid file, logs and temporary folders all go to a folder of its own,
// so it needs nothing of the system's nginx set-up and runs as any user.
#pragma once

#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include "e2e_processes.h"

namespace tarnwick {

class NginxServer {
 public:
  // The nginx program, or an empty string when it is not installed.
  static QString program() {
    return QStandardPaths::findExecutable("nginx", {"/usr/sbin", "/usr/local/sbin", "/usr/bin"});
  }

  explicit NginxServer(const QString& root) {
    // The free port may be taken between the choice and nginx's bind; a second try takes another.
    for (int attempt = 0; attempt < 3 && !port; ++attempt) start(root, closedPort());
  }
  ~NginxServer() {
    process_.terminate();  // SIGTERM: nginx's fast shutdown, workers included
    if (!process_.waitForFinished(5000)) process_.kill();
  }
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  quint16 port = 0;  // 0 when it did not start; whyNot() then says why
  QString whyNot() const { return readText("error.log"); }
  // One line per request, in nginx's "combined" format.
  QString accessLog() const { return readText("access.log"); }

 private:
  QString readText(const char* name) const {
    QFile file(dir_.filePath(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  void start(const QString& root, quint16 candidate) {
    const QString d = dir_.path();
    QFile conf(dir_.filePath("nginx.conf"));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    // As root nginx would run its workers as "nobody", who cannot enter the private
    // temporary folders; as any other user the directive would only draw a warning.
    const QString user = ::geteuid() == 0 ? "user root;\n" : "";
    conf.write(QString(user + "worker_processes 1;\n"
                              "pid %1/nginx.pid;\n"
                              "error_log %1/error.log;\n"
                              "events { worker_connections 1024; }\n"
                              "http {\n"
                              "  access_log %1/access.log;\n"
                              "  client_body_temp_path %1/body;\n"
                              "  proxy_temp_path %1/proxy;\n"
                              "  fastcgi_temp_path %1/fastcgi;\n"
                              "  uwsgi_temp_path %1/uwsgi;\n"
                              "  scgi_temp_path %1/scgi;\n"
                              "  default_type application/octet-stream;\n"
                              "  server {\n"
                              "    listen 127.0.0.1:%2;\n"
                              "    root %3;\n"
                              "    location /Prices/ { }\n"
                              "  }\n"
                              "}\n")
                   .arg(d)
                   .arg(candidate)
                   .arg(root)
                   .toUtf8());
    conf.close();
    process_.start(program(), {"-p", d, "-c", conf.fileName(), "-e", d + "/error.log", "-g", "daemon off;"});
    if (!process_.waitForStarted(5000)) return;
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
      QTcpSocket probe;
      probe.connectToHost(QHostAddress::LocalHost, candidate);
      if (probe.waitForConnected(200)) {
        port = candidate;
        return;
      }
      QThread::msleep(50);
    }
    process_.kill();
    process_.waitForFinished();
  }

  QTemporaryDir dir_;
  QProcess process_;
};

}  // namespace tarnwick
