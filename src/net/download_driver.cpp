/*
 * Qt events from the socket and the two timers go into `exchange_`, and `apply` carries out the
 * actions the exchange returns, in order. It stops as soon as `running_` turns false. `progressed`
 * and `secondWithoutProgress` share `secondsWaited_` and `waitClock_` to count the quiet seconds.
 * A successful finish after merged days goes through `fetchSplits` and `splitsArrived` before
 * `finished` is emitted. `stop` is the one place that clears `running_` and silences the socket,
 * the timers and the splits request.
 */
#include "net/download_driver.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "cli/host_and_port.h"

namespace tarnwick {

namespace {
// How long the reachability test of the web host may take.
constexpr int ReachabilityTimeoutMs = 2000;

// Whom a connection made in `state` goes to.
TriedServers::Role roleOf(DownloadState state) {
  switch (state) {
    case DownloadState::Direct:
      return TriedServers::Role::PriceServer;
    case DownloadState::Alternative:
      return TriedServers::Role::NamedServer;
    // Seeking and Web leave the switch and both count as the web host through the return below it.
    case DownloadState::Seeking:
    case DownloadState::Web:
      break;
  }
  return TriedServers::Role::WebHost;
}

// "host:port", as the user writes it in the settings.
QString endpointText(const std::string& host, std::uint16_t port) {
  return QString::fromStdString(cli::endpointText(host, port));
}
}  // namespace

// The exchange starts from the store's latest day, so it only asks for days after it.
DownloadDriver::DownloadDriver(const DownloadEndpoints& endpoints, StoreUpdater& updater, const CalendarDate& today,
                               QObject* parent)
    : QObject(parent),
      endpoints_(endpoints),
      updater_(updater),
      exchange_(endpoints.exchange, updater.latestDay(), today) {
  // With a 1 ms interval the timer fires on each pass of the idle event loop once a StartTimer
  // action starts it. Each tick tells the exchange whether the socket is still in use.
  timer_.setInterval(1);
  // Started by `progressed` and stopped by `stop`, `fetchSplits` and a quiet price server.
  waitClock_.setInterval(1000);
  waitClock_.setTimerType(Qt::PreciseTimer);  // whole seconds, never a little early
  // A connection and each arrival of bytes count as progress before the exchange sees them, so the
  // quiet count starts again from 0.
  connect(&socket_, &QTcpSocket::connected, this, [this] {
    progressed();
    apply(exchange_.connected());
  });
  connect(&socket_, &QTcpSocket::readyRead, this, [this] {
    progressed();
    const QByteArray bytes = socket_.readAll();
    // The span points into `bytes`, which lives until `received` has returned.
    apply(exchange_.received({reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())}));
  });
  connect(&socket_, &QTcpSocket::errorOccurred, this, &DownloadDriver::socketError);
  connect(&timer_, &QTimer::timeout, this,
          [this] { apply(exchange_.timer(socket_.state() != QAbstractSocket::UnconnectedState)); });
  connect(&waitClock_, &QTimer::timeout, this, &DownloadDriver::secondWithoutProgress);
}

// Aborting drops the connection at once, without waiting for unsent bytes.
DownloadDriver::~DownloadDriver() { socket_.abort(); }

void DownloadDriver::start() {
  running_ = true;
  apply(exchange_.start());
}

void DownloadDriver::cancel() {
  // A download that has already ended has nothing to undo.
  if (!running_) return;
  // Stopping first means no further action of the exchange is carried out. Only then are the
  // prices restored.
  stop();
  updater_.restorePrices();
}

void DownloadDriver::stop() {
  // Cleared first: aborting the splits request emits its `finished` at once, and `splitsArrived`
  // then returns at its `running_` check.
  running_ = false;
  if (splitsReply_) splitsReply_->abort();
  timer_.stop();
  waitClock_.stop();
  socket_.abort();
}

void DownloadDriver::progressed() {
  secondsWaited_ = 0;
  // `start` on a running timer restarts it, so the next tick comes a whole second later.
  waitClock_.start();
  emit waiting(endpoint_, 0);
}

// A service that accepts the connection and then says nothing, or a connection that
// neither succeeds nor fails, would otherwise keep the download waiting for ever. A price
// server that keeps quiet counts as one that cannot be reached, so the download goes on
// to the web host; a web host that keeps quiet ends the download.
void DownloadDriver::secondWithoutProgress() {
  emit waiting(endpoint_, ++secondsWaited_);
  // With `noProgressSeconds` at 60, ticks 1 to 59 only report the count, and tick 60 gives up.
  if (secondsWaited_ < endpoints_.noProgressSeconds) return;
  emit message(QString("No answer from %1 for %2 s").arg(endpoint_).arg(secondsWaited_));
  const DownloadState state = exchange_.state();
  // Only a quiet price server is turned into a connection error. The clock runs again when the
  // exchange's next Connect action calls `progressed`.
  if (state == DownloadState::Direct || state == DownloadState::Alternative) {
    socket_.abort();
    waitClock_.stop();
    apply(exchange_.error(webHostReachable()));
    return;
  }
  // `cancel` restores the prices but emits nothing, so the end is reported here.
  cancel();
  emit finished(DownloadEnd::ConnectionFailed, ConnectionFailedMessage);
}

// The service closing its end after a reply is how HTTP/1.0 ends; only real failures
// count as errors.
void DownloadDriver::socketError(QAbstractSocket::SocketError error) {
  if (!running_ || error == QAbstractSocket::RemoteHostClosedError) return;
  // The exchange learns whether the web host can be reached, so it can decide where to go next.
  apply(exchange_.error(webHostReachable()));
}

// A short connection attempt to the web host tells whether it can be reached.
bool DownloadDriver::webHostReachable() {
  const QString host = QString::fromStdString(endpoints_.exchange.webHost);
  // The probe is recorded as a try whether or not it connects.
  tried_.add(TriedServers::Role::WebHost, endpointText(endpoints_.exchange.webHost, endpoints_.exchange.webPort));
  QTcpSocket probe;
  // `waitForConnected` blocks the user-interface thread for up to 2000 ms.
  probe.connectToHost(host, endpoints_.exchange.webPort);
  const bool reachable = probe.waitForConnected(ReachabilityTimeoutMs);
  probe.abort();
  return reachable;
}

void DownloadDriver::fetchSplits(const action::Finish& finish) {
  // The exchange's end is kept and emitted only after the splits reply, in `splitsArrived`.
  heldFinish_ = finish;
  timer_.stop();
  waitClock_.stop();  // the request keeps its own time
  // The exchange is done, so its timer and connection go.
  socket_.abort();
  emit message("Checking for splits");
  QUrl url;
  url.setScheme("http");
  url.setHost(QString::fromStdString(endpoints_.exchange.webHost));
  url.setPort(endpoints_.exchange.webPort);
  url.setPath(SplitsWebPath);
  QNetworkRequest request(url);
  // The request's own no-progress limit uses the same setting in milliseconds, for example 60 s
  // gives 60000.
  request.setTransferTimeout(endpoints_.noProgressSeconds * 1000);
  splitsReply_ = network_.get(request);
  connect(splitsReply_, &QNetworkReply::finished, this, &DownloadDriver::splitsArrived);
}

void DownloadDriver::splitsArrived() {
  QNetworkReply* reply = splitsReply_;
  // The reply is freed once control is back in the event loop, so its attributes and body can
  // still be read below.
  reply->deleteLater();
  // A cancelled download was already restored and reported by `cancel`.
  if (!running_) return;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QString where = endpointText(endpoints_.exchange.webHost, endpoints_.exchange.webPort);
  std::string problem;
  // A missing record gets its own message, apart from other network errors.
  if (reply->error() == QNetworkReply::ContentNotFoundError || status == 404) {
    problem = where.toStdString() + " keeps no record of them (" + SplitsWebPath + ")";
  } else if (reply->error() != QNetworkReply::NoError) {
    problem = "could not read " + where.toStdString() + SplitsWebPath + ": " + reply->errorString().toStdString();
  } else {
    const QByteArray body = reply->readAll();
    std::string unreadable;
    // Only a record that reads is applied. Any failure only sets `problem`, and the merged days
    // stay as they are.
    if (auto recorded = readRecordedSplits(std::string_view(body.constData(), std::size_t(body.size())), unreadable))
      updater_.applySplits(std::move(*recorded));
    else
      problem = where.toStdString() + SplitsWebPath + " does not read: " + unreadable;
  }
  // The updater is told why the splits were not checked, and the download still ends with the
  // exchange's held result.
  if (!problem.empty()) updater_.splitsNotChecked(problem);
  stop();
  emit finished(heldFinish_.end, QString::fromStdString(heldFinish_.message));
}

void DownloadDriver::apply(const Actions& actions) {
  for (const Action& action : actions) {
    // Checked before each action: a Finish, or a `cancel` from a handler of an emitted signal,
    // makes the rest of the batch unused.
    if (!running_) return;
    if (auto* connectTo = std::get_if<action::Connect>(&action)) {
      // A new connection replaces the old one, and the timer waits for the exchange to start it
      // again.
      timer_.stop();
      socket_.abort();
      endpoint_ = endpointText(connectTo->host, connectTo->port);
      // The role comes from the exchange's state at this moment.
      tried_.add(roleOf(exchange_.state()), endpoint_);
      progressed();
      socket_.connectToHost(QString::fromStdString(connectTo->host), connectTo->port);
    } else if (std::holds_alternative<action::Close>(action)) {
      socket_.abort();
    } else if (auto* send = std::get_if<action::Send>(&action)) {
      socket_.write(reinterpret_cast<const char*>(send->bytes.data()), qint64(send->bytes.size()));
    } else if (auto* text = std::get_if<action::Message>(&action)) {
      emit message(QString::fromStdString(text->text));
    } else if (auto* room = std::get_if<action::MakeRoom>(&action)) {
      updater_.makeRoomForDays(room->days);
    } else if (auto* merge = std::get_if<action::MergeDay>(&action)) {
      // On a failed merge, the exchange's answer to the damage is applied in place of the rest of
      // this batch.
      if (updater_.mergeDay(merge->date, merge->previousDay, merge->body)) {
        // After each merge the exchange learns the store's new latest day.
        exchange_.setLatest(updater_.latestDay());
      } else {
        apply(exchange_.damaged());
        return;
      }
    } else if (std::holds_alternative<action::Restore>(action)) {
      updater_.restorePrices();
      // After restoring, the exchange goes back to the latest day the store holds again.
      exchange_.setLatest(updater_.latestDay());
    } else if (auto* key = std::get_if<action::StoreKey>(&action)) {
      // Skipped when no `storeKey` is set, as with `localServiceEndpoints`.
      if (endpoints_.storeKey) endpoints_.storeKey(key->bytes);
    } else if (std::holds_alternative<action::StartTimer>(action)) {
      timer_.start();
    } else if (auto* finish = std::get_if<action::Finish>(&action)) {
      // Success with merged days detours through the splits request. Any other end, or a success
      // with nothing merged, ends here.
      if (finish->end == DownloadEnd::Success && updater_.mergedDays()) return fetchSplits(*finish);
      stop();
      emit finished(finish->end, QString::fromStdString(finish->message));
      return;
    }
  }
}

}  // namespace tarnwick
