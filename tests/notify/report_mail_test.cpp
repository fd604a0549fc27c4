// The evening report mailed through a stand-in sendmail, a script that keeps its
// arguments and the message it was given: the command line, the message as a mail reader
// reads it (Python's email package, tests/notify/read_mail.py), what a failing sendmail
// says, and the addresses refused before anything runs.
#include "notify/report_mail.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "core/store/price_text.h"
#include "notify/mail_address.h"

using namespace tarnwick;
using namespace std::chrono_literals;

namespace {

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A report as the mail carries it: UTF-8, markup, and a line far longer than a mail's
// lines may be.
QByteArray report(qsizetype graphBytes) {
  return "<!DOCTYPE html>\n<html><body><h1>Wed 16 Dec 2026</h1><p>M&amp;G 149½p, £1.49</p>\n<svg><path d=\"M0 0" +
         QByteArray(graphBytes, 'L') + "\"/></svg>\n</body></html>\n";
}

// A stand-in sendmail in `folder` that keeps its arguments (one a line) in "arguments"
// and its standard input in "message", then runs `then` (shell).
QString standInSendmail(const QTemporaryDir& folder, const QByteArray& then = "exit 0") {
  const QString path = folder.filePath(QStringLiteral("sendmail"));
  QFile script(path);
  if (!script.open(QIODevice::WriteOnly)) return {};
  script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >'" + folder.path().toUtf8() + "/arguments'\n" + then + "\n");
  script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
  return path;
}

QByteArray keepMessage(const QTemporaryDir& folder) { return "cat >'" + folder.path().toUtf8() + "/message'"; }

QJsonObject readMail(const QString& messageFile) {
  QProcess reader;
  reader.start(TARNWICK_PYTHON3, {TARNWICK_READ_MAIL, messageFile});
  if (!reader.waitForFinished(30000) || reader.exitCode() != 0) {
    qWarning() << reader.readAllStandardError();
    return {};
  }
  return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

const notify::EveningReportMail Evening{makeMarketDate({2026, 12, 16}), QStringLiteral("3 alerts: VOD below 62, ..."),
                                        report(5000)};

}  // namespace

class ReportMailTest : public QObject {
  Q_OBJECT

 private slots:
  // sendmail runs as `sendmail -i -- ADDRESS`, and what it reads is one mail of the
  // headers and both parts, the report's bytes coming back whole, no line over 78.
  void mailsTheReport() {
    QTemporaryDir folder;
    const QString address = QStringLiteral("ann.b+tarnwick@mail.example.co.uk");
    const notify::MailOutcome outcome =
        notify::mailEveningReport(address, Evening, {standInSendmail(folder, keepMessage(folder)), 10s});
    QVERIFY2(outcome.sent, qPrintable(outcome.reason));
    QCOMPARE(readFile(folder.filePath("arguments")), "-i\n--\n" + address.toUtf8() + "\n");

    const QJsonObject mail = readMail(folder.filePath("message"));
    QCOMPARE(mail["to"].toString(), address);
    QCOMPARE(mail["subject"].toString(), QStringLiteral("Tarnwick: the evening of Wed 16 Dec 2026"));
    QVERIFY(std::abs(mail["date"].toDouble() - double(QDateTime::currentSecsSinceEpoch())) < 120);
    QCOMPARE(mail["mimeVersion"].toString(), QStringLiteral("1.0"));
    QCOMPARE(mail["type"].toString(), QStringLiteral("multipart/alternative"));
    QCOMPARE(mail["defects"].toArray(), QJsonArray());
    const QJsonArray parts = mail["parts"].toArray();
    QCOMPARE(parts.size(), 2);
    const QJsonObject text = parts[0].toObject(), html = parts[1].toObject();
    QCOMPARE(text["type"].toString(), QStringLiteral("text/plain"));
    QCOMPARE(text["text"].toString(), QStringLiteral("Tarnwick's evening report of Wed 16 Dec 2026 is the HTML part "
                                                     "of this message.\n\n3 alerts: VOD below 62, ...\n"));
    QCOMPARE(html["type"].toString(), QStringLiteral("text/html"));
    QCOMPARE(html["text"].toString(), QString::fromUtf8(Evening.html));
    for (const QJsonValue& part : parts) {
      QCOMPARE(part["charset"].toString(), QStringLiteral("utf-8"));
      QCOMPARE(part["encoding"].toString(), QStringLiteral("base64"));
      QCOMPARE(part["defects"].toArray(), QJsonArray());
    }
    QVERIFY(mail["longestLine"].toInt() <= 78);
  }

  // A sendmail that fails says how: its status and error output, a signal, a run past the
  // timeout (stopped), or no program to start.
  void sendmailFails_data() {
    QTest::addColumn<QByteArray>("then");
    QTest::addColumn<QString>("reasonSays");

    QTest::newRow("status and error output after reading the message")
        << QByteArray("cat >/dev/null; echo 'sendmail: cannot reach the smarthost' >&2; exit 75")
        << "ended with status 75: sendmail: cannot reach the smarthost";
    QTest::newRow("refused before reading the message")
        << QByteArray("echo 'recipient refused' >&2; exit 67") << "ended with status 67: recipient refused";
    QTest::newRow("killed") << QByteArray("kill -9 $$") << "was stopped by a signal";
    QTest::newRow("never ending") << QByteArray("exec sleep 60")
                                  << "did not finish within 0.5 s and was stopped; the message may not have been sent";
    QTest::newRow("no program") << QByteArray() << "could not start ";
  }
  void sendmailFails() {
    QFETCH(QByteArray, then);
    QFETCH(QString, reasonSays);

    QTemporaryDir folder;
    const QString program = then.isEmpty() ? folder.filePath("no-sendmail") : standInSendmail(folder, then);
    // More than a pipe holds, so that a sendmail that reads none of it makes the write fail.
    const notify::EveningReportMail evening{Evening.day, {}, report(1 << 20)};
    const notify::MailOutcome outcome = notify::mailEveningReport("ann@example.com", evening, {program, 500ms});
    QVERIFY(!outcome.sent);
    QVERIFY2(outcome.reason.contains(program), qPrintable(outcome.reason));
    QVERIFY2(outcome.reason.contains(reasonSays), qPrintable(outcome.reason));
  }

  // Only a plain local@domain address reaches sendmail; anything that could add a header
  // or a recipient, or be taken for an option, is refused, saying why, and runs nothing.
  void addresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("problemSays");  // empty: accepted

    QTest::newRow("plain") << "ann@example.com"
                           << "";
    QTest::newRow("dots, plus, digits, subdomains") << "ann.b+tarnwick_2@mail-1.example.co.uk"
                                                    << "";
    QTest::newRow("a local host") << "root@localhost"
                                  << "";
    QTest::newRow("empty") << ""
                           << "no mail address given";
    QTest::newRow("an option") << "-oQ/tmp/x@example.com"
                               << "starts with \"-\"";
    QTest::newRow("a header after a line break") << "ann@example.com\nBcc: eve@example.org"
                                                 << "a line break";
    QTest::newRow("a carriage return") << "ann@example.com\r"
                                       << "a line break";
    QTest::newRow("a space") << "ann @example.com"
                             << "a space";
    QTest::newRow("two addresses") << "ann@example.com,eve@example.org"
                                   << "give one mail address";
    QTest::newRow("a name and angle brackets") << "Ann<ann@example.com>"
                                               << "without a name or angle brackets";
    QTest::newRow("no @") << "ann.example.com"
                          << "exactly one \"@\"";
    QTest::newRow("two @") << "ann@eve@example.com"
                           << "exactly one \"@\"";
    QTest::newRow("a pipe") << "|ann@example.com"
                            << "part before \"@\"";
    QTest::newRow("a path") << "/tmp/ann@example.com"
                            << "part before \"@\"";
    QTest::newRow("a quoted local part") << "\"ann\"@example.com"
                                         << "part before \"@\"";
    QTest::newRow("a leading dot") << ".ann@example.com"
                                   << "part before \"@\"";
    QTest::newRow("two dots together") << "ann..b@example.com"
                                       << "part before \"@\"";
    QTest::newRow("65 characters before @") << QString(65, u'a') + "@example.com"
                                            << "part before \"@\"";
    QTest::newRow("no domain") << "ann@"
                               << "part after \"@\"";
    QTest::newRow("an empty domain label") << "ann@example..com"
                                           << "part after \"@\"";
    QTest::newRow("a label starting with -") << "ann@-example.com"
                                             << "part after \"@\"";
    QTest::newRow("an address literal") << "ann@[127.0.0.1]"
                                        << "part after \"@\"";
    QTest::newRow("beyond ASCII") << "ann@exämple.com"
                                  << "part after \"@\"";
    QTest::newRow("longer than 254") << "ann@" + QString(251, u'a') << "longer than 254";
  }
  void addresses() {
    QFETCH(QString, address);
    QFETCH(QString, problemSays);

    QTemporaryDir folder;
    const notify::MailOutcome outcome =
        notify::mailEveningReport(address, Evening, {standInSendmail(folder, keepMessage(folder)), 10s});
    if (problemSays.isEmpty()) {
      QVERIFY2(outcome.sent, qPrintable(outcome.reason));
      QCOMPARE(readFile(folder.filePath("arguments")), "-i\n--\n" + address.toUtf8() + "\n");
      return;
    }
    QVERIFY(!outcome.sent);
    QVERIFY2(outcome.reason.contains(problemSays), qPrintable(outcome.reason));
    QCOMPARE(notify::mailAddressProblem(address), outcome.reason);
    QVERIFY(!QFile::exists(folder.filePath("arguments")));
  }
};

QTEST_GUILESS_MAIN(ReportMailTest)
#include "report_mail_test.moc"
