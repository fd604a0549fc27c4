// A price server that takes every connection and never says a word, however many
// downloads come to it; a connection goes when its client hangs up. (A server that never
// takes its connections stops accepting new ones after a few dozen.)
#pragma once

#include <QTcpServer>
#include <QTcpSocket>

namespace tarnwick::walk {

class QuietServer {
 public:
  QuietServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* client = server_.nextPendingConnection())
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    });
  }
  quint16 port() const { return server_.serverPort(); }

 private:
  QTcpServer server_;
};

}  // namespace tarnwick::walk
