/*
 * `getOnce` builds one GET with manual redirects, a transfer timeout, the given authorities and an
 * uncompressed body. It waits for the reply in a local event loop and copies the status, error,
 * body and headers into a `ProviderAttempt`. `timedOut` and `cutShort` then judge that record
 * alone.
 */
#include "net/provider_attempt.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <algorithm>
#include <climits>
#include <memory>

namespace tarnwick::net {

bool ProviderAttempt::timedOut() const {
  // Qt ends a transfer that made no progress within its transfer timeout by cancelling
  // it; nothing else here cancels one.
  return error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError;
}

bool ProviderAttempt::cutShort() const {
  // Example: Content-Length 1000 with 600 bytes read is cut short. So is any error that came after
  // the status line.
  return status != 0 && (error != QNetworkReply::NoError || (announcedLength >= 0 && body.size() < announcedLength));
}

ProviderAttempt getOnce(QNetworkAccessManager& manager, const QUrl& url, const QSslConfiguration& tls,
                        int timeoutSeconds) {
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // Seconds become milliseconds in 64 bits, then are clamped into an int, so large settings cannot
  // overflow. 0 stays 0.
  request.setTransferTimeout(int(std::clamp<qint64>(qint64(timeoutSeconds) * 1000, 0, INT_MAX)));
  request.setSslConfiguration(tls);
  // Asking for the body as it is keeps Content-Length comparable with what arrived.
  request.setRawHeader("Accept-Encoding", "identity");

  ProviderAttempt attempt;
  // The reply is deleted when `getOnce` returns.
  const std::unique_ptr<QNetworkReply> reply(manager.get(request));
  QObject::connect(reply.get(), &QNetworkReply::sslErrors,
                   [&attempt](const QList<QSslError>& errors) { attempt.tlsErrors += errors; });
  QEventLoop loop;
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // A reply that has already finished would never emit `finished` again, and the loop would wait
  // for ever.
  if (!reply->isFinished()) loop.exec();

  attempt.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  attempt.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  attempt.error = reply->error();
  attempt.errorText = reply->errorString();
  if (reply->isOpen()) attempt.body = reply->readAll();  // a cancelled reply is closed
  attempt.contentType = QString::fromLatin1(reply->rawHeader("Content-Type"));
  attempt.location = reply->rawHeader("Location");
  attempt.retryAfter = reply->rawHeader("Retry-After").trimmed();
  bool given = false;
  const qint64 length = reply->rawHeader("Content-Length").trimmed().toLongLong(&given);
  // A missing or non-numeric Content-Length leaves -1.
  if (given) attempt.announcedLength = length;
  return attempt;
}

}  // namespace tarnwick::net
