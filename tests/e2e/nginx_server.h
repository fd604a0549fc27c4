// A real nginx serving a folder on a free loopback port, for as long as the object lives.
// Its configuration, pid file, logs and temporary folders all go to a folder of its own,
// so it needs nothing of the system's nginx set-up and runs as any user.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "e2e_processes.h"

namespace tarnwick {

// A socket listening on a port of 127.0.0.1 that the system chose (nginx takes no port
// 0), closed with the object; -1 when none could be made.
class LoopbackListener {
 public:
  LoopbackListener() {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 511) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      if (fd >= 0) ::close(fd);
      fd = -1;
      return;
    }
    port = ntohs(address.sin_port);
  }
  ~LoopbackListener() {
    if (fd >= 0) ::close(fd);
  }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  // Whether the next program started keeps the socket.
  void inherited(bool keep) const { ::fcntl(fd, F_SETFD, keep ? 0 : FD_CLOEXEC); }

  int fd = -1;
  quint16 port = 0;
};

class NginxServer {
 public:
  // The nginx program, or an empty string when it is not installed.
  static QString program() {
    return QStandardPaths::findExecutable("nginx", {"/usr/sbin", "/usr/local/sbin", "/usr/bin"});
  }

  explicit NginxServer(const QString& root) { start(root); }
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

  // nginx is handed a socket already listening on a port the system chose, as it hands
  // its sockets to a new nginx of its own (the environment variable NGINX names them), so
  // that no other program can take the port between its choice and nginx's start.
  void start(const QString& root) {
    const LoopbackListener listener;
    if (listener.fd < 0) return;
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
                   .arg(listener.port)
                   .arg(root)
                   .toUtf8());
    conf.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("NGINX", QString::number(listener.fd) + ";");
    process_.setProcessEnvironment(environment);
    listener.inherited(true);
    process_.start(program(), {"-p", d, "-c", conf.fileName(), "-e", d + "/error.log", "-g", "daemon off;"});
    listener.inherited(false);
    if (!process_.waitForStarted(5000)) return;
    // Connections wait on the socket until nginx takes them: it runs once it answers one.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, listener.port);
    if (probe.waitForConnected(5000) && probe.write("HEAD / HTTP/1.0\r\n\r\n") > 0 && probe.waitForReadyRead(5000)) {
      port = listener.port;
      return;
    }
    process_.kill();
    process_.waitForFinished();
  }

  QTemporaryDir dir_;
  QProcess process_;
};

}  // namespace tarnwick
