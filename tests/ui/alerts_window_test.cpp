// Alerts in the window: the Alerts sheet lists alerts.log newest first, a chosen alert
// shows its share, and the list follows the file on disk, an Update and the folder open;
// the Alert Rules dialog names the lines that do not read as they are typed, builds a
// rule that reads, saves the file whole with its comments, or says why it could not; and
// "Alert Me When..." on a share's menu opens it set to that share.
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "feed/demo/demo_folder.h"
#include "places/folder_lock.h"
#include "support/write_protected_folder.h"
#include "test_support.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/page_control.h"

using namespace tarnwick;
using Answer = MessageBoxes::Answer;

namespace {

constexpr int AlertsPage = 5;

// The shares: OLD has left the market; CAF\xC9 is stored in Windows-1252.
PriceStore alertsStore() {
  PriceStore store = sampleStore(6, 1);
  store.NameBlock = padName("OLD") + padName("BRACK") + padName("CAF\xC9") + padName("KESH") + padName("VOD") +
                    padName("WWWWWWWWW");
  return store;
}

// UTF-8, as the log is written; one line another program broke.
const QByteArray Log =
    "date,share,rule,close,detail\n"
    "2026-12-01,VOD,VOD below 60,58\xC2\xBD,below 60p\n"
    "2026-12-01,BRACK,holdings crosses-below long,410,the long average is 415p\n"
    "2026-12-02,CAF\xC3\x89,market new-high 12,120,the highest close of the last 12 months\n"
    "2026-12-02,VOD,VOD below\n"
    "2026-12-02,WWWWWWWWW,WWWWWWWWW crosses-below short,75\xC2\xBC,the short average is 80p\n";

QStringList entries(const QListWidget* list) {
  QStringList texts;
  for (int at = 0; at < list->count(); ++at) texts << list->item(at)->text();
  return texts;
}

QString title(const MainWindow& form) { return control<QLabel>(form, "lblGraphTitle")->text(); }

void showAlertsSheet(MainWindow& form) {
  auto* pages = control<PageControl>(form, "sheetTabs");
  QCOMPARE(pages->tabText(AlertsPage), QString("Alerts"));
  QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(AlertsPage).center());
  QCOMPARE(pages->currentIndex(), AlertsPage);
}

// Runs `work` on the dialog of that name once it has opened in its own event loop, and
// closes it afterwards if `work` left it open (as a failed check does).
void whenDialogOpens(QObject& owner, const char* name, std::function<void(QDialog*)> work) {
  auto* poll = new QTimer(&owner);
  QObject::connect(poll, &QTimer::timeout, [poll, name, work] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog->objectName() != name) return;
    poll->stop();
    poll->deleteLater();
    work(dialog);
    if (dialog->isVisible()) dialog->done(QDialog::Rejected);
  });
  poll->start(20);
}

// Right-clicks as a real right click arrives (a press, then the context menu event) and
// chooses the command of that text in the menu that opens.
void rightClickCommand(QWidget* area, QPoint at, const QString& command) {
  QTest::mousePress(area, Qt::RightButton, {}, at);
  QTimer::singleShot(0, area, [command] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* action : menu->actions())
      if (action->text() == command)
        return QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    menu->close();
  });
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, area->mapToGlobal(at));
  QApplication::sendEvent(area, &rightClick);
  QTest::mouseRelease(area, Qt::RightButton, {}, at);
}

template <class Control>
Control* inDialog(const QDialog* dialog, const char* name) {
  auto* found = dialog->findChild<Control*>(name);
  if (!found) qFatal("the dialog has no control \"%s\"", name);
  return found;
}

QStringList problems(const QDialog* dialog) {
  QStringList texts;
  const auto* list = inDialog<QListWidget>(dialog, "lstRuleProblems");
  for (int at = 0; at < list->count(); ++at) texts << list->item(at)->text();
  return texts;
}

// Opens the drop-down list and clicks its entry, as the user chooses one.
void choose(QComboBox* box, const QString& entry) {
  box->showPopup();
  QAbstractItemView* view = box->view();
  const QModelIndex index = box->model()->index(box->findText(entry), 0);
  view->scrollTo(index);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

}  // namespace

class AlertsWindowTest : public QObject {
  Q_OBJECT

  ScriptedBoxes boxes;

  std::unique_ptr<MainWindow> shown(const WorkingFolder& folder) {
    auto form = folder.started(boxes);
    form->show();
    return form;
  }

 private slots:
  void init() { boxes = ScriptedBoxes(); }

  // Newest first, every text whole at the window's design size; a click or the arrow keys
  // on an alert show its share, the name as the store holds it.
  void theSheetListsTheLogNewestFirstAndAChosenAlertShowsItsShare() {
    WorkingFolder folder;
    folder.writePrices(alertsStore());
    folder.writeBytes("alerts.log", Log);
    auto form = shown(folder);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    showAlertsSheet(*form);
    auto* list = control<QListWidget>(*form, "lstAlerts");
    const QStringList listed{QString::fromUtf8("2/12/26  WWWWWWWWW  75\xC2\xBCp\nWWWWWWWWW crosses-below short"),
                             QString::fromUtf8("2/12/26  CAF\xC3\x89  120p\nmarket new-high 12"),
                             "1/12/26  BRACK  410p\nholdings crosses-below long",
                             QString::fromUtf8("1/12/26  VOD  58\xC2\xBDp\nVOD below 60")};
    QCOMPARE(entries(list), listed);
    QCOMPARE(control<QLabel>(*form, "lblAlerts")->text(), QString("Alerts (4), 1 line does not read"));
    QVERIFY(control<QLabel>(*form, "lblAlerts")->toolTip().startsWith("Line 5 of alerts.log"));

    const QFontMetrics metrics(list->font());
    const int room =
        list->viewport()->width() - 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (const QString& entry : listed)
      for (const QString& line : entry.split('\n')) QVERIFY2(metrics.horizontalAdvance(line) <= room, qPrintable(line));
    QVERIFY(2 * metrics.lineSpacing() <= list->visualItemRect(list->item(0)).height());

    clickEntry(list, listed[3]);
    QVERIFY2(title(*form).startsWith("VOD "), qPrintable(title(*form)));
    QCOMPARE(control<QLabel>(*form, "lblAlertDetail")->text(),
             QString::fromUtf8("VOD closed at 58\xC2\xBDp on 1/12/26: below 60p"));
    QTest::keyClick(list, Qt::Key_Up);
    QVERIFY2(title(*form).startsWith("BRACK "), qPrintable(title(*form)));
    QTest::keyClick(list, Qt::Key_Up);
    QVERIFY2(title(*form).startsWith(QString::fromUtf8("CAF\xC3\x89 ")), qPrintable(title(*form)));
    QCOMPARE(control<ListBox>(*form, "lstAllShares")->currentText().trimmed(), QString::fromUtf8("CAF\xC3\x89"));
    QTest::keyClick(list, Qt::Key_F1);
    QVERIFY(helpWindow(*form));
    QCOMPARE(helpWindow(*form)->source().toString(), QString("qrc:/help/topics/470.html"));

    // The share chosen elsewhere chooses its newest alert here.
    clickEntry(control<ListBox>(*form, "lstAllShares"), padName("VOD").c_str());
    QCOMPARE(list->currentRow(), 3);
  }

  // Written by another program while the window is open (made, appended to, replaced
  // whole), the log is listed again without an Update; another folder lists its own.
  void theListFollowsTheLogOnDiskAndTheFolder() {
    WorkingFolder folder, other;
    folder.writePrices(alertsStore());
    other.writePrices(alertsStore());
    other.writeBytes("alerts.log", Log);
    auto form = shown(folder);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    showAlertsSheet(*form);
    auto* list = control<QListWidget>(*form, "lstAlerts");
    auto* detail = control<QLabel>(*form, "lblAlertDetail");
    QCOMPARE(list->count(), 0);
    QVERIFY(detail->isVisible() && detail->text().contains("Alert Rules..."));

    folder.writeBytes("alerts.log", "date,share,rule,close,detail\n2026-12-01,VOD,VOD below 60,58,below 60p\n");
    QTRY_COMPARE(list->count(), 1);
    QVERIFY(!detail->isVisible());
    {
      QFile log(QString::fromStdString((folder.path() / "alerts.log").string()));
      QVERIFY(log.open(QIODevice::Append));
      log.write("2026-12-02,KESH,market day-move 5%,130,up 6.2% from 122p\n");
    }
    QTRY_COMPARE(list->count(), 2);
    QVERIFY(list->item(0)->text().startsWith("2/12/26  KESH  130p\n"));
    other.writeBytes("replacement", Log);
    std::filesystem::rename(other.path() / "replacement", folder.path() / "alerts.log");
    QTRY_COMPARE(list->count(), 4);

    std::filesystem::remove(other.path() / "alerts.log");
    other.writeBytes("alerts.log", "2026-12-03,BRACK,BRACK above 400,420,above 400p\n");
    chooseFolderWhenAsked(*form, QString::fromStdString(other.path().string()));
    QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(form->document().folder(), other.path());
    QCOMPARE(entries(list), QStringList{"3/12/26  BRACK  420p\nBRACK above 400"});
  }

  // The alerts an Update fires on the days it brings are listed as soon as it ends: those
  // the box that names the days lists. (The demo market's days, from its own service.)
  void anUpdateListsTheAlertsItFiredAndNotifiesThemOnce() {
    WorkingFolder folder;
    demo::MarketOptions options;
    options.today = localToday();
    options.shareCount = 200;
    QVERIFY(demo::writeDemoFolder(folder.path(), demo::generateMarket(options)).ok);
    folder.writeBytes("alerts.txt", "market day-move 3%\n");
    auto form = shown(folder);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    showAlertsSheet(*form);
    auto* list = control<QListWidget>(*form, "lstAlerts");
    QCOMPARE(list->count(), 0);
    QTest::mouseClick(control<QPushButton>(*form, "btnUpdate"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.informed.isEmpty(), 60000);
    const qsizetype fired = boxes.informed.last().count(": market day-move 3% (");
    QVERIFY2(fired > 0, qPrintable(boxes.informed.last()));
    QCOMPARE(list->count(), fired);
    // One desktop notification for the evening, counting every alert.
    QCOMPARE(boxes.notified.size(), 1);
    QVERIFY2(boxes.notified.front().startsWith(QString::number(fired) + (fired == 1 ? " alert " : " alerts ")),
             qPrintable(boxes.notified.front()));
  }

  // From the Update button's menu: a line that does not read is named with its number as
  // it is typed; the builder appends a rule that reads; Save asks about the line that
  // does not read and writes the file, its comment kept. A save that fails says why and
  // keeps the text.
  void theRulesAreCheckedBuiltAndSaved() {
    WorkingFolder folder;
    folder.writePrices(alertsStore());
    folder.writeBytes("alerts.txt", "# mine\nVOD below 60\n");
    auto form = shown(folder);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    bool done = false;
    whenDialogOpens(*form, "AlertRulesDialog", [&](QDialog* dialog) {
      auto* rules = inDialog<QPlainTextEdit>(dialog, "edtRules");
      QCOMPARE(rules->toPlainText(), QString("# mine\nVOD below 60\n"));
      QCOMPARE(inDialog<QLabel>(dialog, "lblRuleCheck")->text(), QString("Every line reads: 1 rule."));
      rules->moveCursor(QTextCursor::End);
      QTest::keyClicks(rules, "holdings falls 15");
      QTest::keyClick(rules, Qt::Key_Return);
      QTest::keyClicks(rules, "NOSUCH above 10");
      QCOMPARE(problems(dialog),
               (QStringList{"line 3: \"falls\" wants a whole percentage from 1% to 1000%, such as 15%",
                            "line 4: these prices hold no share \"NOSUCH\"; the rule waits for one of that name"}));
      QVERIFY(inDialog<QLabel>(dialog, "lblRuleCheck")->text().startsWith("One line does not read (line 3);"));

      auto* subject = inDialog<QComboBox>(dialog, "cboAlertSubject");
      subject->lineEdit()->selectAll();
      QTest::keyClicks(subject->lineEdit(), "KESH");
      choose(inDialog<QComboBox>(dialog, "cboAlertCondition"), "day-move");
      auto* add = inDialog<QPushButton>(dialog, "btnAddRule");
      QVERIFY2(!add->isEnabled(), "no percentage yet");
      QVERIFY(inDialog<QLabel>(dialog, "lblBuiltRule")->text().contains("percentage"));
      QTest::keyClicks(inDialog<QLineEdit>(dialog, "edtAlertValue"), "5");
      QCOMPARE(inDialog<QLabel>(dialog, "lblBuiltRule")->text(), QString("Add appends: KESH day-move 5%"));
      QTest::mouseClick(add, Qt::LeftButton);
      const QString typed = "# mine\nVOD below 60\nholdings falls 15\nNOSUCH above 10\nKESH day-move 5%\n";
      QCOMPARE(rules->toPlainText(), typed);

      if (const WriteProtectedFolder locked(folder.path()); locked.whyNot().empty()) {
        boxes.answers = {Answer::Yes};
        QTest::mouseClick(inDialog<QPushButton>(dialog, "btnSaveRules"), Qt::LeftButton);
        QCOMPARE(boxes.errors.size(), 1);
        QVERIFY2(boxes.errors[0].startsWith("The alert rules could not be saved: cannot write "),
                 qPrintable(boxes.errors[0]));
        QVERIFY(dialog->isVisible());
        QCOMPARE(rules->toPlainText(), typed);
      } else {
        qWarning("the failed save is not tried: %s", locked.whyNot().c_str());
      }
      boxes.answers = {Answer::Yes};
      QTest::mouseClick(inDialog<QPushButton>(dialog, "btnSaveRules"), Qt::LeftButton);
      QCOMPARE(boxes.asked.last(), QString("One line does not read (line 3). Save the rules anyway? The other rules "
                                           "still work; a line that does not read is passed over."));
      QVERIFY(!dialog->isVisible());
      done = true;
    });
    auto* update = control<QPushButton>(*form, "btnUpdate");
    rightClickCommand(update, update->rect().center(), "Alert Rules...");
    QTRY_VERIFY(done);
    QCOMPARE(folder.readBytes("alerts.txt"),
             QByteArray("# mine\nVOD below 60\nholdings falls 15\nNOSUCH above 10\nKESH day-move 5%\n"));
  }

  // Cancel with changes asks first, and No keeps the dialog; F1 opens its help.
  void cancelAsksBeforeDroppingChanges() {
    WorkingFolder folder;
    folder.writePrices(alertsStore());
    auto form = shown(folder);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    bool done = false;
    whenDialogOpens(*form, "AlertRulesDialog", [&](QDialog* dialog) {
      auto* rules = inDialog<QPlainTextEdit>(dialog, "edtRules");
      QTest::keyClick(rules, Qt::Key_F1);
      auto* help = dialog->findChild<QTextBrowser*>("HelpWindow");
      QVERIFY(help && help->isVisible());
      QCOMPARE(help->source().toString(), QString("qrc:/help/topics/480.html"));
      dialog->activateWindow();
      QTest::keyClicks(rules, "VOD below 60");
      boxes.answers = {Answer::No};
      QTest::keyClick(rules, Qt::Key_Escape);
      QCOMPARE(boxes.asked, QStringList{"Discard the changes to the alert rules?"});
      QVERIFY(dialog->isVisible());
      boxes.answers = {Answer::Yes};
      QTest::keyClick(rules, Qt::Key_Escape);
      QVERIFY(!dialog->isVisible());
      done = true;
    });
    QTest::keyClick(form.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(done);
    QVERIFY(!folder.exists("alerts.txt"));
  }

  // A share's menu opens the rules with the builder set to the share right-clicked.
  void alertMeWhenSetsTheBuilderToTheShare() {
    WorkingFolder folder;
    folder.writePrices(alertsStore());
    auto form = shown(folder);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* shares = control<ListBox>(*form, "lstAllShares");
    clickEntry(shares, padName("VOD").c_str());
    QString subject, focused;
    whenDialogOpens(*form, "AlertRulesDialog", [&](QDialog* dialog) {
      subject = inDialog<QComboBox>(dialog, "cboAlertSubject")->currentText();
      focused = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
    });
    const auto cafe = shares->findItems(QString::fromUtf8("CAF\xC3\x89").leftJustified(NameWidth), Qt::MatchExactly);
    QCOMPARE(cafe.size(), 1);
    shares->scrollToItem(cafe.first());
    rightClickCommand(shares->viewport(), shares->visualItemRect(cafe.first()).center(), "Alert Me When...");
    QTRY_COMPARE(subject, QString::fromUtf8("CAF\xC3\x89"));
    QCOMPARE(focused, QString("cboAlertCondition"));
  }

  // Read-only, the rules are shown and can be neither changed nor saved.
  void aReadOnlyWindowShowsTheRulesButSavesNothing() {
    WorkingFolder folder;
    folder.writePrices(alertsStore());
    folder.writeBytes("alerts.txt", "VOD below 60\n");
    const FolderLock elsewhere = FolderLock::take(folder.path(), "tarnwick");
    QVERIFY(elsewhere.held());
    boxes.answers = {Answer::Yes};  // Open Read-Only
    auto form = shown(folder);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QVERIFY(form->document().readOnly());
    bool done = false;
    whenDialogOpens(*form, "AlertRulesDialog", [&](QDialog* dialog) {
      auto* rules = inDialog<QPlainTextEdit>(dialog, "edtRules");
      QCOMPARE(rules->toPlainText(), QString("VOD below 60\n"));
      QVERIFY(rules->isReadOnly());
      QVERIFY(!dialog->findChild<QPushButton*>("btnSaveRules"));
      QVERIFY(!inDialog<QPushButton>(dialog, "btnAddRule")->isEnabled());
      QTest::keyClicks(rules, "x");
      QTest::keyClick(rules, Qt::Key_Escape);
      QVERIFY(!dialog->isVisible());
      done = true;
    });
    QTest::keyClick(form.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(done);
    QCOMPARE(folder.readBytes("alerts.txt"), QByteArray("VOD below 60\n"));
  }
};

QTEST_MAIN(AlertsWindowTest)
#include "alerts_window_test.moc"
