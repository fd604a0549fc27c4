// The user's hands for the walk's moves: clicks and keys on the real widgets, and what
// the user can see to aim at.
#pragma once

#include <QList>
#include <QString>
#include <Qt>

#include "walk_world.h"

class QListWidget;
class QWidget;

namespace tarnwick::walk {

// The window's controls of that type that are in view and enabled, in a fixed order.
template <class Control>
QList<Control*> inView(const MainWindow& form) {
  QList<Control*> shown;
  for (Control* control : form.findChildren<Control*>())
    if (control->isVisible() && control->isEnabled()) shown << control;
  return shown;
}

// Keys go where the keyboard focus is, as a keyboard's do; to the window when nothing
// in it has the focus.
void pressKey(MainWindow& form, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
void typeText(MainWindow& form, const QString& text);

// Clicks a list's entry where the user sees it, after scrolling it into view.
void clickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = {});

// Clicks the window's push button of that name, enabled or not, and says which it clicked.
QString clickButton(MainWindow& form, const char* name);

// Clicks the tab of the page control's sheet unless that sheet is in view already.
void showSheet(MainWindow& form, int sheet);
constexpr int DelistedSheetIndex = 2;
constexpr int PortfolioSheetIndex = 3;

// The entry's text without the blanks that pad a name.
QString entryText(const QListWidget* list, int row);

// Waits for the events the last input started to be handled, the deferred deletions too.
void settle();

}  // namespace tarnwick::walk
