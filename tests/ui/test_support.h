// Fixtures for the window tests: scripted message boxes and a working folder with a
// small prices file and its own settings file.
#pragma once

#include <QListWidget>
#include <QSettings>
#include <QStringList>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/store/price_store.h"
#include "ui/main_window.h"
#include "ui/message_boxes.h"

namespace tarnwick {

// Answers questions from a script and records every text shown.
class ScriptedBoxes final : public MessageBoxes {
 public:
  Answer confirm(QWidget*, const QString& text, bool withCancel) override;
  void error(QWidget*, const QString& text) override;
  // Recorded among the errors; Yes from the script chooses the action.
  bool errorOffering(QWidget*, const QString& text, const QString& action) override;
  // Recorded among the questions; Yes from the script chooses the action.
  bool offer(QWidget*, const QString& text, const QString& action, const QString& otherwise) override;
  void inform(QWidget*, const QString& text) override;
  void tell(QWidget*, const QString& text) override;

  std::deque<Answer> answers;  // taken in order; an empty script answers No (Cancel if offered)
  QStringList notified;        // the desktop notifications, summary and body apart by '\n'

  QStringList asked;           // every question, in order
  QStringList errors;          // every error shown, in order
  QStringList informed;        // every information shown, in order
  QStringList told;            // every plain message shown, in order

 private:
  bool actionChosen();  // Yes from the script
};

// The control of that object name and type in the window; the test program stops with
// the name when there is none, so a renamed control is found at once.
template <class Control = QWidget>
Control* control(const QWidget& window, const char* name) {
  Control* found = window.findChild<Control*>(QString::fromLatin1(name));
  if (!found) qFatal("the window has no control \"%s\" of the type asked for", name);
  return found;
}

// Chooses the entry of that text with a left click on it, as the user does, after
// scrolling it into view; with Ctrl held it joins the selection of a list that takes several.
void clickEntry(QListWidget* list, const QString& text, Qt::KeyboardModifiers modifiers = {});

// Clicks an editable cell of the grid (scrolled into view), opens its editor with F2,
// types the text over the old one and presses Enter.
void typeIntoCell(QTableWidget* grid, int row, int column, const QString& text);

// Presses on the name in row `from` of the portfolio's column of names, drags it up or
// down and lets go over row `to`.
void dragRowByName(QTableView* names, int from, int to);
// Drags the title at grid column `from` and lets go over the title at grid column `to`,
// past its middle, as a user does to put the column there.
void dragColumnTitle(QTableWidget* grid, int from, int to);

// Chooses `folder` in the next folder chooser that opens while `owner` lives, pasted into
// its name field (typing would open the completer's list on top) and taken with Enter, as
// a user does. The chooser opens in an event loop of its own, after any menu that leads
// to it has closed, so a timer keeps looking for it.
void chooseFolderWhenAsked(QObject& owner, const QString& folder);

// Opens the settings in that INI file afresh each time, as the program opens its own.
std::function<std::unique_ptr<QSettings>()> settingsOpener(const QString& file);

// What the window's data holds, read without reaching into its controls.
const PriceStore& storeOf(const MainWindow& form);
bool portfolioUnsaved(const MainWindow& form);
// The help window, once help has been shown.
QTextBrowser* helpWindow(const MainWindow& form);

// The window tests' store: testStore (support/store_fixture.h) with the history from 2024,
// its slots named by `names` (S0, S1, ... past the names given).
PriceStore sampleStore(int shares, int delisted, const QStringList& names = {});

// A working folder holding the window's files, and the settings file beside it.
class WorkingFolder {
 public:
  WorkingFolder();
  std::filesystem::path path() const;
  QString settingsFile() const;
  void writePrices(const PriceStore& store, const char* extension = "dat") const;
  void writeBytes(const char* file, const QByteArray& bytes) const;
  QByteArray readBytes(const char* file) const;
  bool exists(const char* file) const;

  // A window on this folder, not yet created (startUp not yet run), whose clock is
  // `today`.
  std::unique_ptr<MainWindow> window(ScriptedBoxes& boxes,
                                 const std::function<CalendarDate()>& today = localToday) const;
  // A window on this folder after a successful start-up.
  std::unique_ptr<MainWindow> started(ScriptedBoxes& boxes,
                                  const std::function<CalendarDate()>& today = localToday) const;

 private:
  QTemporaryDir dir_;
};

}  // namespace tarnwick
