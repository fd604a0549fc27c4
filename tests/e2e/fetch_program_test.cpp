// An evening without anyone at the keyboard: tarnwick-priced fetch --catch-up fills a
// service folder from a stand-in HTTPS provider that answers as the bulk end-of-day,
// splits and instrument-list requests are documented (a holiday among the days), and
// tarnwick-update against tarnwick-priced serve on that folder then saves exactly the
// prices served.

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "core/store/price_text.h"
#include "core/store/prices_file.h"
#include "e2e/e2e_processes.h"
#include "support/stand_in_https_server.h"

namespace tarnwick {
namespace {

QByteArray csvReply(const QByteArray& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\nContent-Length: " + QByteArray::number(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray bulkDay(const QString& date, const QList<QPair<QByteArray, QByteArray>>& closes) {
  QByteArray csv = "Code,Ex,Date,Open,High,Low,Close,Adjusted_close,Volume\n";
  for (const auto& [code, close] : closes) csv += code + ",LSE," + date.toLatin1() + ",1,1,1," + close + ",1,100\n";
  return csv;
}

class FetchProgramTest : public QObject {
  Q_OBJECT

 private slots:
  void aCaughtUpFolderReachesTheInvestorsPricesFile() {
    QTemporaryDir home;
    const QString user = home.filePath("user"), days = home.filePath("days");
    QVERIFY(QDir().mkpath(user));
    // The investor's market ends on Friday 2026-12-11 with VOD and BP.
    PriceStore store;
    store.DayDates[DayCount - 1] = makeMarketDate({2026, 12, 11});
    for (const auto& [name, price] : {std::pair{"VOD", SharePrice(640)}, {"BP", SharePrice(480)}})
      store.row(store.addShare(name))[DayCount - 1] = price;
    QVERIFY(savePricesFile(user.toStdString(), store).ok);
    QProcess init;
    init.start(TARNWICK_PRICED, {"init", "--days", days, "--prices", user + "/tarnwick.dat"});
    QVERIFY(init.waitForFinished(10000) && init.exitCode() == 0);

    const QString tokenFile = home.filePath("token");
    QFile token(tokenFile);
    QVERIFY(token.open(QIODevice::WriteOnly));
    token.write("SECRET123\n");
    token.close();
    QVERIFY(token.setPermissions(QFile::ReadOwner | QFile::WriteOwner));

    // Monday's prices, Tuesday a holiday (only Monday's rows), Wednesday's with one in
    // pounds, which no split explains; after the first day, the exchange's instrument list;
    // after each day, its splits (none).
    ThrowawayAuthority authority;
    QVERIFY2(authority.problem.isEmpty(), qPrintable(authority.problem));
    const QByteArray noSplits = csvReply("Code,Ex,Date,Split\n");
    ScriptedHttpsServer provider(
        authority, {csvReply(bulkDay("2026-12-14", {{"VOD", "641.125"}, {"BP", "481.5"}})),
                    csvReply("Code,Name,Country,Exchange,Currency,Type,Isin\nVOD,Vodafone,UK,LSE,GBX,Common Stock,X\n"
                             "BP,BP,UK,LSE,GBX,Common Stock,Y\nVUSA,S&P 500,UK,LSE,GBP,ETF,Z\n"),
                    noSplits, csvReply(bulkDay("2026-12-14", {{"VOD", "641.125"}, {"BP", "481.5"}})), noSplits,
                    csvReply(bulkDay("2026-12-16", {{"VOD", "\"1,642.5\""}, {"BP", "4.8225"}, {"VUSA", "8000"}})),
                    noSplits});
    QProcess fetch;
    QSignalSpy finished(&fetch, &QProcess::finished);
    fetch.start(TARNWICK_PRICED, {"fetch", "--days", days, "--provider", "eodhd", "--exchange", "LSE", "--base-url",
                                  QString("https://127.0.0.1:%1").arg(provider.port()), "--ca-file",
                                  authority.caFile(), "--token-file", tokenFile, "--date", "2026-12-16",
                                  "--catch-up"});
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);  // the provider answers on this thread's loop
    const QString output = QString::fromUtf8(fetch.readAllStandardOutput() + fetch.readAllStandardError());
    QVERIFY2(fetch.exitCode() == 0, qPrintable(output));
    QVERIFY2(output.contains("no trading on 2026-12-15"), qPrintable(output));
    QVERIFY2(output.contains("BP read 4\u00BEp, a jump from 481\u00BDp that no split explains"), qPrintable(output));
    QVERIFY2(output.contains("1 line left out (1 etf in GBP): VUSA"), qPrintable(output));
    QVERIFY2(!output.contains("SECRET123"), qPrintable(output));
    QCOMPARE(provider.requests().size(), 7);
    QVERIFY(provider.requests()[1].contains("GET /api/exchange-symbol-list/LSE?api_token=SECRET123&fmt=csv"));
    QVERIFY(provider.requests()[2].contains("&date=2026-12-14&type=splits&fmt=csv"));
    QVERIFY(provider.requests()[0].contains("GET /api/eod-bulk-last-day/LSE?api_token=SECRET123&date=2026-12-14"));

    PriceService service(days);
    QVERIFY(service.serverPort != 0);
    writeUpdateSettings(home, service.serverPort, service.webPort, 10);
    const UpdateRun update = runUpdate(home, user);
    QVERIFY2(update.exitCode == 0, qPrintable(update.err));

    const auto saved = loadPricesFile(user.toStdString(), "dat");
    QVERIFY(saved);
    QCOMPARE(isoDateText(saved->DayDates[DayCount - 2]), std::string("2026-12-14"));
    QCOMPARE(isoDateText(saved->DayDates[DayCount - 1]), std::string("2026-12-16"));
    constexpr SharePrice Half = 2 << 14;
    // 641.125 is an exact half between quarters: to the even quarter. BP is held.
    const SharePrice expected[2][2] = {{641, SharePrice(1642 | Half)}, {SharePrice(481 | Half), SharePrice(481 | Half)}};
    for (int slot = 0; slot < 2; ++slot) {
      QCOMPARE(saved->row(slot)[DayCount - 2], expected[slot][0]);
      QCOMPARE(saved->row(slot)[DayCount - 1], expected[slot][1]);
    }
  }
};

}  // namespace
}  // namespace tarnwick

QTEST_MAIN(tarnwick::FetchProgramTest)
#include "fetch_program_test.moc"
