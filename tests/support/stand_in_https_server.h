// A stand-in HTTPS server on 127.0.0.1 for the tests of HTTP clients: a throwaway
// certificate authority and a certificate for 127.0.0.1 signed by it, both made with the
// openssl command, and a server that answers each request with the next of a scripted
// list of raw replies.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace tarnwick {

// An authority's certificate (caFile) and a server certificate for 127.0.0.1 signed by it,
// in a temporary folder removed with the object. `problem` says why when they could not
// be made.
class ThrowawayAuthority {
 public:
  ThrowawayAuthority() {
    const QString extensions = folder_.filePath("server.ext");
    QFile file(extensions);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n") < 0)
      problem = "cannot write " + extensions;
    file.close();
    const QStringList ecKey{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    run(QStringList{"req", "-x509"} + ecKey +
        QStringList{"-keyout", path("ca.key"), "-out", caFile(), "-days", "2", "-subj", "/CN=Stand-in authority"});
    run(QStringList{"req"} + ecKey +
        QStringList{"-keyout", keyFile(), "-out", path("server.csr"), "-subj", "/CN=127.0.0.1"});
    run({"x509", "-req", "-in", path("server.csr"), "-CA", caFile(), "-CAkey", path("ca.key"), "-CAcreateserial",
         "-out", certificateFile(), "-days", "2", "-extfile", extensions});
  }

  QString caFile() const { return path("ca.pem"); }
  QString certificateFile() const { return path("server.pem"); }
  QString keyFile() const { return path("server.key"); }
  QString problem;

 private:
  QString path(const QString& name) const { return folder_.filePath(name); }

  void run(const QStringList& arguments) {
    if (!problem.isEmpty()) return;
    QProcess openssl;
    openssl.start("openssl", arguments);
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
      problem = "openssl " + arguments.join(' ') + " failed: " + openssl.errorString() + " " +
                QString::fromLocal8Bit(openssl.readAllStandardError());
  }

  QTemporaryDir folder_;
};

// Answers the n-th request with the n-th reply, "{port}" in it replaced by the server's
// port, and closes the connection after it; an empty reply takes the request and never
// answers. Requests beyond the script get "418 Script ended". Runs on the event loop of
// the thread that made it, which a blocking client's local loop keeps turning.
class ScriptedHttpsServer {
 public:
  ScriptedHttpsServer(const ThrowawayAuthority& authority, QList<QByteArray> replies) : replies_(std::move(replies)) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate::fromPath(authority.certificateFile()).value(0));
    QFile key(authority.keyFile());
    if (key.open(QIODevice::ReadOnly)) tls.setPrivateKey(QSslKey(&key, QSsl::Ec));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(tls);
    QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
    });
    server_.listen(QHostAddress::LocalHost, 0);
  }

  quint16 port() const { return server_.serverPort(); }
  QUrl url(const QString& pathAndQuery) const {
    return QUrl(QString("https://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
  }
  // The request heads received, in order.
  const QList<QByteArray>& requests() const { return requests_; }

 private:
  void serve(QTcpSocket* socket) {
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto received = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
      *received += socket->readAll();
      const qsizetype end = received->indexOf("\r\n\r\n");
      if (end < 0) return;
      requests_ << received->left(end);
      received->remove(0, end + 4);
      QByteArray reply = requests_.size() <= replies_.size()
                             ? replies_[requests_.size() - 1]
                             : QByteArray("HTTP/1.1 418 Script ended\r\nContent-Length: 0\r\n\r\n");
      if (reply.isEmpty()) return;
      socket->write(reply.replace("{port}", QByteArray::number(port())));
      socket->disconnectFromHost();
    });
  }

  QSslServer server_;
  QList<QByteArray> replies_;
  QList<QByteArray> requests_;
};

}  // namespace tarnwick
