// Runs the exchange with the price service over a TCP socket on the user-interface
// thread: the socket's events go into the exchange, and its actions come out as socket
// calls, merges into the store, messages and the end of the download.
#pragma once

#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

#include "core/download/exchange.h"
#include "core/download/store_updater.h"

namespace tarnwick {

// Where the price service is, as the program's settings hold it.
struct DownloadEndpoints {
  ExchangeSettings exchange;
  // Called with the 6 bytes of a newly learned server location, to keep them as "Key".
  std::function<void(const std::array<std::uint8_t, 6>&)> storeKey;
};

class DownloadDriver : public QObject {
  Q_OBJECT

 public:
  DownloadDriver(const DownloadEndpoints& endpoints, StoreUpdater& updater, const CalendarDate& today,
                 QObject* parent = nullptr);
  ~DownloadDriver() override;

  void start();
  // Ends the download where it stands: the store goes back to how it was at the start.
  void cancel();
  bool running() const { return running_; }

 signals:
  void message(const QString& text);
  // The service answered: a connection was made or bytes arrived.
  void activity();
  void finished(DownloadEnd end, const QString& message);

 private:
  void apply(const Actions& actions);
  bool webHostReachable();
  void socketError(QAbstractSocket::SocketError error);

  DownloadEndpoints endpoints_;
  StoreUpdater& updater_;
  Exchange exchange_;
  QTcpSocket socket_;
  QTimer timer_;
  bool running_ = false;
};

}  // namespace tarnwick
