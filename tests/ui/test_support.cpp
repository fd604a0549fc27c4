/*
 * Implements the window-test fixtures: ScriptedBoxes replays a queue of answers and records each
 * text shown, the free helpers drive widgets with QTest mouse and key events as a user would, and
 * WorkingFolder owns a temporary directory for the prices and settings files. A test writes its
 * store with writePrices, then window or started builds a MainWindow on that folder, routing
 * message boxes and desktop notifications to the same ScriptedBoxes, whose lists the test reads
 * afterwards.
 */
#include "test_support.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "core/store/prices_file.h"
#include "support/store_fixture.h"

namespace tarnwick {

// The text is recorded before answering, so it shows even when the script has run out; an empty
// script answers Cancel where Cancel is offered, else No.
MessageBoxes::Answer ScriptedBoxes::confirm(QWidget*, const QString& text, bool withCancel) {
  asked << text;
  if (answers.empty()) return withCancel ? Answer::Cancel : Answer::No;
  const Answer answer = answers.front();
  answers.pop_front();
  return answer;
}

void ScriptedBoxes::error(QWidget*, const QString& text) { errors << text; }

bool ScriptedBoxes::errorOffering(QWidget*, const QString& text, const QString&) {
  errors << text;
  return actionChosen();
}

bool ScriptedBoxes::offer(QWidget*, const QString& text, const QString&, const QString&) {
  asked << text;
  return actionChosen();
}

// Takes one scripted answer whatever it is, so a No or Cancel still uses up its place in the
// script; only Yes chooses the action.
bool ScriptedBoxes::actionChosen() {
  if (answers.empty()) return false;
  const Answer answer = answers.front();
  answers.pop_front();
  return answer == Answer::Yes;
}

void ScriptedBoxes::inform(QWidget*, const QString& text) { informed << text; }

void ScriptedBoxes::tell(QWidget*, const QString& text) { told << text; }

// Scrolling first puts the item inside the viewport, where visualItemRect gives the point to
// click; a missing entry records a failure and returns before any click.
void clickEntry(QListWidget* list, const QString& text, Qt::KeyboardModifiers modifiers) {
  const auto items = list->findItems(text, Qt::MatchExactly);
  QVERIFY2(!items.isEmpty(), qPrintable(list->objectName() + " has no entry \"" + text + '"'));
  list->scrollToItem(items.first());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(items.first()).center());
}

// A 3-pixel move in the drag's direction comes between the press and the jump to the target row,
// so the view sees motion with the button held before the pointer lands.
void dragRowByName(QTableView* names, int from, int to) {
  QWidget* area = names->viewport();
  const auto centreOf = [names](int row) { return names->visualRect(names->model()->index(row, 0)).center(); };
  const QPoint start = centreOf(from), end = centreOf(to);
  QTest::mousePress(area, Qt::LeftButton, {}, start);
  QTest::mouseMove(area, start + QPoint(0, to >= from ? 3 : -3));
  QTest::mouseMove(area, end);
  QTest::mouseRelease(area, Qt::LeftButton, {}, end);
}

void dragColumnTitle(QTableWidget* grid, int from, int to) {
  QHeaderView* titles = grid->horizontalHeader();
  const auto at = [titles](int visual, int quarters) {
    const int logical = titles->logicalIndex(visual);
    return QPoint(titles->sectionViewportPosition(logical) + titles->sectionSize(logical) * quarters / 4,
                  titles->height() / 2);
  };
  // Press at the middle of the source title, release three quarters across the target when moving
  // right or one quarter across when moving left; for a 100-pixel target at viewport x 200 dragged
  // rightwards, the release is at 200 + 100 * 3 / 4 = 275.
  const QPoint start = at(from, 2), end = at(to, to > from ? 3 : 1);
  QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, start);
  QTest::mouseMove(titles->viewport(), start + QPoint(to > from ? 8 : -8, 0));
  QTest::mouseMove(titles->viewport(), end);
  QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, end);
}

// The click makes the cell current so F2 edits that cell; Ctrl+A then selects the old text so the
// typing replaces it.
void typeIntoCell(QTableWidget* grid, int row, int column, const QString& text) {
  grid->scrollToItem(grid->item(row, column));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, column)).center());
  QTest::keyClick(grid, Qt::Key_F2);
  QWidget* editor = grid->indexWidget(grid->model()->index(row, column));
  QVERIFY2(editor, "the cell opens no editor");
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the editor hands its text over in a posted call
}

// The timer is a child of owner, so it stops with owner if no chooser ever appears; once a chooser
// is found the timer stops and is deleted later rather than inside its own timeout. A chooser
// without a field named fileNameEdit is rejected.
void chooseFolderWhenAsked(QObject& owner, const QString& folder) {
  auto* poll = new QTimer(&owner);
  QObject::connect(poll, &QTimer::timeout, [poll, folder] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!chooser) return;
    poll->stop();
    poll->deleteLater();
    auto* typed = chooser->findChild<QLineEdit*>("fileNameEdit");
    if (!typed) return chooser->reject();
    typed->setText(folder);
    QTest::keyClick(typed, Qt::Key_Return);
  });
  poll->start(20);
}

// Each call of the returned function builds a new QSettings on the same INI file, owned by the
// caller.
std::function<std::unique_ptr<QSettings>()> settingsOpener(const QString& file) {
  return [file] { return std::make_unique<QSettings>(file, QSettings::IniFormat); };
}

const PriceStore& storeOf(const MainWindow& form) { return form.document().store(); }

bool portfolioUnsaved(const MainWindow& form) { return form.document().portfolio().unsaved; }

QTextBrowser* helpWindow(const MainWindow& form) { return form.help().window(); }

PriceStore sampleStore(int shares, int delisted, const QStringList& names) {
  std::vector<std::string> given;
  for (const QString& name : names) given.push_back(name.toStdString());
  return testStore(shares, delisted, HistoryFrom2024, given);
}

WorkingFolder::WorkingFolder() { dir_.setAutoRemove(true); }

std::filesystem::path WorkingFolder::path() const { return dir_.path().toStdString(); }

QString WorkingFolder::settingsFile() const { return dir_.filePath("settings/Tarnwick.conf"); }

void WorkingFolder::writePrices(const PriceStore& store, const char* extension) const {
  const auto bytes = encodePricesFile(store);
  writeBytes((std::string("tarnwick.") + extension).c_str(),
             QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

// Truncate replaces any earlier file of that name; a failed open records a failure and writes
// nothing.
void WorkingFolder::writeBytes(const char* file, const QByteArray& bytes) const {
  QFile out(dir_.filePath(file));
  QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
  out.write(bytes);
}

// A missing or unreadable file reads as an empty QByteArray, the same as an empty file.
QByteArray WorkingFolder::readBytes(const char* file) const {
  QFile in(dir_.filePath(file));
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

bool WorkingFolder::exists(const char* file) const { return QFile::exists(dir_.filePath(file)); }

// The notification hook captures boxes by reference, so boxes must outlive the window.
std::unique_ptr<MainWindow> WorkingFolder::window(ScriptedBoxes& boxes,
                                              const std::function<CalendarDate()>& today) const {
  WindowEnvironment environment{path(), settingsFile(), &boxes, today};
  environment.notifyDesktop = [&boxes](const notify::DesktopNotification& shown) {
    boxes.notified << shown.summary + '\n' + shown.body;
  };
  return std::make_unique<MainWindow>(environment);
}

// A failed startUp destroys the window here and the caller gets null.
std::unique_ptr<MainWindow> WorkingFolder::started(ScriptedBoxes& boxes,
                                               const std::function<CalendarDate()>& today) const {
  auto form = window(boxes, today);
  if (!form->startUp()) return nullptr;
  return form;
}

}  // namespace tarnwick
