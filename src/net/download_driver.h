// Runs the exchange with the price service over a TCP socket on the user-interface
// thread: the socket's events go into the exchange, and its actions come out as socket
// calls, merges into the store, messages and the end of the download. A download that
// makes no progress for the set time ends as a failed connection does. Once days have
// been merged, the web host's record of splits is read and the merged days' splits are
// applied; a record that cannot be read leaves the days as they are and says so.
#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

#include "core/download/exchange.h"
#include "core/download/store_updater.h"
#include "net/tried_servers.h"

namespace tarnwick {

// Where the price service is, as the program's settings hold it, and how long to wait
// for it.
struct DownloadEndpoints {
  ExchangeSettings exchange;
  // Called with the 6 bytes of a newly learned server location, to keep them as "Key".
  std::function<void(const std::array<std::uint8_t, 6>&)> storeKey;
  // The download gives up when no connection is made and no byte arrives for this long.
  int noProgressSeconds = 60;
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
  int noProgressSeconds() const { return endpoints_.noProgressSeconds; }
  // Every server this download has tried to reach, the web host's reachability test included.
  const TriedServers& tried() const { return tried_; }

 signals:
  void message(const QString& text);
  // Whom the download is talking to ("host:port") and for how many whole seconds it has
  // heard nothing: sent when a connection starts, on every answer and once a second.
  void waiting(const QString& endpoint, int seconds);
  void finished(DownloadEnd end, const QString& message);

 private:
  void apply(const Actions& actions);
  bool webHostReachable();
  void socketError(QAbstractSocket::SocketError error);
  // A connection started or the service answered: the wait starts again from 0.
  void progressed();
  void secondWithoutProgress();
  // Stops the socket and the timers; the download is over.
  void stop();
  // Asks the web host for its record of splits; the download ends when it answers.
  void fetchSplits(const action::Finish& finish);
  void splitsArrived();

  DownloadEndpoints endpoints_;
  StoreUpdater& updater_;
  Exchange exchange_;
  QTcpSocket socket_;
  QTimer timer_;
  QTimer waitClock_;  // ticks once a second while the download runs
  QString endpoint_;  // "host:port" of the connection being made or used
  TriedServers tried_;
  QNetworkAccessManager network_;
  QPointer<QNetworkReply> splitsReply_;
  action::Finish heldFinish_;  // the exchange's end, told once the splits are in
  int secondsWaited_ = 0;
  bool running_ = false;
};

}  // namespace tarnwick
