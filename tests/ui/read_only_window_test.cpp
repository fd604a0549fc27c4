// A window on a folder that another program has open: it names the holder and offers to
// open the folder read-only or to quit, and read-only it works but writes nothing, by
// any way of saving; a folder where no lock file can be made opens read-only, saying why.
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <map>
#include <string>

#include "test_support.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/page_control.h"

using namespace tarnwick;
using Answer = MessageBoxes::Answer;

namespace {

QString pathText(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The question a window asks when this test process holds the folder as "tarnwick".
QString openElsewhereQuestion(const WorkingFolder& folder) {
  return QString("%1 is open in tarnwick (pid %2), which may change its files.\n\nOpen it read-only to look at it "
                 "here: nothing can be saved in this window. Or quit, and open it again once the other has closed it.")
      .arg(pathText(folder.path()))
      .arg(QCoreApplication::applicationPid());
}

// Every file of the folder itself, by name, with its bytes.
std::map<std::string, QByteArray> folderFiles(const WorkingFolder& folder) {
  std::map<std::string, QByteArray> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    if (entry.is_regular_file()) {
      const std::string name = entry.path().filename();
      files[name] = folder.readBytes(name.c_str());
    }
  return files;
}

QPushButton* button(const MainWindow& form, const char* name) { return control<QPushButton>(form, name); }

}  // namespace

class ReadOnlyWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // A second window names the first as the holder; Quit ends it, Open Read-Only opens it
  // with the title saying so. Once the first has gone, a window opens as the writer again.
  void aSecondWindowOffersReadOnlyOrQuit_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("Quit") << false;
    QTest::newRow("Open Read-Only") << true;
  }
  void aSecondWindowOffersReadOnlyOrQuit() {
    QFETCH(bool, readOnly);
    WorkingFolder folder;
    folder.writePrices(sampleStore(3, 1));
    ScriptedBoxes firstBoxes, boxes;
    auto first = folder.started(firstBoxes);
    QVERIFY(first);

    boxes.answers = {readOnly ? Answer::Yes : Answer::No};
    auto second = folder.window(boxes);
    QCOMPARE(second->startUp(), readOnly);
    QCOMPARE(boxes.asked, QStringList{openElsewhereQuestion(folder)});
    if (readOnly) QVERIFY2(second->windowTitle().endsWith(" (read-only)"), qPrintable(second->windowTitle()));
    QVERIFY(!first->windowTitle().contains("read-only"));
    QVERIFY(firstBoxes.asked.isEmpty() && boxes.errors.isEmpty());

    first.reset();
    second.reset();
    ScriptedBoxes laterBoxes;
    auto later = folder.started(laterBoxes);
    QVERIFY(later);
    QVERIFY(laterBoxes.asked.isEmpty());
    QVERIFY(!later->windowTitle().contains("read-only"));
  }

  // Where no lock file can be made the folder cannot be written anyway: the window says so
  // and opens read-only without asking.
  void aFolderWithoutALockFileOpensReadOnly() {
    WorkingFolder folder;
    folder.writePrices(sampleStore(3, 1));
    std::filesystem::create_directory(folder.path() / "tarnwick.lock");
    ScriptedBoxes boxes;
    auto form = folder.started(boxes);
    QVERIFY(form);
    const QString reason = pathText(folder.path()) + " cannot be written (cannot create " +
                           pathText(folder.path() / "tarnwick.lock") +
                           ": Is a directory), so this window has opened it read-only: nothing can be saved here.";
    QCOMPARE(boxes.informed, QStringList{reason});
    QVERIFY(boxes.asked.isEmpty());
    QVERIFY2(form->windowTitle().endsWith(" (read-only)"), qPrintable(form->windowTitle()));
  }

  // Read-only, the window changes the prices and the portfolio as ever, but every way of
  // saving is refused with the reason, and the folder's files stay byte for byte as they
  // were: Save, Ctrl+S, Yes to saving before a switch of portfolio, Revert to the backup;
  // closing asks only whether to drop the changes.
  void readOnlyWritesNothing() {
    WorkingFolder folder;
    folder.writePrices(sampleStore(3, 1));
    folder.writePrices(sampleStore(2, 1), "bak");
    ScriptedBoxes firstBoxes, boxes;
    auto first = folder.started(firstBoxes);
    boxes.answers = {Answer::Yes};
    auto form = folder.started(boxes);
    QVERIFY(first && form);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    const auto files = folderFiles(folder);
    const QString reason = QString("This window opened %1 read-only, as tarnwick (pid %2) had it open: nothing can be "
                                   "saved here. To save changes, close this window and open the folder again once "
                                   "the other has closed it.")
                               .arg(pathText(folder.path()))
                               .arg(QCoreApplication::applicationPid());

    // Nothing unsaved: Revert would take the backup back to be saved, so it does not.
    boxes.asked.clear();
    QTest::mouseClick(button(*form, "btnRevert"), Qt::LeftButton);
    QCOMPARE(boxes.errors, QStringList{"The backup cannot be made the current file in this window.\n\n" + reason});
    QVERIFY(boxes.asked.isEmpty());
    QCOMPARE(storeOf(*form), sampleStore(3, 1));

    // A deleted delisted share and a new holding.
    auto* pages = control<PageControl>(*form, "sheetTabs");
    QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(2).center());
    clickEntry(control<ListBox>(*form, "lstDelisted"), "S0       ");
    QTest::mouseClick(button(*form, "btnDelete"), Qt::LeftButton);
    QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(3).center());
    clickEntry(control<ListBox>(*form, "lstAllShares"), "S1       ");
    QTest::mouseClick(button(*form, "btnAdd"), Qt::LeftButton);
    QCOMPARE(storeOf(*form).ShareCount(), 2);
    QVERIFY(portfolioUnsaved(*form));

    auto* second = control<QRadioButton>(*form, "optPortfolio2");
    boxes.errors.clear();
    boxes.answers = {Answer::Yes};
    QTest::mouseClick(button(*form, "btnSave"), Qt::LeftButton);
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(6, second->height() / 2));
    QCOMPARE(boxes.errors, (QStringList{reason, reason, reason}));
    QVERIFY(control<QRadioButton>(*form, "optPortfolio1")->isChecked());
    QVERIFY(button(*form, "btnSave")->isEnabled() && portfolioUnsaved(*form));

    boxes.asked.clear();
    boxes.answers = {Answer::No};
    QVERIFY(!form->mayClose());
    boxes.answers = {Answer::Yes};
    QVERIFY(form->mayClose());
    const QString drop = "The changes made in this window cannot be saved, as it is read-only.\n\nClose it and drop them?";
    QCOMPARE(boxes.asked, (QStringList{drop, drop}));
    QCOMPARE(boxes.errors.size(), 3);
    QCOMPARE(folderFiles(folder), files);
  }
};

QTEST_MAIN(ReadOnlyWindowTest)
#include "read_only_window_test.moc"
