// A long random walk through the window that loses nothing: thousands of real clicks,
// drags and keys chosen from one seed, on the lists, the spin edits, the search box, the
// sheets, the portfolios, Save and Revert, the New & Delisted sheet, Update against a
// running tarnwick-priced and against a server that never answers, help mode, and Exit
// and a new start. After every action the rules of walk_invariants.h must hold, and the
// moves check their own (Cancel changes nothing, Save waits for a download). A failure
// is replayed from a fresh working folder and shrunk to the shortest list of actions that
// still breaks the same rule, which is printed with the seed.
//
// TARNWICK_WALK_SEED (default 20261216) and TARNWICK_WALK_ACTIONS (default 3000) choose the
// walk; TARNWICK_WALK_MINUTES walks until that many minutes have passed instead (with
// TARNWICK_WALK_ACTIONS too, whichever ends first). TARNWICK_WALK_SHRINK_MINUTES (default
// 8) bounds the shrinking; TARNWICK_WALK_TRACE=1 prints every action in words.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdio>

#include "core/portfolio/portfolio_file.h"
#include "core/store/prices_file.h"
#include "e2e/e2e_processes.h"
#include "walk_replay.h"
#include "walk_shrink.h"

using namespace tarnwick;
using namespace tarnwick::walk;

namespace {

// The offscreen platform's notes on what it cannot do for a pop-up would fill the log.
QtMessageHandler testLog = nullptr;
void quietAboutTheOffscreenPlatform(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message == "This plugin does not support raise()" ||
      message == "This plugin does not support grabbing the keyboard")
    return;
  testLog(type, context, message);
}

qint64 setting(const char* name, qint64 otherwise) {
  bool ok = false;
  const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
  return ok ? value : otherwise;
}

// The walk's starting portfolio: three listed shares and a delisted one, so that Delete
// and a download's delistings have a holding to take away.
QByteArray startingPortfolio(const PriceStore& store) {
  std::vector<PortfolioRow> rows;
  for (int slot : {0, int(store.DelistedCount), int(store.DelistedCount) + 1, store.ShareCount() - 1}) {
    PortfolioRow row;
    row[NameColumn] = shareName(store, slot);
    row[PricePaidColumn] = "150";
    row[PurchaseDateColumn] = "7/3/2004";
    row[SharesColumn] = "100";
    rows.push_back(row);
  }
  const auto bytes = encodePortfolioFile(PortfolioColumnMap(), rows).bytes;
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

QString numbered(const QStringList& lines) {
  QString text;
  for (int i = 0; i < lines.size(); ++i) text += QString("  %1. %2\n").arg(i + 1).arg(lines[i]);
  return text;
}

}  // namespace

class WalkTest : public QObject {
  Q_OBJECT

  QTemporaryDir market;  // the demo market and its price service's day files
  QTemporaryDir start;   // the files every walk starts from
  std::unique_ptr<PriceService> service;
  SilentServer silent;
  Servers servers;

  // The failing walk shrunk, replayed once more for its actions in words.
  QString shrunkReport(std::uint64_t seed, std::vector<Action> recorded, const Broken& found) {
    const Replay sameFailure = [&](const std::vector<Action>& actions) -> std::optional<std::size_t> {
      const Outcome outcome = replay(start.path(), servers, actions);
      if (!outcome.broken || outcome.broken->rule != found.rule) return std::nullopt;
      qInfo("a walk of %zu actions still breaks it", outcome.actionsRun);
      return outcome.actionsRun;
    };
    QString report = QString("seed %1: after %2 actions the rule \"%3\" broke: %4\n")
                         .arg(seed)
                         .arg(recorded.size())
                         .arg(found.rule, found.detail);
    if (!sameFailure(recorded)) return report + "and a replay from a fresh folder did not break it again\n";
    const auto budget = std::chrono::minutes(setting("TARNWICK_WALK_SHRINK_MINUTES", 8));
    const std::vector<Action> shortest = shrink(recorded, sameFailure, budget);
    const Outcome outcome = replay(start.path(), servers, shortest);
    QStringList codes;
    for (const Action& action : shortest) codes << actionCode(action);
    return report +
           QString("the shortest walk found that breaks it (%1 actions) ends with: %2\n")
               .arg(shortest.size())
               .arg(outcome.broken ? outcome.broken->detail : QString("(no longer broke)")) +
           numbered(outcome.done) + "as actions: " + codes.join(' ') + '\n';
  }

 private slots:
  void initTestCase() {
    testLog = qInstallMessageHandler(quietAboutTheOffscreenPlatform);
    QVERIFY(writeDemoMarket(market.path()));
    const auto store = loadPricesFile(market.path().toStdString(), "dat");
    QVERIFY(store && store->DelistedCount > 0);
    QVERIFY(QFile::copy(market.filePath("tarnwick.dat"), start.filePath("tarnwick.dat")));
    QFile portfolio(start.filePath("portfolio.dat"));
    QVERIFY(portfolio.open(QIODevice::WriteOnly));
    portfolio.write(startingPortfolio(*store));
    portfolio.close();
    service = std::make_unique<PriceService>(market.filePath("service"));
    QVERIFY(service->serverPort && service->webPort);
    servers = {service->serverPort, service->webPort, silent.port(), closedPort()};
  }

  void cleanupTestCase() { service.reset(); }

  void walkLosesNothing() {
    const auto seed = std::uint64_t(setting("TARNWICK_WALK_SEED", 20261216));
    const qint64 minutes = setting("TARNWICK_WALK_MINUTES", 0);
    const qint64 actions = setting("TARNWICK_WALK_ACTIONS", minutes > 0 ? -1 : 3000);
    const bool trace = setting("TARNWICK_WALK_TRACE", 0) != 0;
    QElapsedTimer clock;
    clock.start();
    const auto goOn = [&](qint64 done) {
      return (actions < 0 || done < actions) && (minutes <= 0 || clock.elapsed() < minutes * 60000);
    };

    qInfo("seed %llu", (unsigned long long)seed);
    auto world = std::make_unique<World>(start.path(), servers);
    QVERIFY(world->started());
    ActionDice dice(seed);
    std::vector<Action> recorded;
    QStringList done;
    std::optional<Broken> broken;
    while (!broken && goOn(qint64(recorded.size()))) {
      recorded.push_back(dice.next());
      broken = step(*world, recorded.back(), done);
      if (trace) std::printf("%zu. %s\n", recorded.size(), qPrintable(done.back()));  // no cap on lines
      if (recorded.size() % 500 == 0) qInfo("%zu actions in %lld s", recorded.size(), clock.elapsed() / 1000);
    }
    world.reset();  // the replays start windows of their own
    if (broken) QFAIL(qPrintable(shrunkReport(seed, recorded, *broken)));
    qInfo("seed %llu: %zu actions in %lld s, every rule held", (unsigned long long)seed, recorded.size(),
          clock.elapsed() / 1000);
  }
};

// A long walk runs for longer than Qt Test lets one test function run by default.
int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT")) qputenv("QTEST_FUNCTION_TIMEOUT", "86400000");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);  // an Exit in the walk starts the window again
  WalkTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "walk_test.moc"
