// The main window's start-up, Save and Revert, settings and close.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <set>
#include <string>

#include "core/store/prices_file.h"
#include "test_support.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/spin_edit.h"

using namespace tarnwick;
using Answer = MessageBoxes::Answer;

namespace {

SpinEdit* spin(const MainWindow& form, const char* name) { return control<SpinEdit>(form, name); }
QCheckBox* box(const MainWindow& form, const char* name) { return control<QCheckBox>(form, name); }

// Deletes a delisted share as the user does, which changes the prices: on the New &
// Delisted sheet the share is chosen in the Delisted? list and Delete is clicked.
void deleteDelisted(MainWindow& form, const QString& name) {
  // Tab index 2 is taken to be the New & Delisted sheet; the check after the click fails the test
  // if the tabs are in a different order.
  auto* pages = control<PageControl>(form, "sheetTabs");
  QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(2).center());
  QCOMPARE(pages->currentPage(), control(form, "delistedSheet"));
  // The name must be given padded with spaces to nine characters, as the lists show it, because
  // the check after Delete matches it exactly.
  clickEntry(control<ListBox>(form, "lstDelisted"), name);
  QTest::mouseClick(control<QPushButton>(form, "btnDelete"), Qt::LeftButton);
  QVERIFY(control<ListBox>(form, "lstDelisted")->findItems(name, Qt::MatchExactly).isEmpty());
}

}  // namespace

// Each slot ending in _data fills a table of rows, and QtTest runs the slot of the same name once
// per row, fetching the columns with QFETCH.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void showsEveryControlAtItsDesignPlace_data();
  void showsEveryControlAtItsDesignPlace();
  void startsOnThePricesFile();
  void fallsBackToTheBackup_data();
  void fallsBackToTheBackup();
  void endsWhenNeitherFileLoads();
  void saveAndRevertFollowTheStateTable();
  void revertKeepsTheShareShown_data();
  void revertKeepsTheShareShown();
  void failedSaveKeepsEverything();
  void closeAsksWhileThereAreUnsavedChanges();
  void settingsSurviveCloseAndRestart();
  void firstRunShowsTheFormDefaults();
  void incompleteOrBadSettingsAreHandled_data();
  void incompleteOrBadSettingsAreHandled();
  void opensCentredAtItsSize_data();
  void opensCentredAtItsSize();
};

// One row per control, keyed by its object name: the exact design rectangle within its parent, the
// caption (checked only for buttons) and the helpContext property; a caption of "" marks controls
// that are not buttons.
void MainWindowTest::showsEveryControlAtItsDesignPlace_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<int>("helpContext");
  QTest::newRow("btnUpdate") << "btnUpdate" << QRect(8, 24, 81, 25) << "&Update" << 50;
  QTest::newRow("btnSave") << "btnSave" << QRect(98, 24, 75, 25) << "&Save" << 70;
  QTest::newRow("btnRevert") << "btnRevert" << QRect(182, 24, 75, 25) << "&Revert" << 80;
  QTest::newRow("edtSearch") << "edtSearch" << QRect(312, 26, 89, 21) << "" << 140;
  QTest::newRow("btnHelp") << "btnHelp" << QRect(424, 24, 75, 25) << "&Help" << 90;
  QTest::newRow("btnHint") << "btnHint" << QRect(504, 24, 23, 25) << "?" << 0;
  QTest::newRow("btnExit") << "btnExit" << QRect(536, 24, 75, 25) << "&Exit" << 100;
  QTest::newRow("sheetTabs") << "sheetTabs" << QRect(8, 72, 249, 425) << "" << 0;
  QTest::newRow("lstAllShares") << "lstAllShares" << QRect(272, 134, 89, 361) << "" << 130;
  QTest::newRow("grdPrice") << "grdPrice" << QRect(376, 90, 441, 54) << "" << 150;
  QTest::newRow("Graph") << "Graph" << QRect(376, 152, 441, 313) << "" << 160;
  QTest::newRow("spnMonths") << "spnMonths" << QRect(418, 472, 39, 22) << "" << 170;
  QTest::newRow("chkShowGrid") << "chkShowGrid" << QRect(476, 471, 45, 17) << "&Grid" << 460;
  QTest::newRow("lstDelisted") << "lstDelisted" << QRect(16, 32, 97, 161) << "" << 350;
  QTest::newRow("btnDelete") << "btnDelete" << QRect(142, 32, 73, 25) << "&Delete" << 360;
  QTest::newRow("btnCombine") << "btnCombine" << QRect(142, 66, 73, 25) << "Com&bine" << 370;
  QTest::newRow("btnSelectAll") << "btnSelectAll" << QRect(142, 100, 73, 25) << "Selec&t All" << 380;
}

void MainWindowTest::showsEveryControlAtItsDesignPlace() {
  QFETCH(QString, name);
  QFETCH(QRect, geometry);
  QFETCH(QString, caption);
  QFETCH(int, helpContext);
  WorkingFolder folder;
  folder.writePrices(sampleStore(3, 1));
  ScriptedBoxes boxes;
  auto form = folder.started(boxes);
  QVERIFY(form);
  // The local pointer hides the control() helper for the rest of this function, so only findChild
  // is used below.
  auto* control = form->findChild<QWidget*>(name);
  QVERIFY2(control, qPrintable(name));
  QCOMPARE(control->geometry(), geometry);
  // QToolButton and QCheckBox also derive from QAbstractButton, so btnHint's "?" and chkShowGrid's
  // "&Grid" are checked here too; sheetTabs, edtSearch and the lists skip the caption.
  if (auto* button = qobject_cast<QAbstractButton*>(control)) QCOMPARE(button->text(), caption);
  QCOMPARE(control->property("helpContext").toInt(), helpContext);
}

void MainWindowTest::startsOnThePricesFile() {
  WorkingFolder folder;
  // Four shares, two of them expected under Delisted?, with names in mixed case to show that each
  // list keeps the name's case and pads it to nine characters.
  folder.writePrices(sampleStore(4, 2, {"ZETA", "ALPHA", "bp", "CAIRN"}));
  ScriptedBoxes boxes;
  auto form = folder.started(boxes);
  QVERIFY(form);
  // The title names the folder (the home folder as ~).
  QVERIFY2(form->windowTitle().startsWith("Tarnwick - ") &&
               form->windowTitle().endsWith('/' + QString::fromStdString(folder.path().filename().string())),
           qPrintable(form->windowTitle()));
  QCOMPARE(control<PageControl>(*form, "sheetTabs")->currentPage(), control(*form, "portfolioSheet"));
  QVERIFY(!control<QPushButton>(*form, "btnSave")->isEnabled());
  // Revert is enabled even with nothing unsaved, because it then offers the backup instead.
  QVERIFY(control<QPushButton>(*form, "btnRevert")->isEnabled());
  QVERIFY(!control<QPushButton>(*form, "btnAdd")->isEnabled() &&
          !control<QPushButton>(*form, "btnRemove")->isEnabled());
  const auto* shares = control<ListBox>(*form, "lstAllShares");
  // Four shares plus the market average entry, AllShareAvg, which comes first and is the one shown
  // at start.
  QCOMPARE(shares->count(), 5);
  QCOMPARE(shares->item(0)->text(), QString("AllShareAvg"));
  QCOMPARE(shares->item(1)->text(), QString("ALPHA    "));
  QCOMPARE(shares->item(2)->text(), QString("bp       "));
  QCOMPARE(shares->currentRow(), 0);
  QCOMPARE(control<QLabel>(*form, "lblAllShares")->text(), QString("Shares (5)"));
  const auto* delisted = control<ListBox>(*form, "lstDelisted");
  QCOMPARE(delisted->count(), 2);
  QCOMPARE(delisted->item(0)->text(), QString("ALPHA    "));
  QCOMPARE(control<QLabel>(*form, "lblDelisted")->text(), QString("Delisted? (2)"));
  QVERIFY(boxes.errors.isEmpty());
}

// Each row is a current prices file the window must refuse: absent, one byte short, one byte too
// long, or not the format at all. The short and long rows are cut from a file that would load, so
// only its length is wrong.
void MainWindowTest::fallsBackToTheBackup_data() {
  QTest::addColumn<QByteArray>("current");
  const auto good = encodePricesFile(sampleStore(2, 0));
  const QByteArray whole(reinterpret_cast<const char*>(good.data()), qsizetype(good.size()));
  // A default QByteArray is null, which the test below takes as "write no tarnwick.dat at all";
  // the other rows are never null.
  QTest::newRow("missing") << QByteArray();
  QTest::newRow("short") << whole.left(whole.size() - 1);
  QTest::newRow("long") << whole + 'x';
  QTest::newRow("garbage") << QByteArray("not a prices file at all");
}

void MainWindowTest::fallsBackToTheBackup() {
  QFETCH(QByteArray, current);
  WorkingFolder folder;
  if (!current.isNull()) folder.writeBytes("tarnwick.dat", current);
  // The backup holds three shares, so a count of 3 proves the store came from it rather than from
  // the current file.
  folder.writePrices(sampleStore(3, 1), "bak");
  ScriptedBoxes boxes;
  auto form = folder.started(boxes);
  QVERIFY(form);
  QCOMPARE(storeOf(*form).ShareCount(), 3);
  QVERIFY2(control<QPushButton>(*form, "btnSave")->isEnabled(), "a store taken from the backup is unsaved");
  // Loading from the backup must not rewrite the current file: it keeps its bad bytes, or stays
  // absent in the missing row, which reads back as an empty array.
  QCOMPARE(folder.readBytes("tarnwick.dat"), current.isNull() ? QByteArray() : current);
}

void MainWindowTest::endsWhenNeitherFileLoads() {
  WorkingFolder folder;
  folder.writeBytes("tarnwick.dat", "damaged");
  ScriptedBoxes boxes;
  // window() builds the form without starting it, so startUp() can be called here and its false
  // result checked.
  auto form = folder.window(boxes);
  QVERIFY(!form->startUp());
  QCOMPARE(boxes.errors,
           QStringList{"The Tarnwick prices file is damaged or cannot be found. If you do not have a copy of "
                       "the file, please reinstall the Tarnwick software."});
  QCOMPARE(folder.readBytes("tarnwick.dat"), QByteArray("damaged"));
  // A failed start creates no backup from the damaged file.
  QVERIFY(!folder.exists("tarnwick.bak"));
}

void MainWindowTest::saveAndRevertFollowTheStateTable() {
  const QString toBackup = "Are you sure you want to revert to the backup (the version before the last-saved version)?";
  const QString toSaved = "Are you sure you want to revert to the last-saved version?";
  WorkingFolder folder;
  const PriceStore first = sampleStore(2, 1), second = sampleStore(3, 1);
  folder.writePrices(first);
  ScriptedBoxes boxes;
  auto form = folder.started(boxes);
  QVERIFY(form);
  form->show();
  auto* hint = control<QToolButton>(*form, "btnHint");
  auto* save = control<QPushButton>(*form, "btnSave");
  auto* revert = control<QPushButton>(*form, "btnRevert");

  // Nothing unsaved: Revert offers the backup, also in help mode; there is none yet.
  QTest::mouseClick(hint, Qt::LeftButton);
  boxes.answers = {Answer::Yes};
  QTest::mouseClick(revert, Qt::LeftButton);
  QCOMPARE(boxes.asked, QStringList{toBackup});
  QCOMPARE(boxes.errors, QStringList{"This file is damaged or cannot be found."});
  QTest::mouseClick(hint, Qt::LeftButton);

  // Save writes only what changed: a new holding alone leaves the prices file as it is,
  // so its backup (none yet) is not replaced by a copy of it.
  const QByteArray prices = folder.readBytes("tarnwick.dat");
  // Adding a share to the portfolio makes a change that touches only portfolio.dat, so the Save
  // that follows must leave tarnwick.dat byte for byte as it was.
  clickEntry(control<ListBox>(*form, "lstAllShares"), "S1       ");
  QTest::mouseClick(control<QPushButton>(*form, "btnAdd"), Qt::LeftButton);
  QTest::mouseClick(save, Qt::LeftButton);
  QVERIFY(!save->isEnabled());
  QVERIFY(folder.exists("portfolio.dat"));
  QCOMPARE(folder.readBytes("tarnwick.dat"), prices);
  QVERIFY(!folder.exists("tarnwick.bak"));
  // Backup and current file are written behind the window's back with different stores, so each
  // Revert result below shows which of the two it loaded.
  folder.writePrices(first, "bak");
  folder.writePrices(second);  // a newer last-saved generation

  boxes.asked.clear();
  // No declines the revert: the store stays the one loaded at start, which equals first.
  boxes.answers = {Answer::No};
  QTest::mouseClick(revert, Qt::LeftButton);
  QCOMPARE(boxes.asked, QStringList{toBackup});
  QCOMPARE(storeOf(*form), first);

  boxes.answers = {Answer::Yes};
  QTest::mouseClick(revert, Qt::LeftButton);
  // Yes loads the backup; its content equals first, so only the enabled Save shows that the backup
  // was taken in as an unsaved change.
  QCOMPARE(storeOf(*form), first);
  QVERIFY2(save->isEnabled(), "the backup is an unsaved change");

  // Unsaved changes and help mode: Revert does nothing at all.
  boxes.asked.clear();
  // In help mode with unsaved changes, Revert must neither ask nor act; an empty asked list proves
  // no box appeared.
  QTest::mouseClick(hint, Qt::LeftButton);
  QTest::mouseClick(revert, Qt::LeftButton);
  QVERIFY(boxes.asked.isEmpty());
  QTest::mouseClick(hint, Qt::LeftButton);

  boxes.answers = {Answer::Yes};
  // Out of help mode with unsaved changes, Revert offers the last-saved version instead, now
  // second: three shares plus AllShareAvg give the count of 4.
  QTest::mouseClick(revert, Qt::LeftButton);
  QCOMPARE(boxes.asked, QStringList{toSaved});
  QCOMPARE(storeOf(*form), second);
  QVERIFY(!save->isEnabled());
  QCOMPARE(control<ListBox>(*form, "lstAllShares")->count(), 4);
}

// In the first row the user picks S3 after the Delete; in the second nothing is picked, so the
// entry shown is the market average that Delete switched to, not the S2 chosen before it.
void MainWindowTest::revertKeepsTheShareShown_data() {
  QTest::addColumn<QString>("chosenAfterDelete");
  QTest::addColumn<QString>("shown");
  QTest::newRow("a share chosen") << "S3       " << "S3       ";
  QTest::newRow("the market average that Delete shows") << "" << "AllShareAvg";
}

// Revert shows again the entry of the Shares list that was shown: the market average that
// a Delete has shown, not the share chosen before it.
void MainWindowTest::revertKeepsTheShareShown() {
  QFETCH(QString, chosenAfterDelete);
  QFETCH(QString, shown);
  WorkingFolder folder;
  folder.writePrices(sampleStore(4, 1));
  ScriptedBoxes boxes;
  auto form = folder.started(boxes);
  form->show();
  auto* shares = control<ListBox>(*form, "lstAllShares");
  clickEntry(shares, "S2       ");
  // Deleting the delisted S0 is what makes the prices unsaved, so the Revert below asks about the
  // last-saved version.
  deleteDelisted(*form, "S0       ");
  if (!chosenAfterDelete.isEmpty()) clickEntry(shares, chosenAfterDelete);
  QCOMPARE(shares->currentItem()->text(), shown);
  boxes.answers = {Answer::Yes};
  QTest::mouseClick(control<QPushButton>(*form, "btnRevert"), Qt::LeftButton);
  QCOMPARE(boxes.asked, QStringList{"Are you sure you want to revert to the last-saved version?"});
  QCOMPARE(shares->currentItem()->text(), shown);
  // The graph title starts with the shown name without its padding.
  QVERIFY(control<QLabel>(*form, "lblGraphTitle")->text().startsWith(shown.trimmed()));
}

void MainWindowTest::failedSaveKeepsEverything() {
  WorkingFolder folder;
  folder.writePrices(sampleStore(2, 1));
  // A backup with a different store from the current file, so any copy of the current file over it
  // during the failed Save would show in the comparison below.
  folder.writePrices(sampleStore(1, 0), "bak");
  ScriptedBoxes boxes;
  auto form = folder.window(boxes);
  QVERIFY(form->startUp());
  form->show();
  deleteDelisted(*form, "S0       ");
  auto* save = control<QPushButton>(*form, "btnSave");
  QVERIFY(save->isEnabled());
  const QByteArray dat = folder.readBytes("tarnwick.dat"), bak = folder.readBytes("tarnwick.bak");

  // A "tarnwick.dat" that is a folder can be neither kept as the backup nor replaced.
  const auto current = folder.path() / "tarnwick.dat";
  // The real file is moved aside and a folder with a child takes its name, so that Save can
  // neither rename it to the backup nor put a new file in its place.
  std::filesystem::rename(current, folder.path() / "kept");
  std::filesystem::create_directories(current / "inside");
  // Yes answers "Save changes?", so mayClose tries to save; the save fails, the close is refused
  // and exactly one error names the file.
  boxes.answers = {Answer::Yes};
  QVERIFY(!form->mayClose());
  QCOMPARE(boxes.errors.size(), 1);
  QVERIFY2(boxes.errors[0].contains("tarnwick.dat"), qPrintable(boxes.errors[0]));
  QVERIFY(save->isEnabled());
  QVERIFY(std::filesystem::is_directory(current / "inside"));
  // The backup is untouched: the failed Save did not rotate files before its first write failed.
  QCOMPARE(folder.readBytes("tarnwick.bak"), bak);
  std::filesystem::remove_all(current);
  std::filesystem::rename(folder.path() / "kept", current);
  QCOMPARE(folder.readBytes("tarnwick.dat"), dat);
  std::set<std::string> entries;
  // Every name left in the folder is collected; only the backup, the current file and the lock
  // file may remain, as a refused close writes no settings file.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) entries.insert(entry.path().filename());
  QVERIFY2((entries == std::set<std::string>{"tarnwick.bak", "tarnwick.dat", "tarnwick.lock"}),
           "no temporary file may be left behind, and no setting is written");
}

void MainWindowTest::closeAsksWhileThereAreUnsavedChanges() {
  WorkingFolder folder;
  folder.writePrices(sampleStore(2, 1));
  ScriptedBoxes boxes;
  auto form = folder.started(boxes);
  QVERIFY(form);
  form->show();

  // With nothing unsaved, the close goes ahead without a question and writes the settings; the
  // file is then removed so that the next steps show whether they write it again.
  QVERIFY(form->mayClose());
  QVERIFY2(boxes.asked.isEmpty(), "nothing unsaved: no question");
  QVERIFY(QFile::exists(folder.settingsFile()));
  QFile::remove(folder.settingsFile());

  deleteDelisted(*form, "S0       ");
  // Cancel keeps the window open and writes no settings.
  boxes.answers = {Answer::Cancel};
  QVERIFY(!form->mayClose());
  QCOMPARE(boxes.asked, QStringList{"Save changes?"});
  QVERIFY2(!QFile::exists(folder.settingsFile()), "Cancel writes no setting");

  // No closes without saving, so no save has rotated a backup into place, but the settings are
  // still written; the changes stay unsaved, so the next call asks again.
  boxes.answers = {Answer::No};
  QVERIFY(form->mayClose());
  QVERIFY(!folder.exists("tarnwick.bak"));
  QVERIFY(QFile::exists(folder.settingsFile()));

  // Yes saves before closing, and the save keeps the previous prices file as tarnwick.bak.
  boxes.answers = {Answer::Yes};
  QVERIFY(form->mayClose());
  QVERIFY(folder.exists("tarnwick.bak"));
}

void MainWindowTest::settingsSurviveCloseAndRestart() {
  WorkingFolder folder;
  folder.writePrices(sampleStore(2, 0));
  ScriptedBoxes boxes;
  {
    auto form = folder.started(boxes);
    QVERIFY(form);
    form->resize(900, 600);
    spin(*form, "spnAverage1")->setValue(120);
    // Set as text, as if typed, to check that a typed value is also stored.
    spin(*form, "spnAverage2")->setText("15");
    spin(*form, "spnCrossing")->setValue(7);
    spin(*form, "spnMonths")->setValue(6);
    control<QComboBox>(*form, "lstPennies")->setCurrentIndex(1);
    box(*form, "chkRising")->setChecked(true);
    box(*form, "chkRecentCrossing")->setChecked(false);
    box(*form, "chkShowGrid")->setChecked(false);
    control<QRadioButton>(*form, "optExp")->setChecked(true);
    spin(*form, "spnHighLow")->setValue(12);
    spin(*form, "spnPercentDiff")->setValue(5);
    box(*form, "chkPriceWithin")->setChecked(true);
    spin(*form, "spnHighLowMonths")->setValue(3);
    QVERIFY(form->mayClose());
  }
  auto form = folder.started(boxes);
  QVERIFY(form);
  QCOMPARE(form->size(), QSize(900, 600));
  QCOMPARE(spin(*form, "spnAverage1")->value(), 120);
  QCOMPARE(spin(*form, "spnAverage2")->value(), 15);
  // The legend lists the shorter period first, so lblAvg1 names spnAverage2's 15 days although
  // spnAverage1 holds 120.
  QCOMPARE(control<QLabel>(*form, "lblAvg1")->text(), QString("15-day"));  // the legend names the periods in order
  QCOMPARE(control<QLabel>(*form, "lblAvg2")->text(), QString("120-day"));
  QCOMPARE(spin(*form, "spnCrossing")->value(), 7);
  QCOMPARE(spin(*form, "spnMonths")->value(), 6);
  QCOMPARE(control<QComboBox>(*form, "lstPennies")->currentIndex(), 1);
  // chkFalling was never touched; it must stay unchecked beside the ticked chkRising.
  QVERIFY(box(*form, "chkRising")->isChecked() && !box(*form, "chkFalling")->isChecked());
  QVERIFY(!box(*form, "chkRecentCrossing")->isChecked() && !box(*form, "chkShowGrid")->isChecked());
  QVERIFY(control<QRadioButton>(*form, "optExp")->isChecked());
  QCOMPARE(spin(*form, "spnHighLow")->value(), 12);
  QCOMPARE(spin(*form, "spnPercentDiff")->value(), 5);
  QVERIFY(box(*form, "chkPriceWithin")->isChecked());
  QCOMPARE(spin(*form, "spnHighLowMonths")->value(), 3);
}

// No settings file exists, so every value here is the form's design default, and the size is the
// client size 839 by 545.
void MainWindowTest::firstRunShowsTheFormDefaults() {
  WorkingFolder folder;
  folder.writePrices(sampleStore(2, 0));
  ScriptedBoxes boxes;
  auto form = folder.started(boxes);
  QVERIFY(form);
  QCOMPARE(form->size(), QSize(839, 545));
  QCOMPARE(spin(*form, "spnAverage1")->value(), 28);
  QCOMPARE(spin(*form, "spnAverage2")->value(), 87);
  QCOMPARE(spin(*form, "spnCrossing")->value(), 1);
  QVERIFY(box(*form, "chkRecentCrossing")->isChecked() && box(*form, "chkShowGrid")->isChecked() &&
          control<QRadioButton>(*form, "optSimple")->isChecked());
  QVERIFY(!box(*form, "chkRising")->isChecked() && !box(*form, "chkFalling")->isChecked() &&
          !box(*form, "chkPriceWithin")->isChecked());
  QCOMPARE(control<QComboBox>(*form, "lstPennies")->currentText(), QString("All shares"));
  QCOMPARE(spin(*form, "spnMonths")->value(), 24);
  QCOMPARE(spin(*form, "spnHighLowMonths")->value(), 24);
  QCOMPARE(spin(*form, "spnRecentDays")->value(), 1);
  QCOMPARE(control<QComboBox>(*form, "comboPeriod")->currentText(), QString("Day"));
  QCOMPARE(control<QLabel>(*form, "lblAvg1")->palette().color(QPalette::WindowText), QColor(Qt::red));
  QCOMPARE(control<QLabel>(*form, "lblAvg2")->palette().color(QPalette::WindowText), QColor(Qt::blue));
  QCOMPARE(control<QLabel>(*form, "lblAvg1")->text(), QString("28-day"));
  QCOMPARE(control<QLabel>(*form, "lblAvg2")->text(), QString("87-day"));
}

void MainWindowTest::incompleteOrBadSettingsAreHandled_data() {
  // Each entry is written as a settings key and value split at the first '='; the other columns
  // are what the window must show afterwards.
  QTest::addColumn<QStringList>("values");  // name=value pairs stored before the start
  QTest::addColumn<int>("average1");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QColor>("average1Colour");
  QTest::addColumn<int>("highLowMonths");
  // Values are packed into bit fields; the rows expect spnAverage1 to read 50 from the field
  // shifted by 1 once the settings are applied.
  const QString defaults = QString::number(50 << 1 | 200 << 10 | 5 << 19 | 12 << 26);
  // The size packs height above bit 16 and width below: 700 << 16 | 1000 restores an outer size of
  // 1000 by 700.
  const QString xy = QString::number(700 << 16 | 1000);
  const QString flags = QString::number(2 + 64 + (3 << 7));
  // Without a usable flags value nothing stored is applied: average, size and colour all keep
  // their defaults, even though defaults and xy are present.
  QTest::newRow("no flags: nothing applied")
      << QStringList{"defaults=" + defaults, "xy=" + xy} << 28 << QSize(839, 545) << QColor(Qt::red) << 24;
  QTest::newRow("flags not a number") << QStringList{"defaults=" + defaults, "xy=" + xy, "flags=abc"} << 28
                                      << QSize(839, 545) << QColor(Qt::red) << 24;
  QTest::newRow("no colours") << QStringList{"defaults=" + defaults, "xy=" + xy, "flags=" + flags} << 50
                              << QSize(1000, 700) << QColor(Qt::red) << 24;
  // A colour stored as its RGB value shifted left by 8; 0x00FF00 << 8 comes back as green for the
  // first average line.
  QTest::newRow("colour1 only") << QStringList{"defaults=" + defaults, "xy=" + xy, "flags=" + flags,
                                               "colour1=" + QString::number(0x00FF00 << 8)}
                                << 50 << QSize(1000, 700) << QColor(Qt::green) << 24;
  // A defaults value of 0 is not applied as a zero period: spnAverage1 reads 1, and a stored
  // colour of 0 comes back as black.
  QTest::newRow("out of bounds") << QStringList{"defaults=0", "xy=" + xy, "flags=0", "colour1=0",
                                                "colour2=" + QString::number(31)}
                                 << 1 << QSize(1000, 700) << QColor(Qt::black) << 24;
}

void MainWindowTest::incompleteOrBadSettingsAreHandled() {
  QFETCH(QStringList, values);
  QFETCH(int, average1);
  QFETCH(QSize, size);
  QFETCH(QColor, average1Colour);
  QFETCH(int, highLowMonths);
  WorkingFolder folder;
  folder.writePrices(sampleStore(2, 0));
  {
    QSettings settings(folder.settingsFile(), QSettings::IniFormat);
    // section(1) without an end takes everything after the first '=', so a value containing '='
    // would be kept whole.
    for (const QString& pair : values) settings.setValue(pair.section('=', 0, 0), pair.section('=', 1));
  }
  ScriptedBoxes boxes;
  auto form = folder.started(boxes);
  QVERIFY(form);
  form->show();
  QCOMPARE(spin(*form, "spnAverage1")->value(), average1);
  // A stored size is the outer size; without one the client area has its design size.
  if (size == QSize(839, 545))
    QCOMPARE(form->size(), size);
  else
    QCOMPARE(form->frameGeometry().size(), size);
  QCOMPARE(control<QLabel>(*form, "lblAvg1")->palette().color(QPalette::WindowText), average1Colour);
  QCOMPARE(spin(*form, "spnHighLowMonths")->value(), highLowMonths);
}

void MainWindowTest::opensCentredAtItsSize_data() {
  // An invalid QSize means no settings are written, so the window opens at its design size.
  QTest::addColumn<QSize>("stored");  // an outer size kept in the settings, or none
  QTest::newRow("design size") << QSize();
  QTest::newRow("restored larger") << QSize(1000, 700);
  QTest::newRow("restored smaller") << QSize(730, 420);
}

// The window stands in the middle of the screen at the size it opens with, and cannot
// be made smaller than its minimum outer size.
void MainWindowTest::opensCentredAtItsSize() {
  QFETCH(QSize, stored);
  WorkingFolder folder;
  folder.writePrices(sampleStore(2, 0));
  if (stored.isValid()) {
    QSettings settings(folder.settingsFile(), QSettings::IniFormat);
    // The same bit layout as the packed defaults above, holding the form's first-run values 28,
    // 87, 1 and 24, so that only the stored size differs from a first run.
    settings.setValue("defaults", 28 << 1 | 87 << 10 | 1 << 19 | 24 << 26);
    settings.setValue("xy", stored.height() << 16 | stored.width());
    settings.setValue("flags", 2 + 64);
  }
  ScriptedBoxes boxes;
  auto form = folder.started(boxes);
  QVERIFY(form);
  form->show();
  QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  const QRect outer = form->frameGeometry();
  if (stored.isValid()) QCOMPARE(outer.size(), stored);
  const QPoint screenCentre = form->screen()->availableGeometry().center();
  // A difference of up to two pixels is allowed, as halving an odd width or height rounds.
  QVERIFY2((outer.center() - screenCentre).manhattanLength() <= 2,
           qPrintable(QString("window centre %1,%2, screen centre %3,%4")
                          .arg(outer.center().x())
                          .arg(outer.center().y())
                          .arg(screenCentre.x())
                          .arg(screenCentre.y())));
  // A request far below the minimum is raised to it: the outer size stops at 726 by 400, which is
  // also larger than the 730 by 420 row would allow only in height.
  form->resize(100, 100);
  QCOMPARE(form->frameGeometry().size(), QSize(726, 400));
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
