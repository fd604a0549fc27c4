// The Update button against a real tarnwick-priced on 127.0.0.1: the price server, the
// fallbacks through the web host, Cancel, the days that arrived and the failure messages
// with the servers tried and the way to their settings; what the window lets the user do
// while a download runs, against a server that stalls halfway; the download dialog
// giving up on a server that never answers; and a split day reaching the history and
// the holdings.
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/document/market_document.h"
#include "core/download/exchange.h"
#include "core/store/delisted_maintenance.h"
#include "core/store/price_text.h"
#include "core/store/prices_file.h"
#include "e2e_processes.h"
#include "feed/service/price_service.h"
#include "test_support.h"
#include "ui/download/download_dialog.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/page_control.h"

using namespace tarnwick;

namespace {

// A price server that announces two days, sends the first, and then says nothing more
// while keeping the connection open: the download waits halfway until it is cancelled.
// With fewer than two days after `after` it does not listen, and port() is 0.
class StallingServer {
 public:
  StallingServer(const std::filesystem::path& days, MarketDate after) {
    const auto records = priced::daysAfter(days, after);
    if (records.size() < 2) return;
    const std::span<const priced::DayRecord> both(records.data(), 2);
    reply_ = priced::priceReply(both);
    reply_.resize(priced::priceReply(both.first(1)).size());  // the header of two, the first day
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* client = server_.nextPendingConnection()) {
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, client] {
          if (client->bytesAvailable() < 2) return;  // the request: the latest stored day
          client->readAll();
          client->write(reinterpret_cast<const char*>(reply_.data()), qint64(reply_.size()));
          sent = true;
        });
      }
    });
  }
  quint16 port() const { return server_.serverPort(); }
  bool sent = false;

 private:
  QTcpServer server_;
  std::vector<std::uint8_t> reply_;
};

// Records every message shown, and whether a download dialog was still on the screen then.
class BoxesWatchingTheDialog final : public MessageBoxes {
 public:
  Answer confirm(QWidget*, const QString&, bool) override { return Answer::No; }
  void error(QWidget* parent, const QString& text) override { shown(parent, text); }
  bool errorOffering(QWidget* parent, const QString& text, const QString&) override {
    shown(parent, text);
    return false;
  }
  bool offer(QWidget* parent, const QString& text, const QString&, const QString&) override {
    shown(parent, text);
    return false;
  }
  void inform(QWidget* parent, const QString& text) override { shown(parent, text); }
  void tell(QWidget* parent, const QString& text) override { shown(parent, text); }
  QStringList messages;
  QList<bool> dialogShown;

 private:
  void shown(QWidget* parent, const QString& text) {
    const auto* dialog = parent->findChild<DownloadDialog*>();
    messages << text;
    dialogShown << (dialog && dialog->isVisible());
  }
};

// Runs `step` on the modal window that `isIt` picks once it is open: it opens inside an
// event loop of its own, so a timer keeps looking for it while `window` lives.
void whenModalOpens(QWidget& window, const std::function<bool(QWidget*)>& isIt,
                    const std::function<void(QWidget*)>& step) {
  auto* poll = new QTimer(&window);
  QObject::connect(poll, &QTimer::timeout, [poll, isIt, step] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !isIt(modal)) return;
    poll->stop();
    poll->deleteLater();
    step(modal);
  });
  poll->start(20);
}

QString failureText(const QString& tried) { return QString(ConnectionFailedMessage) + "\n\n" + tried; }

}  // namespace

class DownloadTest : public QObject {
  Q_OBJECT

  WorkingFolder folder;
  PriceStore saved;
  // The demo market's today, and the window's: a test that runs past midnight still asks
  // for the days the market has.
  const QDate today = QDate::currentDate();
  std::function<CalendarDate()> clock() const {
    return [day = CalendarDate{today.year(), today.month(), today.day()}] { return day; };
  }
  MarketDate lastServed = 0;

  void pointAt(quint16 serverPort, quint16 webPort) {
    QSettings settings(folder.settingsFile(), QSettings::IniFormat);
    settings.clear();
    settings.setValue("PriceServerAddress", "127.0.0.1");
    settings.setValue("PriceServerPort", serverPort);
    settings.setValue("WebHost", "127.0.0.1");
    settings.setValue("WebPort", webPort);
  }

  void setDownloadTimeout(int seconds) {
    QSettings(folder.settingsFile(), QSettings::IniFormat).setValue("DownloadTimeout", seconds);
  }

  QString serviceFolder() const { return QString::fromStdString((folder.path() / "service").string()); }

  // Presses Update against a server that stalls after the first of two days, and waits
  // until that day has arrived; the download then runs until it is cancelled.
  DownloadDialog* stalledUpdate(MainWindow& form, StallingServer& stalling) {
    pointAt(stalling.port(), closedPort());
    QTest::mouseClick(control<QPushButton>(form, "btnUpdate"), Qt::LeftButton);
    [&] { QTRY_VERIFY(stalling.sent); }();
    QTest::qWait(100);  // the first day is merged into the download's copy
    return form.findChild<DownloadDialog*>();
  }

  // Chooses one delisted share and a listed share to take its history over; Combine is on.
  std::pair<std::string, std::string> chooseCombination(MainWindow& form) {
    form.show();
    control<PageControl>(form, "sheetTabs")->setCurrentIndex(2);
    auto* delisted = control<ListBox>(form, "lstDelisted");
    const QString source = delisted->item(0)->text();
    const QString target = QString::fromLatin1(shareName(saved, saved.ShareCount() - 1).c_str());
    clickEntry(delisted, source);
    clickEntry(control<ListBox>(form, "lstAllShares"), target);
    [&] { QVERIFY(control<QPushButton>(form, "btnCombine")->isEnabled()); }();
    return {source.toStdString(), target.toStdString()};
  }

  // Presses Update and waits for the download to end.
  void update(MainWindow& form) {
    auto* button = control<QPushButton>(form, "btnUpdate");
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 30000);
    QTRY_VERIFY(!form.findChild<DownloadDialog*>());
  }

  // The download ended well, without a message, and brought every day served: they follow
  // the latest day saved, and are an unsaved change.
  void checkEveryServedDayArrived(const MainWindow& form, const ScriptedBoxes& boxes) {
    QVERIFY2(boxes.errors.isEmpty(), qPrintable(boxes.errors.join('\n')));
    const int days = QDir(serviceFolder()).entryList({"*.dat"}).size();
    QCOMPARE(storeOf(form).DayDates[DayCount - 1 - days], saved.DayDates[DayCount - 1]);
    QVERIFY(control<QPushButton>(form, "btnSave")->isEnabled());
  }

 private slots:
  void initTestCase() {
    QVERIFY(writeDemoMarket(QString::fromStdString(folder.path().string()), today));
    saved = *loadPricesFile(folder.path(), "dat");
    QVERIFY(QDir(serviceFolder()).entryList({"*.dat"}).size() >= 1);
  }

  void init() { savePricesFile(folder.path(), saved); }

  void downloadsEveryMissingDayFromThePriceServer() {
    PriceService service(serviceFolder());
    QVERIFY(service.serverPort && service.webPort);
    pointAt(service.serverPort, service.webPort);
    ScriptedBoxes boxes;
    auto form = folder.started(boxes, clock());
    update(*form);
    QVERIFY(storeOf(*form).DayDates[DayCount - 1] > saved.DayDates[DayCount - 1]);
    checkEveryServedDayArrived(*form, boxes);
    QCOMPARE(*loadPricesFile(folder.path(), "dat"), saved);  // nothing written until Save
    QTest::mouseClick(control<QPushButton>(*form, "btnSave"), Qt::LeftButton);
    QVERIFY(!control<QPushButton>(*form, "btnSave")->isEnabled());
    QCOMPARE(*loadPricesFile(folder.path(), "dat"), storeOf(*form));
  }

  void refusedServerFallsBackToTheServerTheWebHostNames() {
    PriceService service(serviceFolder());
    pointAt(closedPort(), service.webPort);
    ScriptedBoxes boxes;
    auto form = folder.started(boxes, clock());
    update(*form);
    QVERIFY2(boxes.errors.isEmpty(), qPrintable(boxes.errors.join('\n')));
    QVERIFY(storeOf(*form).DayDates[DayCount - 1] > saved.DayDates[DayCount - 1]);
    const QByteArray key = QSettings(folder.settingsFile(), QSettings::IniFormat).value("Key").toByteArray();
    QCOMPARE(key.size(), 6);
    const auto location =
        decodeServerLocation(std::span<const std::uint8_t, 6>(reinterpret_cast<const std::uint8_t*>(key.data()), 6));
    QVERIFY(location);
    QCOMPARE(location->port, service.serverPort);
  }

  void webHostNamingTheSameServerServesTheDayFiles() {
    const quint16 dead = closedPort();
    PriceService service(serviceFolder(), {"--location", QString("127.0.0.1:%1").arg(dead)});
    pointAt(dead, service.webPort);
    ScriptedBoxes boxes;
    auto form = folder.started(boxes, clock());
    update(*form);
    QVERIFY2(boxes.errors.isEmpty(), qPrintable(boxes.errors.join('\n')));
    QVERIFY(storeOf(*form).DayDates[DayCount - 1] > saved.DayDates[DayCount - 1]);
    QVERIFY(control<QPushButton>(*form, "btnSave")->isEnabled());
  }

  // The message names the price server that refused and the web host that could not be
  // reached either.
  void nothingReachableShowsTheConnectionMessage() {
    const quint16 server = closedPort(), web = closedPort();
    pointAt(server, web);
    ScriptedBoxes boxes;
    auto form = folder.started(boxes, clock());
    update(*form);
    QCOMPARE(boxes.errors, QStringList{failureText(QString("Tried the price server at 127.0.0.1:%1 and the web "
                                                           "host at 127.0.0.1:%2.")
                                                       .arg(server)
                                                       .arg(web))});
    QCOMPARE(storeOf(*form), saved);
    QVERIFY(!control<QPushButton>(*form, "btnSave")->isEnabled());
  }

  void noNewDayYetSaysSo() {
    QTemporaryDir empty;
    PriceService service(empty.path());
    pointAt(service.serverPort, service.webPort);
    ScriptedBoxes boxes;
    auto form = folder.started(boxes, clock());
    update(*form);
    // No failure: information, not an error.
    QCOMPARE(boxes.informed, QStringList{NotYetAvailableMessage});
    QVERIFY(boxes.errors.isEmpty());
    QCOMPARE(storeOf(*form), saved);
  }

  void cancelPutsTheStoreBack() {
    PriceService service(serviceFolder());
    pointAt(service.serverPort, service.webPort);
    ScriptedBoxes boxes;
    auto form = folder.started(boxes, clock());
    auto* button = control<QPushButton>(*form, "btnUpdate");
    QTest::mouseClick(button, Qt::LeftButton);
    auto* dialog = form->findChild<DownloadDialog*>();
    QVERIFY(dialog);
    QVERIFY(!button->isEnabled());
    control<QPushButton>(*dialog, "btnCancel")->click();
    QTRY_VERIFY(button->isEnabled());
    QCOMPARE(storeOf(*form), saved);
    QVERIFY(boxes.errors.isEmpty());
  }

  // While a download runs nothing may change or write the prices: a Save pressed then
  // would write a half-downloaded store. Cancel leaves the prices exactly as they were,
  // the unsaved Delete included, and a Save afterwards writes just that.
  void aStalledDownloadKeepsThePricesAsTheyWere() {
    StallingServer stalling(folder.path() / "service", saved.DayDates[DayCount - 1]);
    QVERIFY2(stalling.port(), "the demo market has fewer than two new days");
    ScriptedBoxes boxes;
    auto form = folder.started(boxes, clock());
    form->show();
    control<PageControl>(*form, "sheetTabs")->setCurrentIndex(2);
    clickEntry(control<ListBox>(*form, "lstDelisted"), control<ListBox>(*form, "lstDelisted")->item(0)->text());
    QTest::mouseClick(control<QPushButton>(*form, "btnDelete"), Qt::LeftButton);
    const PriceStore before = storeOf(*form);
    const QByteArray dat = folder.readBytes("tarnwick.dat"), bak = folder.readBytes("tarnwick.bak");
    auto* save = control<QPushButton>(*form, "btnSave");
    QVERIFY(save->isEnabled());

    DownloadDialog* dialog = stalledUpdate(*form, stalling);
    QVERIFY(dialog && dialog->isVisible());
    for (const char* name : {"btnSave", "btnRevert", "btnUpdate", "btnDelete", "btnCombine", "btnSelectAll"})
      QVERIFY2(!control<QPushButton>(*form, name)->isEnabled(), name);
    QTest::mouseClick(save, Qt::LeftButton);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(folder.readBytes("tarnwick.dat"), dat);
    QCOMPARE(folder.readBytes("tarnwick.bak"), bak);
    QCOMPARE(storeOf(*form), before);  // the live prices wait for the end of the download

    QTest::mouseClick(control<QPushButton>(*dialog, "btnCancel"), Qt::LeftButton);
    QTRY_VERIFY(control<QPushButton>(*form, "btnUpdate")->isEnabled());
    QCOMPARE(storeOf(*form), before);
    QVERIFY(save->isEnabled() && control<QPushButton>(*form, "btnRevert")->isEnabled());
    QCOMPARE(folder.readBytes("tarnwick.dat"), dat);
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(*loadPricesFile(folder.path(), "dat"), before);
    QCOMPARE(folder.readBytes("tarnwick.bak"), dat);
    QVERIFY2(boxes.errors.isEmpty(), qPrintable(boxes.errors.join('\n')));
  }

  // A download that ends well refills the Delisted? list, so nothing is selected there and
  // Combine is off: it cannot take another share's history (slot 0's) for a share's.
  void combineAfterADownloadNeedsANewChoice() {
    PriceService service(serviceFolder());
    pointAt(service.serverPort, service.webPort);
    ScriptedBoxes boxes;
    auto form = folder.started(boxes, clock());
    chooseCombination(*form);
    update(*form);
    auto* combine = control<QPushButton>(*form, "btnCombine");
    QVERIFY(control<ListBox>(*form, "lstDelisted")->selectedItems().isEmpty());
    QVERIFY(!combine->isEnabled() && !control<QPushButton>(*form, "btnDelete")->isEnabled());
    const PriceStore downloaded = storeOf(*form);
    QVERIFY(downloaded.DayDates[DayCount - 1] > saved.DayDates[DayCount - 1]);
    QTest::mouseClick(combine, Qt::LeftButton);
    QCOMPARE(storeOf(*form), downloaded);
  }

  // After Cancel the prices and the choice are as they were, so Combine does what the
  // user chose before Update.
  void combineAfterACancelTakesTheChosenShare() {
    StallingServer stalling(folder.path() / "service", saved.DayDates[DayCount - 1]);
    QVERIFY2(stalling.port(), "the demo market has fewer than two new days");
    ScriptedBoxes boxes;
    auto form = folder.started(boxes, clock());
    const auto [source, target] = chooseCombination(*form);
    DownloadDialog* dialog = stalledUpdate(*form, stalling);
    QVERIFY(dialog);
    QTest::mouseClick(control<QPushButton>(*dialog, "btnCancel"), Qt::LeftButton);
    QTRY_VERIFY(control<QPushButton>(*form, "btnUpdate")->isEnabled());
    QCOMPARE(storeOf(*form), saved);

    PriceStore expected = saved;
    QVERIFY(combineHistory(expected, findShare(saved, source).value(), findShare(saved, target).value()));
    auto* combine = control<QPushButton>(*form, "btnCombine");
    QVERIFY(combine->isEnabled());
    QTest::mouseClick(combine, Qt::LeftButton);
    QCOMPARE(storeOf(*form), expected);
  }

  // The dialog opens in the middle of the screen wherever the window stands, and its close
  // box ends the download as Cancel does: the day already merged is dropped.
  void dialogIsCentredAndItsCloseBoxCancels() {
    StallingServer stalling(folder.path() / "service", saved.DayDates[DayCount - 1]);
    QVERIFY2(stalling.port(), "the demo market has fewer than two new days");
    ScriptedBoxes boxes;
    auto form = folder.started(boxes, clock());
    form->show();
    form->move(0, 0);
    DownloadDialog* dialog = stalledUpdate(*form, stalling);
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->frameGeometry().center(), dialog->screen()->availableGeometry().center());
    QVERIFY2(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint), "the dialog has a close box");

    QCloseEvent closeBox;
    QApplication::sendEvent(dialog, &closeBox);
    QTRY_VERIFY(control<QPushButton>(*form, "btnUpdate")->isEnabled());
    QTRY_VERIFY(!form->findChild<DownloadDialog*>());
    QCOMPARE(storeOf(*form), saved);
    QVERIFY2(boxes.errors.isEmpty(), qPrintable(boxes.errors.join('\n')));
  }

  // A server that takes the connection and then says nothing: the dialog shows whom it is
  // waiting for and for how long, and after the DownloadTimeout setting's seconds without
  // progress the server counts as unreachable; with no web host either, the download ends
  // as a failed connection does.
  void aSilentServerEndsAsAFailedConnection() {
    SilentServer silent;
    const quint16 web = closedPort();
    pointAt(silent.port(), web);
    setDownloadTimeout(3);
    ScriptedBoxes boxes;
    auto form = folder.started(boxes, clock());
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(control<QPushButton>(*form, "btnUpdate"), Qt::LeftButton);
    auto* dialog = form->findChild<DownloadDialog*>();
    QVERIFY(dialog);
    auto* waiting = control<QLabel>(*dialog, "lblWaiting");
    const QString endpoint = QString("127.0.0.1:%1").arg(silent.port());
    QTRY_COMPARE(control<QLabel>(*dialog, "lblMessage")->text(), QString("Talking with server"));
    QCOMPARE(waiting->text(), endpoint);
    QTRY_COMPARE(waiting->text(), endpoint + "\nno answer for 1 of 3 s");
    QTRY_COMPARE(waiting->text(), endpoint + "\nno answer for 2 of 3 s");

    QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(*form, "btnUpdate")->isEnabled(), 10000);
    QVERIFY2(clock.elapsed() >= 3000, qPrintable(QString("gave up after %1 ms").arg(clock.elapsed())));
    QCOMPARE(boxes.errors, QStringList{failureText(QString("Tried the price server at %1 and the web host at 127.0.0.1:%2.")
                                                       .arg(endpoint)
                                                       .arg(web))});
    QCOMPARE(storeOf(*form), saved);
    QVERIFY(!control<QPushButton>(*form, "btnSave")->isEnabled());
  }

  // A price server that takes the connection and keeps quiet counts as one that cannot be
  // reached: after the timeout the download goes on to the web host and brings every day.
  void aSilentServerFallsBackToTheWebHost() {
    SilentServer silent;
    PriceService service(serviceFolder());
    pointAt(silent.port(), service.webPort);
    setDownloadTimeout(1);
    ScriptedBoxes boxes;
    auto form = folder.started(boxes, clock());
    update(*form);
    checkEveryServedDayArrived(*form, boxes);
  }

  // The message about how a download ended comes once the dialog has gone: the dialog
  // stays on top and would stand over it.
  void theEndMessageComesAfterTheDialogCloses() {
    pointAt(closedPort(), closedPort());
    BoxesWatchingTheDialog boxes;
    MainWindow form(WindowEnvironment{folder.path(), folder.settingsFile(), &boxes, clock()});
    QVERIFY(form.startUp());
    form.show();
    QTest::mouseClick(control<QPushButton>(form, "btnUpdate"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.messages.isEmpty(), 10000);
    QCOMPARE(boxes.messages.size(), 1);
    QVERIFY2(boxes.messages[0].startsWith(ConnectionFailedMessage), qPrintable(boxes.messages[0]));
    QCOMPARE(boxes.dialogShown, QList<bool>{false});
  }

  // An Update that brings a consolidation's day applies it to the share's earlier prices
  // and to its holdings in both portfolios, says so with the days, and Revert takes it back.
  void aSplitDayReachesTheHistoryAndTheHoldings() {
    const QStringList days = QDir(serviceFolder()).entryList({"*.dat"}, QDir::Files, QDir::Name);
    QVERIFY(days.size() > 1);
    const MarketDate splitDay = makeMarketDate({2000 + days[1].left(2).toInt(), days[1].mid(2, 2).toInt(),
                                                days[1].mid(4, 2).toInt()});
    int slot = saved.DelistedCount;  // a share whose prices fit ten times over
    while (*std::max_element(saved.row(slot).begin(), saved.row(slot).end()) > 1600) ++slot;
    const std::string share = shareName(saved, slot);
    folder.writeBytes("service/splits.csv", QByteArray::fromStdString(SplitsHeader + splitRecordLine({splitDay, share, {1, 10}})));
    PortfolioRow holding;
    holding[NameColumn] = share;
    holding[PricePaidColumn] = "41";
    holding[PurchaseDateColumn] = "1/6/2025";
    holding[SharesColumn] = "1000";
    for (const char* base : {"portfolio", "portfolio2"}) QVERIFY(savePortfolio(folder.path(), base, {}, {holding}).ok);

    PriceService service(serviceFolder());
    pointAt(service.serverPort, service.webPort);
    ScriptedBoxes boxes;
    auto form = folder.started(boxes, clock());
    update(*form);
    QFile::remove(serviceFolder() + "/splits.csv");
    QTRY_COMPARE(boxes.informed.size(), 1);
    const QString said = boxes.informed[0];
    QVERIFY2(said.contains(QString::fromStdString(share).trimmed() + ": 1-for-10 consolidation from "), qPrintable(said));
    QVERIFY2(said.contains("Portfolio 1: 1000 shares at 41p became 100 shares at 410p\n"
                           "Portfolio 2: 1000 shares at 41p became 100 shares at 410p"),
             qPrintable(said));
    const int newDays = int(days.size());
    QCOMPARE(storeOf(*form).row(slot)[DayCount - 1 - newDays], *priceAfterSplit(saved.row(slot)[DayCount - 1], {1, 10}));
    QCOMPARE(form->document().portfolio().holdings.at(0)[SharesColumn], std::string("100"));

    boxes.answers = {MessageBoxes::Answer::Yes};
    QTest::mouseClick(control<QPushButton>(*form, "btnRevert"), Qt::LeftButton);
    QCOMPARE(storeOf(*form), saved);
    QCOMPARE(form->document().portfolio().holdings.at(0)[PricePaidColumn], std::string("41"));
    QTest::mouseClick(control<QPushButton>(*form, "btnSave"), Qt::LeftButton);
    const PortfolioLoad other = loadPortfolio(folder.path(), "portfolio2", saved);
    QCOMPARE(other.portfolio.rows.at(0)[SharesColumn], std::string("1000"));
    QFile::remove(QString::fromStdString((folder.path() / "portfolio.dat").string()));
    QFile::remove(QString::fromStdString((folder.path() / "portfolio2.dat").string()));
    QFile::remove(QString::fromStdString((folder.path() / "portfolio.bak").string()));
    QFile::remove(QString::fromStdString((folder.path() / "portfolio2.bak").string()));
  }

  // An Update judges the folder's alert rules on the days it brought: the alert that fired
  // is named with the days and logged once, a rule that does not read is named, and the
  // same days brought again fire nothing twice.
  void theNewDaysAlertsAreNamedAndLoggedOnce() {
    PriceService service(serviceFolder());
    pointAt(service.serverPort, service.webPort);
    ScriptedBoxes boxes;
    auto form = folder.started(boxes);
    update(*form);
    // A share that rose on the first day that arrived, and the close it rose from.
    const PriceStore& arrived = storeOf(*form);
    const int firstNew = DayCount - QDir(serviceFolder()).entryList({"*.dat"}).size();
    int slot = arrived.DelistedCount;
    while (arrived.row(slot)[std::size_t(firstNew)] <= arrived.row(slot)[std::size_t(firstNew - 1)]) ++slot;
    const std::string share = QString::fromStdString(shareName(arrived, slot)).trimmed().toStdString();
    const std::string rule = share + " above " + priceText(arrived.row(slot)[std::size_t(firstNew - 1)]);
    folder.writeBytes("alerts.txt", QByteArray::fromStdString(rule + "\nmarket sideways\n"));

    for (int time = 0; time < 2; ++time) {
      boxes.answers = {MessageBoxes::Answer::Yes};
      QTest::mouseClick(control<QPushButton>(*form, "btnRevert"), Qt::LeftButton);
      boxes.informed.clear();
      update(*form);
      QTRY_COMPARE(boxes.informed.size(), 1);
      const QString said = boxes.informed[0];
      QCOMPARE(said.contains(QString::fromStdString(share + " ") ) && said.contains("Alerts:"), time == 0);
      QVERIFY2(said.contains("alerts.txt line 2: \"sideways\" is no condition"), qPrintable(said));
    }
    const QString log = QString::fromUtf8(folder.readBytes("alerts.log"));
    QCOMPARE(log.count(QString::fromStdString("," + rule + ",")), 1);
    QFile::remove(QString::fromStdString((folder.path() / "alerts.txt").string()));
    QFile::remove(QString::fromStdString((folder.path() / "alerts.log").string()));
  }

  // An Update that brought days says how many and which, once the dialog has gone, in
  // the window's date style.
  void theDaysThatArrivedAreNamed() {
    PriceService service(serviceFolder());
    pointAt(service.serverPort, service.webPort);
    BoxesWatchingTheDialog boxes;
    MainWindow form(WindowEnvironment{folder.path(), folder.settingsFile(), &boxes, clock()});
    QVERIFY(form.startUp());
    form.show();
    QTest::mouseClick(control<QPushButton>(form, "btnUpdate"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.messages.isEmpty(), 30000);

    const int days = QDir(serviceFolder()).entryList({"*.dat"}).size();
    QVERIFY(days > 1);
    const PriceStore& store = storeOf(form);
    QCOMPARE(store.DayDates[DayCount - 1 - days], saved.DayDates[DayCount - 1]);
    QCOMPARE(boxes.messages,
             QStringList{QString("%1 market days arrived: %2 to %3")
                             .arg(days)
                             .arg(QString::fromStdString(marketDateText(store.DayDates[DayCount - days])))
                             .arg(QString::fromStdString(marketDateText(store.DayDates[DayCount - 1])))});
    QCOMPARE(boxes.dialogShown, QList<bool>{false});
  }

  // A failed Update's box names the server tried and offers Price Service Settings...,
  // which opens the settings on the endpoints the download used.
  void aFailedUpdateOpensThePriceServiceSettings() {
    SilentServer silent;
    const quint16 web = closedPort();
    pointAt(silent.port(), web);
    setDownloadTimeout(1);
    QtMessageBoxes boxes;
    MainWindow form(WindowEnvironment{folder.path(), folder.settingsFile(), &boxes, clock()});
    QVERIFY(form.startUp());
    form.show();

    QString boxText, serverPort, webPort;
    QStringList buttons;
    bool settingsOpened = false;
    whenModalOpens(
        form, [](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
        [&](QWidget* modal) {
          auto* box = static_cast<QMessageBox*>(modal);
          boxText = box->text();
          QAbstractButton* settings = nullptr;
          for (QAbstractButton* button : box->buttons()) {
            buttons << button->text();
            if (button->text() == "Price Service Settings...") settings = button;
          }
          if (settings)
            QTest::mouseClick(settings, Qt::LeftButton);
          else
            box->reject();
        });
    whenModalOpens(
        form, [](QWidget* modal) { return modal->objectName() == "frmServiceSettings"; },
        [&](QWidget* dialog) {
          settingsOpened = true;
          serverPort = control<QLineEdit>(*dialog, "edtServerPort")->text();
          webPort = control<QLineEdit>(*dialog, "edtWebPort")->text();
          static_cast<QDialog*>(dialog)->reject();
        });
    QTest::mouseClick(control<QPushButton>(form, "btnUpdate"), Qt::LeftButton);

    QTRY_VERIFY_WITH_TIMEOUT(settingsOpened, 15000);
    QCOMPARE(boxText, failureText(QString("Tried the price server at 127.0.0.1:%1 and the web host at 127.0.0.1:%2.")
                                      .arg(silent.port())
                                      .arg(web)));
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Close", "Price Service Settings..."}));
    QCOMPARE(serverPort, QString::number(silent.port()));
    QCOMPARE(webPort, QString::number(web));
    QTRY_VERIFY(control<QPushButton>(form, "btnUpdate")->isEnabled());
    QCOMPARE(storeOf(form), saved);
  }
};

QTEST_MAIN(DownloadTest)
#include "download_test.moc"
