// Fetching one document from a market-data provider over HTTP(S), for the price
// service's evening fetch: certificate checks on (a private authority may be added),
// redirects followed only to HTTPS, a few retries with growing waits for server errors
// and timeouts, and a wait as long as the provider asks (within a limit) when it says
// "too many requests". The provider's token travels in the URL's query; every text made
// here for a person shows it as "…".
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

namespace tarnwick::net {

struct ProviderRequestSettings {
  QString caFile;                      // PEM certificates trusted besides the system's; empty for none
  int timeoutSeconds = 60;             // for one attempt without progress
  int retries = 3;                     // further attempts after a server error or a timeout
  int firstRetryWaitSeconds = 5;       // doubled before each further retry
  int longestRetryAfterSeconds = 300;  // a longer "Retry-After" is a failure, not a wait
  // How a wait is spent; the tests make it instant. Defaults to sleeping.
  std::function<void(int seconds)> wait;
};

struct ProviderReply {
  enum class Outcome {
    Ok,           // 2xx with a whole body
    NotFound,     // 404
    Refused,      // 401 or 403: the token was not accepted
    RateLimited,  // 429 after the waits allowed
    ServerError,  // 5xx after the retries
    Timeout,      // no progress within the timeout, after the retries
    Unreachable,  // the host could not be found or reached, the TLS handshake failed, a body cut short
    BadRedirect,  // a redirect to anything but HTTPS
    Untrusted,    // the server's certificate failed the checks; waiting will not mend it
    BadCaFile,    // the --ca-file cannot be read or holds no PEM certificate; nothing was sent
  };
  Outcome outcome = Outcome::Unreachable;
  int httpStatus = 0;
  QByteArray body;
  QString contentType;  // as the reply's header gives it
  QString problem;      // for a person: what went wrong, the URL shown without its token
};

// GETs the URL, blocking the calling thread (it runs its own event loop; a
// QCoreApplication must exist).
ProviderReply fetchFromProvider(const QUrl& url, const ProviderRequestSettings& settings);

// The URL as a message may show it: the value of every "api_token" or "token" query item
// replaced by "…".
QString urlWithoutToken(const QUrl& url);

}  // namespace tarnwick::net
