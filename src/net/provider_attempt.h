// One GET of a provider's URL and everything it brought back, without judging it: the
// rules about retries, redirects and messages live in provider_client.cpp.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace tarnwick::net {

struct ProviderAttempt {
  int status = 0;  // the HTTP status; 0 when none arrived
  QString reason;  // the status line's words ("Not Found")
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  QString errorText;  // Qt's words for `error`; they may hold the URL and its token
  QList<QSslError> tlsErrors;
  QByteArray body;
  QString contentType;
  QByteArray location;          // a redirect's target as the header gives it
  QByteArray retryAfter;        // the header's value, empty when absent
  qint64 announcedLength = -1;  // Content-Length; -1 when not given

  bool timedOut() const;
  // The status arrived but the body did not come whole; asked of 2xx replies only, as Qt
  // reports a 4xx or 5xx status as an error too.
  bool cutShort() const;
};

// GETs `url` once without following redirects, trusting `tls`'s authorities and giving up
// after `timeoutSeconds` without progress (none when 0). Blocks in a local event loop.
ProviderAttempt getOnce(QNetworkAccessManager& manager, const QUrl& url, const QSslConfiguration& tls,
                        int timeoutSeconds);

}  // namespace tarnwick::net
