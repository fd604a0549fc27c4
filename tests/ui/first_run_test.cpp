// A new user's first start: no prices file anywhere, and the choice between importing
// their own price history, the demo market and quitting.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <utility>

#include "core/store/price_text.h"
#include "core/store/prices_file.h"
#include "places/data_folder.h"
#include "places/prices_folder.h"
#include "test_support.h"
#include "ui/first_run/first_run_dialog.h"
#include "ui/widgets/list_box.h"

using namespace tarnwick;

namespace {

void writeText(const QString& path, const QByteArray& text) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text);
}

void click(const QWidget& dialog, const char* button) {
  auto* pressed = control<QPushButton>(dialog, button);
  QVERIFY2(pressed->isVisible() && pressed->isEnabled(), button);
  QTest::mouseClick(pressed, Qt::LeftButton);
}

// Adds the folder through the chooser Add Folder opens, typed in as a user would; the
// chooser's title.
QString addFolder(const QWidget& dialog, const QString& folder) {
  QString chooserTitle;
  QTimer::singleShot(0, [&] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!chooser) return;
    chooserTitle = chooser->windowTitle();
    auto* typed = chooser->findChild<QLineEdit*>("fileNameEdit");
    if (!typed) return chooser->reject();
    typed->setText(folder);  // pasted: typing would open the completer's list on top
    QTest::keyClick(typed, Qt::Key_Return);
  });
  click(dialog, "btnAddFolder");
  return chooserTitle;
}

}  // namespace

class FirstRunTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // Started beside a prices file (either generation) the program works there; anywhere
  // else in the user's data folder.
  void theDataFolderIsTheCurrentOneOnlyBesideAPricesFile() {
    QTemporaryDir here;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(here.path().toStdString());
    const std::filesystem::path elsewhere = defaultDataFolder();
    QVERIFY(elsewhere != std::filesystem::current_path());
    QVERIFY(elsewhere.string().ends_with("Orrinbury/Tarnwick"));
    writeText(here.filePath("tarnwick.bak"), "");
    const std::filesystem::path beside = defaultDataFolder();
    std::filesystem::current_path(before);
    QCOMPARE(QString::fromStdString(beside.string()), here.path());
  }

  // The command-line tools find the user's data folder without Qt: the same folder as
  // Qt finds, whatever the environment says.
  void theEnvironmentGivesQtsDataFolder() {
    const QByteArray home = qgetenv("HOME"), data = qgetenv("XDG_DATA_HOME");
    const bool hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    QStandardPaths::setTestModeEnabled(false);
    const std::pair<const char*, const char*> cases[] = {{"/home/ann", nullptr},
                                                         {"/home//ann/./x/../", ""},
                                                         {"", nullptr},
                                                         {"/home/ann", "/data//here/"},
                                                         {"/home/ann", "relative/data"}};
    for (const auto& [homeValue, dataValue] : cases) {
      qputenv("HOME", homeValue);
      if (dataValue)
        qputenv("XDG_DATA_HOME", dataValue);
      else
        qunsetenv("XDG_DATA_HOME");
      QCOMPARE(QString::fromStdString(environmentUserDataFolder().string()),
               QString::fromStdString(userDataFolder().string()));
    }
    qputenv("HOME", home);
    if (hadData)
      qputenv("XDG_DATA_HOME", data);
    else
      qunsetenv("XDG_DATA_HOME");
    QStandardPaths::setTestModeEnabled(true);
  }

  void theDemoMarketIsMadeInTheFolder() {
    QTemporaryDir home;
    const std::filesystem::path folder = home.filePath("data/Tarnwick").toStdString();
    FirstRunDialog dialog(folder, settingsOpener(home.filePath("settings.ini")), QDate(2026, 12, 16));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    click(dialog, "btnDemo");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const auto store = loadPricesFile(folder, "dat");
    QVERIFY(store && store->ShareCount() > 100);
    QVERIFY(std::filesystem::exists(folder / "service" / "listing.txt"));
  }

  // Prices made elsewhere (tarnwick-import --out DIR) are opened where they are: a folder
  // without a prices file is refused with the reason, and the dialog stays; one holding
  // a prices file, even only the backup, ends the dialog there, and the next start opens
  // it for as long as it holds one.
  void openPricesFolderTakesOnlyAFolderWithPrices() {
    QTemporaryDir home;
    const std::filesystem::path folder = home.filePath("data").toStdString();
    const QString settingsFile = home.filePath("settings.ini"), empty = home.filePath("empty");
    QVERIFY(QDir().mkpath(empty));
    WorkingFolder market;
    market.writePrices(sampleStore(3, 0), "bak");

    FirstRunDialog dialog(folder, settingsOpener(settingsFile));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* refusal = control<QLabel>(dialog, "lblRefusal");
    QVERIFY(!refusal->isVisible());
    chooseFolderWhenAsked(dialog, empty);
    click(dialog, "btnOpenFolder");
    QVERIFY(dialog.isVisible());
    QVERIFY2(refusal->isVisible() && refusal->text().startsWith(empty + " holds no prices file") &&
                 refusal->text().contains("tarnwick.dat"),
             qPrintable(refusal->text()));

    chooseFolderWhenAsked(dialog, QString::fromStdString(market.path().string()));
    click(dialog, "btnOpenFolder");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.folder(), market.path());
    QVERIFY(!std::filesystem::exists(folder));
    const QSettings settings(settingsFile, QSettings::IniFormat);
    QCOMPARE(startFolder(settings), market.path());
    QVERIFY(QFile::remove(QString::fromStdString((market.path() / "tarnwick.bak").string())));
    QCOMPARE(startFolder(settings), userDataFolder());
  }

  void quitWritesNothing() {
    QTemporaryDir home;
    const std::filesystem::path folder = home.filePath("data").toStdString();
    FirstRunDialog dialog(folder, settingsOpener(home.filePath("settings.ini")));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    click(dialog, "btnQuit");
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!std::filesystem::exists(folder));
  }

  // A refused import names the file and line and writes nothing; once the file is put
  // right, the import writes the prices file and the window opens on it.
  void anImportShowsWhatIsWrongThenWritesThePrices() {
    QTemporaryDir home;
    const std::filesystem::path folder = home.filePath("data").toStdString();
    const QString history = home.filePath("history");
    QVERIFY(QDir().mkpath(history));
    writeText(history + "/ALPHA.csv",
              "Date,Open,High,Low,Close,Adj Close,Volume\n"
              "2026-12-14,1,1,1,1.2345,1,100\n"
              "2026-12-15,1,1,1,1.25,1,100\n"
              "2026-12-16,1,1,1,1.30,1,100\n");
    writeText(history + "/BETA.csv", "Date,Close\n14/12/2026,0.5\n15/12/2026,abc\n");

    FirstRunDialog dialog(folder, settingsOpener(home.filePath("settings.ini")));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    click(dialog, "btnImport");
    QVERIFY(!control<QPushButton>(dialog, "btnRunImport")->isEnabled());  // nothing to import yet
    QCOMPARE(addFolder(dialog, history), QString("Add a Folder of Price History"));
    QCOMPARE(control<QTableWidget>(dialog, "tblSources")->rowCount(), 1);
    // The source's own "in pounds" tick, on its box: the middle of a wide check box can lie
    // beyond its caption, where a click does nothing.
    auto* pounds = control<QCheckBox>(dialog, "chkPounds");
    QTest::mouseClick(pounds, Qt::LeftButton, {}, QPoint(8, pounds->height() / 2));
    QVERIFY(pounds->isChecked());
    click(dialog, "btnRunImport");
    auto* messages = control<QPlainTextEdit>(dialog, "txtMessages");
    QTRY_VERIFY(messages->toPlainText().contains("Nothing was imported"));
    QVERIFY2(messages->toPlainText().contains("BETA.csv:3"), qPrintable(messages->toPlainText()));
    QVERIFY(dialog.isVisible());
    QVERIFY(!std::filesystem::exists(pricesFilePath(folder, "dat")));

    writeText(history + "/BETA.csv", "Date,Close\n14/12/2026,0.5\n15/12/2026,0.51\n");
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    click(dialog, "btnRunImport");
    QTRY_VERIFY2(accepted.count() == 1, qPrintable(messages->toPlainText()));
    const auto store = loadPricesFile(folder, "dat");
    QVERIFY(store);
    QCOMPARE(store->ShareCount(), 2);
    QCOMPARE(int(store->DelistedCount), 1);  // BETA's last price is before the last market day
    QVERIFY2(dialog.importSummary().join('\n').contains("1 share listed, 1 delisted, 3 market days"),
             qPrintable(dialog.importSummary().join('\n')));

    ScriptedBoxes boxes;
    MainWindow form({folder, home.filePath("settings.ini"), &boxes});
    QVERIFY(form.startUp());
    QCOMPARE(control<ListBox>(form, "lstAllShares")->count(), 3);
    QVERIFY(boxes.errors.isEmpty());
  }

  // Dates that read either way and prices that look like pounds are asked where they are
  // answered: the order in a choice, the units by the source's own tick, its row marked.
  void theOrderOfDatesAndTheUnitsAreAskedInPlace() {
    QTemporaryDir home;
    const std::filesystem::path folder = home.filePath("data").toStdString();
    const QString history = home.filePath("history");
    QVERIFY(QDir().mkpath(history));
    writeText(history + "/AMBER.csv", "Date,Close\n02/02/2026,0.125\n03/02/2026,0.13\n04/02/2026,0.135\n");

    FirstRunDialog dialog(folder, settingsOpener(home.filePath("settings.ini")));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    click(dialog, "btnImport");
    addFolder(dialog, history);
    auto* order = control<QComboBox>(dialog, "cmbDateOrder");
    QVERIFY(!order->isVisible());
    click(dialog, "btnRunImport");
    auto* messages = control<QPlainTextEdit>(dialog, "txtMessages");
    QTRY_VERIFY(messages->toPlainText().contains("Nothing was imported"));
    QVERIFY2(messages->toPlainText().contains("order of day and month") &&
                 messages->toPlainText().contains("\"in pounds\" for " + history),
             qPrintable(messages->toPlainText()));
    QVERIFY(order->isVisible());
    QCOMPARE(order->currentIndex(), -1);
    auto* sources = control<QTableWidget>(dialog, "tblSources");
    const QBrush marked = sources->item(0, 0)->background();
    QVERIFY(marked.style() != Qt::NoBrush);

    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_D, Qt::AltModifier);  // the choice's label's mnemonic
    QCOMPARE(QApplication::focusWidget(), order);
    QTest::keyClick(order, Qt::Key_Down);
    QCOMPARE(order->currentText(), QString("Day/month/year"));
    auto* pounds = control<QCheckBox>(dialog, "chkPounds");
    QTest::mouseClick(pounds, Qt::LeftButton, {}, QPoint(8, pounds->height() / 2));
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    click(dialog, "btnRunImport");
    QTRY_VERIFY2(accepted.count() == 1, qPrintable(messages->toPlainText()));
    const auto store = loadPricesFile(folder, "dat");
    QVERIFY(store);
    QCOMPARE(isoDateText(store->DayDates[DayCount - 1]), std::string("2026-02-04"));  // the 4th of February
    QCOMPARE(priceValue(store->row(0)[DayCount - 1]), 13.5f);                         // £0.135
  }
};

QTEST_MAIN(FirstRunTest)
#include "first_run_test.moc"
