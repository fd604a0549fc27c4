// Open Prices Folder... in the window: a folder without prices is refused with the
// reason; the unsaved changes of the folder open are saved, dropped or kept as the answer
// to "Save changes?" says; and the folder opened is the one the next start opens.
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "places/prices_folder.h"
#include "test_support.h"
#include "ui/widgets/list_box.h"

using namespace tarnwick;
using Answer = MessageBoxes::Answer;
Q_DECLARE_METATYPE(Answer)

namespace {

QString text(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The window's title names the folder it works in.
bool titleNames(const MainWindow& form, const std::filesystem::path& folder) {
  const QString title = form.windowTitle();
  return title.startsWith("Tarnwick - ") && title.endsWith('/' + QFileInfo(text(folder)).fileName());
}

QString rememberedFolder(const WorkingFolder& folder) {
  return QSettings(folder.settingsFile(), QSettings::IniFormat).value(PricesFolderSetting).toString();
}

}  // namespace

class PricesFolderTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Chosen from the Update button's menu with the mouse: the window stays on its prices.
  void aFolderWithoutPricesIsRefusedWithTheReason() {
    WorkingFolder here;
    here.writePrices(sampleStore(3, 0));
    QTemporaryDir empty;
    ScriptedBoxes boxes;
    auto form = here.started(boxes);
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(titleNames(*form, here.path()));

    auto* update = control<QPushButton>(*form, "btnUpdate");
    const QPoint at = update->rect().center();
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY2(menu, "the Update button's menu is open");
      QAction* entry = menu->findChild<QAction*>("openPricesFolderAction");
      QVERIFY(entry && entry->text() == "Open Prices Folder...");
      chooseFolderWhenAsked(*form, empty.path());
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    });
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, update->mapToGlobal(at));
    QApplication::sendEvent(update, &rightClick);

    QTRY_COMPARE(boxes.errors.size(), 1);
    QVERIFY2(
        boxes.errors[0].startsWith(empty.path() + " holds no prices file") && boxes.errors[0].contains("tarnwick.dat"),
        qPrintable(boxes.errors[0]));
    QVERIFY(boxes.asked.isEmpty());
    QVERIFY(titleNames(*form, here.path()));
    QCOMPARE(storeOf(*form), sampleStore(3, 0));
    QVERIFY(rememberedFolder(here).isEmpty());
  }

  // A holding added and not saved when another folder is opened (Ctrl+Shift+O).
  void unsavedChangesAreSavedDroppedOrKept_data() {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("savedBefore");
    QTest::newRow("Cancel stays with the changes") << Answer::Cancel << false << false;
    QTest::newRow("No drops them") << Answer::No << true << false;
    QTest::newRow("Yes saves them first") << Answer::Yes << true << true;
  }

  void unsavedChangesAreSavedDroppedOrKept() {
    QFETCH(Answer, answer);
    QFETCH(bool, opened);
    QFETCH(bool, savedBefore);
    WorkingFolder here, there;
    here.writePrices(sampleStore(3, 0));
    const PriceStore thereStore = sampleStore(6, 1, {"GONE", "ALPHA", "BRAVO"});
    there.writePrices(thereStore);
    ScriptedBoxes boxes;
    auto form = here.started(boxes);
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    clickEntry(control<ListBox>(*form, "lstAllShares"), "S1       ");
    QTest::mouseClick(control<QPushButton>(*form, "btnAdd"), Qt::LeftButton);
    QVERIFY(portfolioUnsaved(*form));

    boxes.answers = {answer};
    chooseFolderWhenAsked(*form, text(there.path()));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);

    QCOMPARE(boxes.asked, QStringList{"Save changes?"});
    QVERIFY(boxes.errors.isEmpty());
    QCOMPARE(here.exists("portfolio.dat"), savedBefore);
    QCOMPARE(titleNames(*form, there.path()), opened);
    QCOMPARE(storeOf(*form) == thereStore, opened);
    QCOMPARE(portfolioUnsaved(*form), !opened);
    QCOMPARE(control<ListBox>(*form, "lstAllShares")->count(),
             (opened ? thereStore : sampleStore(3, 0)).ShareCount() + 1);
    QCOMPARE(control<QPushButton>(*form, "btnSave")->isEnabled(), !opened);
    QCOMPARE(rememberedFolder(here), opened ? text(there.path()) : QString());
    if (!opened) return;

    // The next start, from the desktop's menu, opens it again (once this window has gone).
    form.reset();
    const std::filesystem::path next = startFolder(QSettings(here.settingsFile(), QSettings::IniFormat));
    QCOMPARE(next, there.path());
    MainWindow restarted({next, here.settingsFile(), &boxes});
    QVERIFY(restarted.startUp());
    QVERIFY(titleNames(restarted, there.path()));
    QCOMPARE(storeOf(restarted), thereStore);
  }
};

QTEST_MAIN(PricesFolderTest)
#include "prices_folder_test.moc"
