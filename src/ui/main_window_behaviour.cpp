// The main window's own behaviour: layout on resize, help and help mode, the share
// lists' context menu with Add to Portfolio and Copy to Clipboard, and the keys that stand
// in for the mouse (Shift+F10 for a right click, Enter on a button).
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "core/settings/form_layout.h"
#include "ui/dialog_stacking.h"
#include "ui/graph/graph_panel.h"
#include "ui/main_window.h"
#include "ui/message_boxes.h"
#include "ui/shares/shares_panel.h"
#include "ui/shares/split_dialog.h"
#include "ui/sheets/portfolio/portfolio_sheet.h"
#include "ui/sheets/sheet.h"
#include "ui/store_text.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/page_control.h"
#include "ui/window_frame.h"

namespace tarnwick {

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOutWindow();
}

// The stretching controls follow the window's outer size.
void MainWindow::layOutWindow() {
  const QSize outer = outerSize(*this);
  const FormLayout l = formLayout(outer.width(), outer.height());
  sheetTabs->resize(l.pageControlWidth, std::max(l.pageControlHeight, 0));
  shares_->applyLayout(l);
  graph_->applyLayout(l);
  for (Sheet* sheet : sheets()) sheet->applyLayout(l);
}

void MainWindow::showHelpContents() { help_.showContents(); }

// Help mode shows the help cursor over the whole program while the "?" button is down.
void MainWindow::toggleHelpMode() {
  if (btnHint->isChecked())
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
  else
    QApplication::restoreOverrideCursor();
}

bool MainWindow::helpMode() const { return btnHint->isChecked(); }

// The help topic help mode shows for a control: its own topic in the help window
// ("helpTopic"), the active sheet's topic for the page control and the sheets, topic 40
// for the window's background, or its help context as a pop-up; a control with none of
// these takes its parent's.
MainWindow::HelpRequest MainWindow::helpFor(QWidget* control) const {
  for (QWidget* w = control; w; w = w->parentWidget()) {
    if (w->property("helpTopic").isValid()) return {w->property("helpTopic").toInt(), false};
    if (w == sheetTabs || qobject_cast<Sheet*>(w))
      return {sheetTabs->currentPage()->property("helpContext").toInt(), false};
    if (w == this) return {40, false};
    if (w->property("helpContext").isValid()) return {w->property("helpContext").toInt(), true};
  }
  return {40, false};
}

// In help mode a left press shows the pressed control's help, and the control goes on to
// handle the press and the click as usual; controls that show their help themselves are
// passed over. A pop-up waits until the press is released: while it is open it takes
// every mouse event, and the control would never see its release.
void MainWindow::helpPress(QWidget* pressed, const QPoint& globalPos) {
  for (QWidget* w = pressed; w; w = w->parentWidget())
    if (w->property("ownHelp").toBool()) return;
  const HelpRequest help = helpFor(pressed);
  if (help.popup)
    pendingPopup = {help.context, globalPos};
  else
    help_.showTopic(help.context);
}

// F1 opens the help window at the topic help mode shows for the focused control.
void MainWindow::helpKey() { help_.showTopic(helpFor(focusWidget() ? focusWidget() : this).context); }

// Shift+F10 opens the focused control's menu, as the menu key does: at its cursor, or in
// a list at its current entry.
void MainWindow::menuKey() {
  QWidget* focused = QApplication::focusWidget();
  if (!focused || focused->window() != this) return;
  const QPoint at = focused->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
  QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, focused->mapToGlobal(at));
  QApplication::sendEvent(focused, &menu);
}

// The lists' context menu: opens only while a share, not the market average, is shown.
void MainWindow::showSharesMenu(ListBox* list, const QPoint& globalPos) {
  if (document_.shown().marketAverage) return;
  menuSource = list;
  shareMenu->exec(globalPos);
  menuSource = nullptr;
}

// Every list box of the window lists shares.
std::vector<ListBox*> MainWindow::sharesMenuLists() const {
  const QList<ListBox*> lists = findChildren<ListBox*>();
  return {lists.begin(), lists.end()};
}

// The list the menu's commands act on: the one whose menu is open, or the one with the
// keyboard focus for the shortcuts.
ListBox* MainWindow::menuList() const {
  return menuSource ? menuSource : qobject_cast<ListBox*>(QApplication::focusWidget());
}

// "Add to Portfolio" adds the share shown when the list it acts on has a share chosen
// below its first entry.
void MainWindow::addToPortfolio() {
  const ListBox* source = menuList();
  if (source && source->currentRow() > 0) portfolio_->addPortfolioShare();
}

// A split no service reported, for the share shown: its earlier prices and its holdings
// are adjusted as a download adjusts them, as an unsaved change that Revert takes back.
void MainWindow::adjustShareForSplit() {
  const ListBox* source = menuList();
  if (!source || source->currentRow() <= 0 || document_.downloading()) return;
  const std::string name = document_.shown().name;
  SplitDialog dialog(document_.store(), name, this);
  openAboveWindowsOnTop(&dialog);
  if (dialog.exec() != QDialog::Accepted) return;
  bool adjusted = false;
  std::string text;
  for (const std::string& line : document_.adjustForSplit(dialog.split(), adjusted))
    text += (text.empty() ? "" : "\n") + line;
  if (!adjusted) return env.boxes->error(this, toQt(text));
  env.boxes->inform(this, toQt(text));
}

// Puts the chosen entry's name on the clipboard, without its padding.
void MainWindow::copyListToClipboard() {
  const ListBox* source = menuList();
  if (!source || !source->currentItem()) return;
  QString text = source->currentItem()->text();
  while (!text.isEmpty() && (text.back() == ' ' || text.back().category() == QChar::Other_Control)) text.chop(1);
  QApplication::clipboard()->setText(text);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  const auto isLeft = [event] { return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton; };
  // A help pop-up opens once the release has reached whatever took it (a drop-down's list
  // too) and the control's click is done.
  if (event->type() == QEvent::MouseButtonRelease && isLeft() && pendingPopup) {
    QTimer::singleShot(0, this, [this, popup = *std::exchange(pendingPopup, std::nullopt)] {
      const auto& [context, globalPos] = popup;
      help_.showPopup(context, globalPos);
    });
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return QWidget::eventFilter(watched, event);
  // Enter clicks the focused button, as Space does.
  if (event->type() == QEvent::KeyPress && (qobject_cast<QPushButton*>(widget) || qobject_cast<QToolButton*>(widget))) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & ~Qt::KeypadModifier)) {
      static_cast<QAbstractButton*>(widget)->click();
      return true;
    }
  }
  if (event->type() == QEvent::MouseButtonPress && isLeft()) {
    // A press that nobody takes travels up to the parents; only its first receiver counts.
    auto* press = static_cast<QMouseEvent*>(event);
    const auto pressId = std::pair(press->timestamp(), press->globalPosition().toPoint());
    if (pressId != lastLeftPress) {
      lastLeftPress = pressId;
      pendingPopup.reset();  // a press whose release never came (a drag) shows no pop-up
      if (helpMode()) helpPress(widget, press->globalPosition().toPoint());
    }
  }
  if (event->type() == QEvent::ContextMenu) {
    for (ListBox* list : sharesMenuLists())
      if (widget == list || widget == list->viewport()) {
        showSharesMenu(list, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
      }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tarnwick
