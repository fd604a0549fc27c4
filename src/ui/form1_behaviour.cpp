// The main window's own behaviour: layout on resize, the search box, help and help mode,
// the lists' context menu and Copy to Clipboard.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "ui/graph/graph_paint_box.h"
#include "ui/form1.h"
#include "core/settings/form_layout.h"
#include "ui/latin1.h"
#include "core/settings/search_score.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/spin_edit.h"

namespace tarnwick {

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

// The stretching controls follow the window's outer size.
void TForm1::FormResize() {
  const QSize outer = frameGeometry().size();
  const FormLayout l = formLayout(outer.width(), outer.height());
  auto setHeight = [](QWidget* w, int height) { w->resize(w->width(), std::max(height, 0)); };
  auto setWidth = [](QWidget* w, int width) { w->resize(std::max(width, 0), w->height()); };
  auto moveTo = [](QWidget* w, int left, int top) { w->move(left, top); };

  setHeight(PageControl2, l.pageControlHeight);
  setWidth(grdPrice, l.graphWidth);
  Graph->resize(std::max(l.graphWidth, 0), std::max(l.graphHeight, 0));
  setWidth(lblGraphTitle, l.graphWidth);
  moveTo(lblMonths, l.monthsLeft, l.legendTop);
  moveTo(spnMonths, l.monthsSpinLeft, l.monthsSpinTop);
  moveTo(chkShowGrid, l.showGridLeft, l.showGridTop);
  moveTo(lblAvg1, l.avg1Left, l.legendTop);
  moveTo(lblAvg2, l.avg2Left, l.legendTop);
  setHeight(lstAllShares, l.allSharesHeight);
  setHeight(lstMovingUp, l.movingListsHeight);
  setHeight(lstMovingDown, l.movingListsHeight);
  moveTo(chkRising, chkRising->x(), l.parallelTop);
  moveTo(chkFalling, chkFalling->x(), l.parallelTop);
  setHeight(lstRisers, l.moversListsHeight);
  setHeight(lstFallers, l.moversListsHeight);
  setHeight(lstDelisted, l.delistedHeight);
  setHeight(lstRecentIssues, l.delistedHeight);
  moveTo(lstRecentIssues, lstRecentIssues->x(), l.recentTop);
  moveTo(lblRecentList, lblRecentList->x(), l.recentLabelTop);
  moveTo(lblAddedWithinLast, lblAddedWithinLast->x(), l.recentTop);
  moveTo(spnRecentDays, spnRecentDays->x(), l.recentSpinTop);
  moveTo(lblRecentDays, lblRecentDays->x(), l.recentDaysTop);
  setHeight(grdPortfolio, l.portfolioHeight);
  moveTo(lblTotal, lblTotal->x(), l.totalTop);
  moveTo(btnRemove, btnRemove->x(), l.portfolioButtonsTop);
  moveTo(btnAdd, btnAdd->x(), l.portfolioButtonsTop);
  setHeight(lstNearHigh, l.highLowListsHeight);
  setHeight(lstNearLow, l.highLowListsHeight);
}

// Enter searches the Shares list for the entry most like the typed text.
void TForm1::edtSearchKeyDown() {
  const std::string text = toStore(edtSearch->text());
  edtSearch->clear();
  std::vector<std::string> entries;
  entries.reserve(std::size_t(lstAllShares->count()));
  for (int row = 0; row < lstAllShares->count(); ++row) entries.push_back(toStore(lstAllShares->item(row)->text()));
  const int found = searchEntries(text, entries);
  if (found < 0) return;
  lstAllShares->selectRow(found);
  lstAllSharesClick();
}

void TForm1::btnHelpClick() { help.showContents(); }

// Help mode shows the help cursor over the whole program while the "?" button is down.
void TForm1::btnHintClick() {
  if (btnHint->isChecked())
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
  else
    QApplication::restoreOverrideCursor();
}

bool TForm1::helpMode() const { return btnHint->isChecked(); }

// In help mode a left press shows the pressed control's help, and the control goes on to
// handle the press as usual. Sheets and the page control show their sheet's topic in the
// help window, the window's background topic 40, and the portfolio table its topic.
void TForm1::helpPress(QWidget* pressed, const QPoint& globalPos) {
  for (QWidget* w = pressed; w; w = w->parentWidget()) {
    if (w == Graph || w == btnHelp || w == btnExit || w == btnHint) return;  // the graph shows its own help
    if (w == grdPortfolio) return help.showTopic(400);
    if (w == PageControl2 || isSheet(w))
      return help.showTopic(PageControl2->currentPage()->property("helpContext").toInt());
    if (w == this) return help.showTopic(40);
    if (w->property("helpContext").isValid()) return help.showPopup(w->property("helpContext").toInt(), globalPos);
  }
}

bool TForm1::isSheet(const QWidget* w) const {
  return w == averagesSheet || w == moversSheet || w == delistedSheet || w == portfolioSheet || w == highLowSheet;
}

// The lists' context menu: opens only while a share, not the market average, is chosen.
void TForm1::showSharesMenu(ListBox* list, const QPoint& globalPos) {
  if (!PopupMenuEnabled) return;
  menuSource = list;
  PopupMenu1->exec(globalPos);
  menuSource = nullptr;
}

// Puts the chosen entry's name on the clipboard, without its padding. The list is the one
// whose menu was opened, or the one with the keyboard focus for Ctrl+C.
void TForm1::Copytoclipboard1Click() {
  ListBox* source = menuSource ? menuSource : qobject_cast<ListBox*>(QApplication::focusWidget());
  if (!source || !source->currentItem()) return;
  QString text = source->currentItem()->text();
  while (!text.isEmpty() && (text.back() == ' ' || text.back().category() == QChar::Other_Control)) text.chop(1);
  QApplication::clipboard()->setText(text);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress && helpMode()) {
    // A press that nobody takes travels up to the parents; only its first receiver counts.
    auto* press = static_cast<QMouseEvent*>(event);
    const auto pressId = std::pair(press->timestamp(), press->globalPosition().toPoint());
    if (press->button() == Qt::LeftButton && pressId != lastHelpPress) {
      lastHelpPress = pressId;
      helpPress(widget, press->globalPosition().toPoint());
    }
  }
  if (widget == grdPortfolio->viewport() &&
      (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop))
    return portfolioDrop(event);
  if (event->type() == QEvent::ContextMenu) {
    for (ListBox* list : sharesMenuLists())
      if (widget == list || widget == list->viewport()) {
        showSharesMenu(list, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
      }
  }
  return QWidget::eventFilter(watched, event);
}

std::vector<ListBox*> TForm1::sharesMenuLists() const {
  return {lstAllShares, lstMovingUp,     lstMovingDown, lstRisers, lstFallers,
          lstDelisted,  lstRecentIssues, lstNearHigh,   lstNearLow};
}

void TForm1::connectWindowBehaviour() {
  connect(edtSearch, &QLineEdit::returnPressed, this, &TForm1::edtSearchKeyDown);
  connect(btnHelp, &QPushButton::clicked, this, &TForm1::btnHelpClick);
  connect(btnHint, &QToolButton::clicked, this, &TForm1::btnHintClick);
  connect(btnExit, &QPushButton::clicked, this, &TForm1::btnExitClick);
  connect(Copytoclipboard1, &QAction::triggered, this, &TForm1::Copytoclipboard1Click);
  for (ListBox* list : sharesMenuLists()) {
    list->addAction(AddtoPortfolio);
    list->addAction(Copytoclipboard1);
  }
  for (QAction* action : {AddtoPortfolio, Copytoclipboard1}) action->setShortcutContext(Qt::WidgetShortcut);
  lstAllShares->setDragEnabled(true);
  lstAllShares->setDragDropMode(QAbstractItemView::DragOnly);
  qApp->installEventFilter(this);
}

}  // namespace tarnwick
