// Import Price History from the running window: reached from the Update button's menu and
// by its shortcut, it asks in place what the files leave open, imports into the prices
// open as one unsaved change and shows what it did.

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/store/price_text.h"
#include "support/zip_writer.h"
#include "test_support.h"
#include "ui/widgets/list_box.h"

using namespace tarnwick;

namespace {

// Runs `step` on the import dialog once it is open and modal; closes it if the step did
// not (as when a check in it failed), so that the test goes on.
void whenTheDialogOpens(const std::function<void(QDialog*)>& step) {
  QTimer::singleShot(0, [step] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QVERIFY2(dialog && dialog->objectName() == "frmImport", "the import dialog is open");
    step(dialog);
    if (dialog->isVisible()) dialog->reject();
  });
}

void click(const QWidget& dialog, const char* button) {
  auto* pressed = control<QPushButton>(dialog, button);
  QVERIFY2(pressed->isVisible() && pressed->isEnabled(), button);
  QTest::mouseClick(pressed, Qt::LeftButton);
}

// Adds the file or folder through the chooser that `button` opens, its path typed as a
// user would.
void addThrough(QDialog* dialog, const char* button, const QString& path) {
  QTimer::singleShot(0, [path] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!chooser) return;
    auto* typed = chooser->findChild<QLineEdit*>("fileNameEdit");
    if (!typed) return chooser->reject();
    typed->setText(path);  // pasted: typing would open the completer's list on top
    QTest::keyClick(typed, Qt::Key_Return);
  });
  click(*dialog, button);
}

void addFile(QDialog* dialog, const QString& path) { addThrough(dialog, "btnAddFiles", path); }

QString messages(const QDialog* dialog) { return control<QPlainTextEdit>(*dialog, "txtMessages")->toPlainText(); }

}  // namespace

class ImportWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // A share whose file name is too long for a name slot is asked a short name; typed in,
  // the next run adds the share under it to the prices open, unsaved until Save.
  void aLongNamedShareIsImportedUnderTheShortNameTyped() {
    WorkingFolder folder;
    const PriceStore before = sampleStore(3, 0);
    folder.writePrices(before);
    QByteArray history = "Date,Close\n";
    for (int day = DayCount - 3; day < DayCount; ++day)
      history += QByteArray::fromStdString(isoDateText(before.DayDates[std::size_t(day)])) + "," +
                 QByteArray::number(250 + day % 7) + "\n";
    folder.writeBytes("SMITHSGROUP.csv", history);
    const QString file = QString::fromStdString((folder.path() / "SMITHSGROUP.csv").string());

    ScriptedBoxes boxes;
    auto form = folder.started(boxes);
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    QString asked, shown;
    bool saveEnabledMeanwhile = false;
    const auto importTheFile = [&](QDialog* dialog) {
      QCOMPARE(dialog->windowTitle(), QString("Import Price History"));
      addFile(dialog, file);
      QCOMPARE(control<QTableWidget>(*dialog, "tblSources")->rowCount(), 1);
      click(*dialog, "btnRunImport");
      auto* shortNames = control<QTableWidget>(*dialog, "tblShortNames");
      QTRY_VERIFY2(shortNames->isVisible(), qPrintable(messages(dialog)));
      asked = messages(dialog);
      QCOMPARE(shortNames->rowCount(), 1);
      QCOMPARE(shortNames->item(0, 0)->text(), QString("SMITHSGROUP"));
      // The field takes no more than a name slot holds.
      typeIntoCell(shortNames, 0, 1, "SMITHSGROUP");
      QCOMPARE(shortNames->item(0, 1)->text(), QString("SMITHSGRO"));
      typeIntoCell(shortNames, 0, 1, "SMIN");
      click(*dialog, "btnRunImport");
      QTRY_VERIFY2(messages(dialog).contains("added"), qPrintable(messages(dialog)));
      shown = messages(dialog);
      saveEnabledMeanwhile = control<QPushButton>(*form, "btnSave")->isEnabled();
      click(*dialog, "btnClose");
    };
    // Right-click the Update button and choose the entry with the mouse.
    auto* update = control<QPushButton>(*form, "btnUpdate");
    const QPoint at = update->rect().center();
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY2(menu, "the Update button's menu is open");
      QAction* entry = menu->findChild<QAction*>("importHistoryAction");
      QVERIFY(entry && entry->text() == "Import Price History...");
      whenTheDialogOpens(importTheFile);
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    });
    QTest::mousePress(update, Qt::RightButton, {}, at);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, update->mapToGlobal(at));
    QApplication::sendEvent(update, &rightClick);
    QTest::mouseRelease(update, Qt::RightButton, {}, at);

    QVERIFY2(
        asked.contains("short name") && asked.contains("SMITHSGROUP.csv") && asked.contains("Nothing was imported"),
        qPrintable(asked));
    QVERIFY2(shown.contains("1 share added and 0 replaced") && shown.contains("share stored under the short name"),
             qPrintable(shown));
    QVERIFY(saveEnabledMeanwhile);  // the window followed the import while the dialog was open

    const auto slot = form->document().findShare(padName("SMIN"));
    QVERIFY(slot);
    QCOMPARE(storeOf(*form).ShareCount(), before.ShareCount() + 1);
    QCOMPARE(priceValue(storeOf(*form).row(*slot)[DayCount - 1]), float(250 + (DayCount - 1) % 7));
    QCOMPARE(storeOf(*form).DayDates, before.DayDates);
    QVERIFY(!control<ListBox>(*form, "lstAllShares")->findItems("SMIN     ", Qt::MatchExactly).isEmpty());
    QVERIFY(form->document().pricesUnsaved());
    QVERIFY(control<QPushButton>(*form, "btnSave")->isEnabled());
    QVERIFY(boxes.errors.isEmpty());

    // The shortcut opens the dialog too, from anywhere in the window.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    bool opened = false;
    whenTheDialogOpens([&](QDialog* dialog) {
      opened = control<QTableWidget>(*dialog, "tblSources")->rowCount() == 0;
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::keyClick(form.get(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(opened);
  }

  // A bulk database's zip, added through Add Files: its shares join the prices open, and
  // the dialog names the share stored as delisted and the file that is no price history.
  // A folder whose files disagree on their unit stands out with the question.
  void aZipIsImportedAndAFolderOfMixedUnitsIsAsked() {
    WorkingFolder folder;
    const PriceStore before = sampleStore(3, 0);
    folder.writePrices(before);
    auto day = [&before](int fromLast) { return isoDateText(before.DayDates[std::size_t(DayCount - 1 - fromLast)]); };
    const std::string header = "<TICKER>,<DATE>,<CLOSE>\n";
    QVERIFY(writeZip(folder.path() / "bulk.zip",
                     {{"data/1/newa.uk.txt", header + "NEWA.UK," + day(1) + ",120\nNEWA.UK," + day(0) + ",121\n"},
                      {"data/1/gonez.uk.txt", header + "GONEZ.UK," + day(2) + ",30\nGONEZ.UK," + day(1) + ",31\n"},
                      {"data/readme.txt", "Daily prices\n"}}));
    const std::filesystem::path mixed = folder.path() / "mixed";
    std::filesystem::create_directories(mixed);
    folder.writeBytes("mixed/AZN.csv", QByteArray::fromStdString("Date,Close\n" + day(0) + ",150.1165\n"));
    folder.writeBytes("mixed/BP.csv", QByteArray::fromStdString("Date,Close\n" + day(0) + ",480.25\n"));
    folder.writeBytes("mixed/VOD.csv", QByteArray::fromStdString("Date,Close\n" + day(0) + ",0.7524\n"));

    ScriptedBoxes boxes;
    auto form = folder.started(boxes);
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    QString shown, asked, tip;
    whenTheDialogOpens([&](QDialog* dialog) {
      addFile(dialog, QString::fromStdString((folder.path() / "bulk.zip").string()));
      click(*dialog, "btnRunImport");
      QTRY_VERIFY2(messages(dialog).contains("added"), qPrintable(messages(dialog)));
      shown = messages(dialog);

      addThrough(dialog, "btnAddFolder", QString::fromStdString(mixed.string()));
      auto* sources = control<QTableWidget>(*dialog, "tblSources");
      QCOMPARE(sources->rowCount(), 1);
      click(*dialog, "btnRunImport");
      QTRY_VERIFY2(messages(dialog).contains("Nothing was imported"), qPrintable(messages(dialog)));
      asked = messages(dialog);
      tip = sources->item(0, 0)->toolTip();
      click(*dialog, "btnClose");
    });
    QTest::keyClick(form.get(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);

    QVERIFY2(shown.contains("2 shares added and 0 replaced") &&
                 shown.contains("GONEZ (" + QString::fromStdString(day(1)) + ")") &&
                 shown.contains("1 file left out as no price history") && shown.contains("readme.txt"),
             qPrintable(shown));
    QVERIFY(form->document().findShare(padName("NEWA")));
    QVERIFY2(asked.contains("tick \"in pounds\" or \"in pence\" for " + QString::fromStdString(mixed.string())) &&
                 asked.contains("150.1165") && asked.contains("480.25"),
             qPrintable(asked));
    QVERIFY2(tip.contains("disagree"), qPrintable(tip));
  }
};

QTEST_MAIN(ImportWindowTest)
#include "import_window_test.moc"
