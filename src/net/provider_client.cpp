/*
 * `fetchFromProvider` runs one `Fetch`. It loads the authorities, then repeats `getOnce`,
 * following HTTPS redirects up to `MostRedirects`. Timeouts, 429 and 5xx are retried after waits,
 * with `settings.retries` as the limit for the whole fetch. Every other reply is turned into an
 * `Outcome` with a message. `failure` hides the tokens and passwords of every URL visited in its
 * message, and messages show URLs through `urlWithoutToken`.
 */
#include "net/provider_client.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QStringList>
#include <QUrlQuery>
#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>
#include <thread>

#include "net/provider_attempt.h"

namespace tarnwick::net {

namespace {

using Outcome = ProviderReply::Outcome;

constexpr int MostRedirects = 5;
const QString Hidden = QStringLiteral("\u2026");

bool isTokenKey(const QString& key) {
  // Matched without regard to case, so "API_TOKEN" and "Token" count too.
  return key.compare("api_token", Qt::CaseInsensitive) == 0 || key.compare("token", Qt::CaseInsensitive) == 0;
}

// Every spelling in which the token values and the password of `url` may show in a text.
QStringList secretsOf(const QUrl& url) {
  QStringList secrets;
  // Qt's error texts and the messages may show a URL decoded or encoded, so a token holding "%" or
  // "+" is collected in each spelling.
  for (const auto form : {QUrl::FullyDecoded, QUrl::PrettyDecoded, QUrl::FullyEncoded}) {
    for (const auto& [key, value] : QUrlQuery(url).queryItems(form))
      if (isTokenKey(key)) secrets << value;
    secrets << url.password(form);
  }
  return secrets;
}

// `text` with every secret replaced by "…", the longest first so that no part of one
// is left behind by a shorter one inside it.
QString hideSecrets(QString text, QStringList secrets) {
  // Example: with "abc" and "abcdef", replacing "abc" first would leave "…def" showing.
  std::sort(secrets.begin(), secrets.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
  for (const QString& secret : secrets)
    if (!secret.isEmpty()) text.replace(secret, Hidden);
  return text;
}

// "1 second", "5 seconds", "1 retry", "3 retries".
QString counted(qint64 count, const char* one, const char* many) {
  // Only a count of exactly 1 takes the singular.
  return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

QString secondsText(qint64 seconds) { return counted(seconds, "second", "seconds"); }

bool isRedirect(int status) {
  // 300 and 304 are not followed and end as unexpected statuses.
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QString statusText(const ProviderAttempt& attempt) {
  return attempt.reason.isEmpty() ? QString::number(attempt.status)
                                  : QStringLiteral("%1 %2").arg(attempt.status).arg(attempt.reason);
}

// The system's authorities and those of `caFile`; nullopt with `problem` set when the
// file gives none.
std::optional<QSslConfiguration> trustedAuthorities(const QString& caFile, QString& problem) {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  // Without a file, the system's authorities alone are trusted.
  if (caFile.isEmpty()) return tls;
  if (!QFileInfo(caFile).isReadable()) {
    problem = QStringLiteral("cannot read the certificate file %1").arg(caFile);
    return std::nullopt;
  }
  const QList<QSslCertificate> certificates =
      QSslCertificate::fromPath(caFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
  if (certificates.isEmpty()) {
    problem = QStringLiteral("the certificate file %1 holds no PEM certificate").arg(caFile);
    return std::nullopt;
  }
  tls.addCaCertificates(certificates);
  return tls;
}

// The seconds a "Retry-After" value asks for: a number of seconds, or an HTTP date from
// now; nullopt when it says neither.
std::optional<qint64> retryAfterSeconds(const QByteArray& value) {
  bool isNumber = false;
  const qint64 seconds = value.toLongLong(&isNumber);
  // Example: "120" waits 120 s; "-5" waits 0.
  if (isNumber) return std::max<qint64>(seconds, 0);
  const QDateTime local = QLocale::c().toDateTime(QString::fromLatin1(value), "ddd, dd MMM yyyy hh:mm:ss 'GMT'");
  // The date is read as local time and then taken as UTC, since the text says GMT. A date already
  // past gives 0.
  const QDateTime when(local.date(), local.time(), Qt::UTC);
  if (when.isValid()) return std::max<qint64>(QDateTime::currentDateTimeUtc().secsTo(when), 0);
  return std::nullopt;
}

// One fetch: the attempts, the redirects between them and the retries with their waits.
class Fetch {
 public:
  explicit Fetch(const ProviderRequestSettings& settings) : settings_(settings) {}

  ProviderReply run(QUrl url) {
    QString problem;
    const std::optional<QSslConfiguration> tls = trustedAuthorities(settings_.caFile, problem);
    // Recorded before anything can fail, so every failure hides the first URL's token.
    visited_ << url;
    if (!tls) return failure(Outcome::BadCaFile, 0, problem);
    int redirects = 0;
    for (;;) {
      const ProviderAttempt attempt = getOnce(manager_, url, *tls, settings_.timeoutSeconds);
      const QString shown = urlWithoutToken(url);
      const int status = attempt.status;

      if (attempt.timedOut()) {
        // A timeout is retried after the backoff while retries are left.
        if (retryAfterWait(backoffSeconds())) continue;
        return failure(Outcome::Timeout, status,
                       QStringLiteral("%1 sent nothing for %2, after %3")
                           .arg(shown, secondsText(settings_.timeoutSeconds), retriesText()));
      }
      // No status with TLS errors means the certificate was refused. No status without them means
      // the host could not be reached.
      if (status == 0 && !attempt.tlsErrors.isEmpty())
        return failure(Outcome::Untrusted, 0, untrustedText(url, attempt.tlsErrors));
      if (status == 0) return failure(Outcome::Unreachable, 0, unreachableText(shown, attempt));
      // A redirect status without Location falls through to the checks below and ends as an
      // unexpected status.
      if (isRedirect(status) && !attempt.location.isEmpty()) {
        // A relative Location is resolved against the URL just asked for. The target is recorded
        // before any check, so its token is hidden too.
        const QUrl target = url.resolved(QUrl::fromEncoded(attempt.location));
        visited_ << target;
        if (target.scheme() != QLatin1String("https"))
          return failure(Outcome::BadRedirect, status,
                         QStringLiteral("%1 redirected to %2, which is not HTTPS; not followed")
                             .arg(shown, urlWithoutToken(target)));
        // The sixth redirect fails, and the message names the first URL of the chain.
        if (++redirects > MostRedirects)
          return failure(Outcome::BadRedirect, status,
                         QStringLiteral("%1 redirected more than %2 times")
                             .arg(urlWithoutToken(visited_.first()))
                             .arg(MostRedirects));
        url = target;
        continue;
      }
      if (status >= 200 && status < 300) return delivered(attempt, shown);
      if (status == 401 || status == 403)
        return failure(Outcome::Refused, status,
                       QStringLiteral("%1 answered %2: the token was not accepted").arg(shown, statusText(attempt)));
      if (status == 404)
        return failure(Outcome::NotFound, status, QStringLiteral("%1 answered %2").arg(shown, statusText(attempt)));
      if (status == 429) {
        const std::optional<qint64> asked = retryAfterSeconds(attempt.retryAfter);
        // A Retry-After longer than the allowed wait fails at once, without spending a retry.
        if (asked && *asked > settings_.longestRetryAfterSeconds)
          return failure(Outcome::RateLimited, status,
                         QStringLiteral("%1 answered %2 and asked to wait %3, longer than the %4 allowed")
                             .arg(shown, statusText(attempt), secondsText(*asked),
                                  secondsText(settings_.longestRetryAfterSeconds)));
        // Without a readable Retry-After the backoff is used instead.
        if (retryAfterWait(asked ? int(*asked) : backoffSeconds())) continue;
        return failure(Outcome::RateLimited, status,
                       QStringLiteral("%1 still answered %2 after %3").arg(shown, statusText(attempt), retriesText()));
      }
      if (status >= 500 && status < 600) {
        if (retryAfterWait(backoffSeconds())) continue;
        return failure(Outcome::ServerError, status,
                       QStringLiteral("%1 still answered %2 after %3").arg(shown, statusText(attempt), retriesText()));
      }
      // Every other status ends here, such as 1xx, 304 or a 4xx other than 401, 403, 404 and 429.
      return failure(
          Outcome::ServerError, status,
          QStringLiteral("%1 answered %2, which this client does not expect").arg(shown, statusText(attempt)));
    }
  }

 private:
  // The wait before the next retry: the first one, doubled for each retry made.
  int backoffSeconds() const {
    // `retries_` counts the retries already made, so a first wait of 2 gives 2, 4, 8 and so on.
    // The shift stops at 30 and the result at INT_MAX.
    return int(std::min<qint64>(qint64(settings_.firstRetryWaitSeconds) << std::min(retries_, 30), INT_MAX));
  }

  // A 2xx reply: its body, unless the body was cut short.
  ProviderReply delivered(const ProviderAttempt& attempt, const QString& shown) const {
    // Reached only for 2xx replies. A partial body counts as unreachable and is never delivered.
    if (attempt.cutShort())
      return failure(Outcome::Unreachable, attempt.status,
                     QStringLiteral("the reply from %1 was cut short: %2 of %3 bytes arrived (%4)")
                         .arg(shown)
                         .arg(attempt.body.size())
                         .arg(attempt.announcedLength >= 0 ? QString::number(attempt.announcedLength)
                                                           : QStringLiteral("an unknown number of"))
                         .arg(attempt.error == QNetworkReply::NoError ? QStringLiteral("the connection ended")
                                                                      : attempt.errorText));
    ProviderReply reply;
    reply.outcome = Outcome::Ok;
    reply.httpStatus = attempt.status;
    reply.body = attempt.body;
    reply.contentType = attempt.contentType;
    return reply;
  }

  QString retriesText() const { return counted(retries_, "retry", "retries"); }

  // Spends `seconds` and counts a retry; false, without waiting, when none is left.
  bool retryAfterWait(int seconds) {
    // Timeouts, 429 and 5xx draw on this one count, across redirects too.
    if (retries_ >= settings_.retries) return false;
    ++retries_;
    // A `wait` in the settings replaces the sleep. Otherwise the calling thread blocks.
    if (settings_.wait)
      settings_.wait(seconds);
    else
      std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return true;
  }

  static QString unreachableText(const QString& shown, const ProviderAttempt& attempt) {
    // A failed TLS handshake gets its own wording, apart from other connection failures.
    if (attempt.error != QNetworkReply::SslHandshakeFailedError)
      return QStringLiteral("could not reach %1: %2").arg(shown, attempt.errorText);
    return QStringLiteral("could not make a secure (TLS) connection to %1: %2").arg(shown, attempt.errorText);
  }

  // A certificate that failed the checks, with what to do about it when the fault is
  // one of an unknown authority, which a private authority's --ca-file mends; an expired
  // certificate or one for another host is for the provider to put right.
  QString untrustedText(const QUrl& url, const QList<QSslError>& errors) const {
    QStringList reasons;
    bool unknownAuthority = false;
    for (const QSslError& error : errors) {
      // The same reason given by several errors is listed once.
      if (!reasons.contains(error.errorString())) reasons << error.errorString();
      unknownAuthority = unknownAuthority || isUnknownAuthority(error.error());
    }
    QString text = QStringLiteral("%1's certificate is not trusted (%2)").arg(url.host(), reasons.join("; "));
    // The --ca-file advice is added only when an authority is unknown.
    if (!unknownAuthority) return text;
    if (settings_.caFile.isEmpty())
      return text + QStringLiteral(
                        "; if the provider uses its own certificate authority, give its PEM file with "
                        "--ca-file FILE or TARNWICK_CA_FILE in the settings, which adds it to the system's");
    return text + QStringLiteral(
                      "; neither the system's authorities nor those of %1 (--ca-file) signed it: give "
                      "the PEM file of the authority that did")
                      .arg(settings_.caFile);
  }

  static bool isUnknownAuthority(QSslError::SslError error) {
    switch (error) {
      case QSslError::UnableToGetIssuerCertificate:
      case QSslError::UnableToGetLocalIssuerCertificate:
      case QSslError::UnableToVerifyFirstCertificate:
      case QSslError::SelfSignedCertificate:
      case QSslError::SelfSignedCertificateInChain:
      case QSslError::CertificateUntrusted:
        return true;
      default:
        return false;
    }
  }

  // A failed reply whose problem shows none of the tokens of the URLs visited.
  ProviderReply failure(Outcome outcome, int status, const QString& problem) const {
    QStringList secrets;
    // Secrets from every URL of the redirect chain are hidden, not only the last one's.
    for (const QUrl& url : visited_) secrets << secretsOf(url);
    ProviderReply reply;
    reply.outcome = outcome;
    reply.httpStatus = status;
    reply.problem = hideSecrets(problem, secrets);
    return reply;
  }

  const ProviderRequestSettings& settings_;
  QNetworkAccessManager manager_;
  QList<QUrl> visited_;
  int retries_ = 0;
};

}  // namespace

ProviderReply fetchFromProvider(const QUrl& url, const ProviderRequestSettings& settings) {
  // A new `Fetch` per call, so the retry count and the visited URLs start afresh.
  return Fetch(settings).run(url);
}

QString urlWithoutToken(const QUrl& url) {
  QUrlQuery query(url);
  QList<std::pair<QString, QString>> items = query.queryItems();
  bool hid = false;
  // Each token value is replaced by the ellipsis, whatever its key's case.
  for (auto& [key, value] : items)
    if (isTokenKey(key)) {
      value = Hidden;
      hid = true;
    }
  QUrl shown = url;
  // The query is rebuilt only when a token was hidden, so other URLs keep their query as given.
  if (hid) {
    query.setQueryItems(items);
    shown.setQuery(query);
  }
  // The password is dropped from the text as well.
  return shown.toString(QUrl::RemovePassword);
}

}  // namespace tarnwick::net
