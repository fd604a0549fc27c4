/*
 * Drives the window with QTest's synthetic mouse and key events. Keys go to the focused widget,
 * and clicks go where lists and tabs show their entries. settle drains the event queue between
 * moves.
 */
#include "walk_input.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "ui/widgets/page_control.h"

namespace tarnwick::walk {

namespace {
QWidget* keyboardTarget(MainWindow& form) {
  QWidget* focus = QApplication::focusWidget();
  return focus ? focus : &form;
}
}  // namespace

void pressKey(MainWindow& form, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(keyboardTarget(form), key, modifiers);
}

void typeText(MainWindow& form, const QString& text) {
  for (const QChar character : text) QTest::keyClick(keyboardTarget(form), character.toLatin1());
}

void clickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers) {
  // Scrolling first brings the entry's rectangle into the viewport, so the click lands on the
  // entry.
  list->scrollToItem(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(list->item(row)).center());
}

QString clickButton(MainWindow& form, const char* name) {
  auto* button = control<QPushButton>(form, name);
  // Read before the click, which may itself change whether the button is enabled.
  const bool enabled = button->isEnabled();
  QTest::mouseClick(button, Qt::LeftButton);
  return QString("click %1%2").arg(name, enabled ? "" : " (disabled)");
}

void showSheet(MainWindow& form, int sheet) {
  auto* pages = control<PageControl>(form, "sheetTabs");
  // Clicking the tab's centre goes through the page control's own tab handling, as a user's click
  // would, rather than setting the index directly.
  if (pages->currentIndex() != sheet) QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(sheet).center());
}

QString entryText(const QListWidget* list, int row) { return list->item(row)->text().trimmed(); }

void settle() {
  // Several rounds are needed, since handling one batch of events can post more. Deferred
  // deletions are sent explicitly in each round.
  for (int round = 0; round < 3; ++round) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace tarnwick::walk
