// The provider client against a stand-in HTTPS server on 127.0.0.1 whose certificate a
// throwaway authority signed: what each scripted answer becomes, the retries and the waits
// they spend, redirects followed only to HTTPS, the certificate check, and a token that
// no problem text shows.
#include "net/provider_client.h"

#include <QTest>

#include "support/stand_in_https_server.h"

using namespace tarnwick;
using net::ProviderReply;
using Outcome = ProviderReply::Outcome;

// Registers Outcome with Qt's type system, so QTest::addColumn<Outcome> and QFETCH can carry it
// through the data rows.
Q_DECLARE_METATYPE(ProviderReply::Outcome)

namespace {

// The token inside Query; every test checks that no problem text contains it, so it has to match
// the api_token value written in Query.
constexpr const char* Secret = "SECRET123";
const QString Query = QStringLiteral("/prices?symbol=ABC&api_token=SECRET123");

// Builds a raw HTTP/1.1 answer: a status line, a text/csv type, a Content-Length taken from the
// body, Connection: close, any extra headers (each ending in \r\n), a blank line, then the body;
// answer(404, "Not Found") gives Content-Length: 0 and nothing after the blank line.
QByteArray answer(int status, const QByteArray& reason, const QByteArray& body = {}, const QByteArray& headers = {}) {
  return "HTTP/1.1 " + QByteArray::number(status) + " " + reason +
         "\r\nContent-Type: text/csv\r\nContent-Length: " + QByteArray::number(body.size()) +
         "\r\nConnection: close\r\n" + headers + "\r\n" + body;
}

// A 302 with an empty body whose Location is passed through exactly as given, relative or
// absolute.
QByteArray redirectTo(const QByteArray& location) { return answer(302, "Found", {}, "Location: " + location + "\r\n"); }

// Settings whose waits are recorded instead of spent.
net::ProviderRequestSettings recordingWaits(QList<int>& waits) {
  // The waits are recorded in the caller's list instead of slept, so the retry rows run quickly
  // and their waits can be compared; the lambda holds that list by reference, so the list must
  // outlive every fetch using these settings.
  net::ProviderRequestSettings settings;
  settings.timeoutSeconds = 5;
  settings.wait = [&waits](int seconds) { waits << seconds; };
  return settings;
}

}  // namespace

// The authority member is made once with the test object and shared by every test below.
class ProviderClientTest : public QObject {
  Q_OBJECT

  ThrowawayAuthority authority;

 private slots:
  // Every test depends on the authority; if making it failed, its problem stops the run here with
  // the reason rather than in each test.
  void initTestCase() { QVERIFY2(authority.problem.isEmpty(), qPrintable(authority.problem)); }

  void answers_data() {
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<int>>("waits");
    QTest::addColumn<QString>("problemSays");  // a part of the problem text; empty for success

    // A success that is often scripted after a failure; when a row still ends in the failure, the
    // client stopped before asking again, as with 418, where no wait is recorded and the ok is
    // never served.
    const QByteArray ok = answer(200, "OK", "ABC,1.50\n");
    const QByteArray unavailable = answer(503, "Service Unavailable");
    QTest::newRow("200 with a body") << QList{ok} << Outcome::Ok << 200 << QByteArray("ABC,1.50\n") << QList<int>{}
                                     << QString();
    QTest::newRow("404") << QList{answer(404, "Not Found")} << Outcome::NotFound << 404 << QByteArray() << QList<int>{}
                         << "404 Not Found";
    QTest::newRow("401") << QList{answer(401, "Unauthorized")} << Outcome::Refused << 401 << QByteArray()
                         << QList<int>{} << "401";
    QTest::newRow("403") << QList{answer(403, "Forbidden")} << Outcome::Refused << 403 << QByteArray() << QList<int>{}
                         << "403 Forbidden";
    QTest::newRow("another 4xx, not retried") << QList{answer(418, "I'm a teapot"), ok} << Outcome::ServerError << 418
                                              << QByteArray() << QList<int>{} << "418";
    QTest::newRow("500, then 200") << QList{answer(500, "Internal Server Error"), ok} << Outcome::Ok << 200
                                   << QByteArray("ABC,1.50\n") << QList<int>{5} << QString();
    // Retries are left unset, and the recorded waits double from 5 (5, 10, 20); the fourth 503 is
    // reported as the last answer and the ok after it is never reached.
    QTest::newRow("503 until the retries run out")
        << QList{unavailable, unavailable, unavailable, unavailable, ok} << Outcome::ServerError << 503 << QByteArray()
        << QList<int>{5, 10, 20} << "503 Service Unavailable after 3 retries";
    // A Retry-After of 2 seconds takes the place of the 5-second wait the 500 row spends.
    QTest::newRow("429 asking for 2 seconds, then 200")
        << QList{answer(429, "Too Many Requests", {}, "Retry-After: 2\r\n"), ok} << Outcome::Ok << 200
        << QByteArray("ABC,1.50\n") << QList<int>{2} << QString();
    // A Retry-After beyond the allowed wait is not waited out: nothing is recorded, the outcome is
    // RateLimited, and the problem names the asked-for seconds.
    QTest::newRow("429 asking for longer than allowed")
        << QList{answer(429, "Too Many Requests", {}, "Retry-After: 9999\r\n"), ok} << Outcome::RateLimited << 429
        << QByteArray() << QList<int>{} << "9999";
    // The same limit for Retry-After in its date form; the problem names the 300-second maximum.
    QTest::newRow("429 asking to wait until a date years ahead")
        << QList{answer(429, "Too Many Requests", {}, "Retry-After: Fri, 31 Dec 2100 23:59:59 GMT\r\n"), ok}
        << Outcome::RateLimited << 429 << QByteArray() << QList<int>{} << "longer than the 300 seconds allowed";
    QTest::newRow("redirect to https, followed")
        << QList{redirectTo("https://127.0.0.1:{port}/moved"), answer(200, "OK", "moved")} << Outcome::Ok << 200
        << QByteArray("moved") << QList<int>{} << QString();
    // The redirect's scheme is what is refused: the outcome keeps status 302, and the problem
    // names the plain-http target.
    QTest::newRow("redirect to http, refused")
        << QList{redirectTo("http://127.0.0.1:{port}/plain?token=SECRET123"), ok} << Outcome::BadRedirect << 302
        << QByteArray() << QList<int>{} << "http://127.0.0.1";
    // Six relative redirects in a row; the limit is five, so the ok after them is never reached.
    QTest::newRow("one redirect too many")
        << QList<QByteArray>(6, redirectTo("/again?api_token=SECRET123")) + QList{ok} << Outcome::BadRedirect << 302
        << QByteArray() << QList<int>{} << "more than 5";
    // Written by hand, not with answer, so that it can promise 100 bytes and send 10; the status
    // 200 is kept, while the body is dropped and the outcome is Unreachable.
    QTest::newRow("body cut short") << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789"}
                                    << Outcome::Unreachable << 200 << QByteArray() << QList<int>{}
                                    << "cut short: 10 of 100 bytes";
  }

  void answers() {
    QFETCH(QList<QByteArray>, replies);
    QFETCH(Outcome, outcome);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QList<int>, waits);
    QFETCH(QString, problemSays);

    // The rows assume that each request the client makes is given the next scripted reply.
    ScriptedHttpsServer server(authority, replies);
    QList<int> waited;
    net::ProviderRequestSettings settings = recordingWaits(waited);
    // Trusting the throwaway authority is what lets these rows reach the server; with no CA file
    // given, the fetch ends Untrusted, as untrustedCertificateIsSaid shows.
    settings.caFile = authority.caFile();
    const ProviderReply reply = net::fetchFromProvider(server.url(Query), settings);

    QCOMPARE(reply.outcome, outcome);
    QCOMPARE(reply.httpStatus, status);
    QCOMPARE(reply.body, body);
    QCOMPARE(waited, waits);
    // An empty problemSays marks a success row, which must also carry the text/csv type that
    // answer always writes.
    if (problemSays.isEmpty()) {
      QCOMPARE(reply.problem, QString());
      QCOMPARE(reply.contentType, QString("text/csv"));
    } else {
      QVERIFY2(reply.problem.contains(problemSays), qPrintable(reply.problem));
      // A failure's text must show the address with the token masked, not merely leave the token
      // out.
      QVERIFY2(reply.problem.contains(u"api_token=\u2026"), qPrintable(reply.problem));
    }
    // Checked for every row, successes included.
    QVERIFY2(!reply.problem.contains(Secret), qPrintable(reply.problem));
  }

  // No progress within the timeout is retried after a wait, and reported once the retries
  // are spent.
  void silenceIsRetriedThenReported() {
    QList<int> waited;
    net::ProviderRequestSettings settings = recordingWaits(waited);
    settings.caFile = authority.caFile();
    // The one-second timeout makes silence end quickly, while the recorded wait before the retry
    // is still 5 seconds, so the wait does not follow the timeout.
    settings.timeoutSeconds = 1;
    settings.retries = 1;

    // Taken as the rows here treat it, an empty scripted reply is a turn on which the server sends
    // nothing, and the second reply answers the one retry.
    ScriptedHttpsServer late(authority, {QByteArray(), answer(200, "OK", "late")});
    QCOMPARE(net::fetchFromProvider(late.url(Query), settings).body, QByteArray("late"));
    QCOMPARE(waited, QList<int>{5});

    waited.clear();
    // Silent on both turns, so the single retry is spent and the fetch ends in Timeout.
    ScriptedHttpsServer silent(authority, {QByteArray(), QByteArray()});
    const ProviderReply reply = net::fetchFromProvider(silent.url(Query), settings);
    QCOMPARE(reply.outcome, Outcome::Timeout);
    QCOMPARE(waited, QList<int>{5});
    QVERIFY2(reply.problem.contains("sent nothing for 1 second, after 1 retry"), qPrintable(reply.problem));
    QVERIFY2(!reply.problem.contains(Secret), qPrintable(reply.problem));
  }

  // A certificate that fails the checks is its own outcome, never retried, naming the host
  // and, when an unknown authority is the fault, the --ca-file that mends it; with the
  // authority trusted but the certificate for another host, the --ca-file is no help
  // and not offered.
  void untrustedCertificateIsSaid_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("trustOtherAuthority");  // else the server's own authority (or none)
    QTest::addColumn<bool>("giveCaFile");
    QTest::addColumn<QStringList>("problemSays");
    QTest::addColumn<QString>("problemLacks");
    QTest::newRow("no --ca-file") << "127.0.0.1" << false << false
                                  << QStringList{"127.0.0.1's certificate is not trusted (", "--ca-file FILE",
                                                 "TARNWICK_CA_FILE", "adds it to the system's"}
                                  << "neither";
    QTest::newRow("another authority's --ca-file")
        << "127.0.0.1" << true << true
        << QStringList{"127.0.0.1's certificate is not trusted (", "(--ca-file)", "neither the system's authorities"}
        << "TARNWICK_CA_FILE";
    QTest::newRow("a certificate for another host")
        << "localhost" << false << true << QStringList{"localhost's certificate is not trusted ("} << "--ca-file";
  }

  void untrustedCertificateIsSaid() {
    QFETCH(QString, host);
    QFETCH(bool, trustOtherAuthority);
    QFETCH(bool, giveCaFile);
    QFETCH(QStringList, problemSays);
    QFETCH(QString, problemLacks);

    // Made in every row, whether trusted or not, and checked before use.
    ThrowawayAuthority other;
    QVERIFY2(other.problem.isEmpty(), qPrintable(other.problem));
    // Two good answers are scripted, so a retry would have something to receive; the empty waits
    // below show that none was made.
    ScriptedHttpsServer server(authority, {answer(200, "OK", "ABC,1.50\n"), answer(200, "OK", "ABC,1.50\n")});
    QList<int> waited;
    net::ProviderRequestSettings settings = recordingWaits(waited);
    // With no CA file given, settings.caFile stays empty, and that row tests the case where only
    // the system's authorities apply.
    if (giveCaFile) settings.caFile = trustOtherAuthority ? other.caFile() : authority.caFile();
    QUrl url = server.url(Query);
    // Only the host changes and the port stays, so the same server answers under a name its
    // certificate does not name.
    url.setHost(host);
    const ProviderReply reply = net::fetchFromProvider(url, settings);

    QCOMPARE(reply.outcome, Outcome::Untrusted);
    QVERIFY(reply.body.isEmpty());
    QCOMPARE(waited, QList<int>{});
    for (const QString& part : problemSays) QVERIFY2(reply.problem.contains(part), qPrintable(reply.problem));
    // The problem must name the untrusted file that was given by its path.
    if (trustOtherAuthority) QVERIFY2(reply.problem.contains(other.caFile()), qPrintable(reply.problem));
    QVERIFY2(!reply.problem.contains(problemLacks), qPrintable(reply.problem));
    // The fault is not retried, so the text must not suggest trying again.
    QVERIFY2(!reply.problem.contains("try again", Qt::CaseInsensitive), qPrintable(reply.problem));
    QVERIFY2(!reply.problem.contains(Secret), qPrintable(reply.problem));
  }

  // A certificate file that is missing or holds no certificate stops the fetch before it
  // starts, saying which file.
  void unusableCaFileIsReported() {
    ScriptedHttpsServer server(authority, {answer(200, "OK", "ABC,1.50\n")});
    // A path that does not exist, and the authority's key file, which holds no certificate.
    for (const QString& caFile : {authority.caFile() + ".missing", authority.keyFile()}) {
      QList<int> waited;
      net::ProviderRequestSettings settings = recordingWaits(waited);
      settings.caFile = caFile;
      const ProviderReply reply = net::fetchFromProvider(server.url(Query), settings);
      QCOMPARE(reply.outcome, Outcome::BadCaFile);
      QVERIFY2(reply.problem.contains(caFile), qPrintable(reply.problem));
      // The fetch stops before it starts, so the server saw no request.
      QCOMPARE(server.requests().size(), 0);
    }
  }

  void urlWithoutTokenHidesTheTokens_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("shown");
    QTest::newRow("api_token") << "https://data.example/eod/ABC?api_token=SECRET123&fmt=csv"
                               << QStringLiteral("https://data.example/eod/ABC?api_token=\u2026&fmt=csv");
    // Matching ignores case and masks every occurrence, not only the first.
    QTest::newRow("token, in any case, every time")
        << "https://h/p?token=a&x=1&TOKEN=b" << QStringLiteral("https://h/p?token=\u2026&x=1&TOKEN=\u2026");
    // The password is dropped and the user kept, and an encoded value is masked as a whole, up to
    // the next unencoded &.
    QTest::newRow("an encoded token and a password")
        << "https://user:pw@h/p?api_token=a%2Bb%26c" << QStringLiteral("https://user@h/p?api_token=\u2026");
    QTest::newRow("no token") << "https://h/p?symbol=ABC"
                              << "https://h/p?symbol=ABC";
  }

  void urlWithoutTokenHidesTheTokens() {
    QFETCH(QString, url);
    QFETCH(QString, shown);
    QCOMPARE(net::urlWithoutToken(QUrl(url)), shown);
  }
};

// Runs without a GUI; the moc include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(ProviderClientTest)
#include "provider_client_test.moc"
