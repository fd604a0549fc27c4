// The full rebuild of every list, the recent issues, and the selection kept across the
// lists of the sheet shown.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "core/analysis/market_lists.h"
#include "ui/form1.h"
#include "ui/latin1.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/spin_edit.h"

namespace tarnwick {

namespace {
const char* const MarketAverageEntry = "AllShareAvg";
}

Scope TForm1::scope() const { return Scope(std::clamp(lstPennies->currentIndex(), 0, 2)); }

void TForm1::storeChanged() { PennyFlags = pennyFlags(Store); }

// Rebuilds everything that depends on the whole store or on the scope. The Shares list
// shows the market average; the other lists keep following the share shown before.
void TForm1::refreshLists() {
  AllShareAvg = allShareAverage(Store, scope(), PennyFlags);
  QStringList entries = toQt(namesInScope(Store, scope(), PennyFlags));
  entries.prepend(MarketAverageEntry);
  lstAllShares->setEntries(entries);
  btnSelectAll->setEnabled(Store.DelistedCount > 0);
  lblAllShares->setText(QString("Shares (%1)").arg(entries.size()));
  lblDelisted->setText(QString("Delisted? (%1)").arg(Store.DelistedCount));
  lstAllShares->selectRow(0);

  updateRecentIssues();
  populateUpDownLists();
  updateMoversLists();
  updatePortfolioGrid();
  updateHighLowLists();
  grdPrice->setCurrentCell(0, DayCount - 1);
  refreshGraph();
}

void TForm1::updateRecentIssues() {
  lstRecentIssues->setEntries(
      toQt(sortedNames(Store, recentIssues(Store, spnRecentDays->value(), scope(), PennyFlags))));
  lblRecentList->setText(QString("Recent issues (%1)").arg(lstRecentIssues->count()));
}

void TForm1::spnRecentDaysChange() {
  if (!processSpinEdit(spnRecentDays)) return;
  lblRecentDays->setText(dayCountLabel(spnRecentDays));
  lblRecentDays->adjustSize();
  updateRecentIssues();
}

void TForm1::lstRecentIssuesClick() {
  lstDelisted->clearSelection();
  btnDelete->setEnabled(false);
  btnCombine->setEnabled(false);
  btnSelectAll->setEnabled(true);
  updateRightControls(toStore(lstRecentIssues->currentText()));
}

// With no entry selected (the share shown is one the scope hides) the share shown stays.
void TForm1::lstAllSharesClick() {
  const int row = lstAllShares->currentRow();
  if (row >= 0) {
    SelectedShareName = toStore(lstAllShares->currentText());
    SelectedShare = row > 0 ? shareIndex(Store, SelectedShareName) : 0;
  }
  const bool share = row != 0;
  btnAdd->setEnabled(share);
  PopupMenuEnabled = share;
  applyCombineRule();
  refreshGraph();
  if (PageControl2->currentPage() == averagesSheet) autoSelectAverageItem();
  if (PageControl2->currentPage() == moversSheet) autoSelectMoversItem();
  if (PageControl2->currentPage() == portfolioSheet) autoSelectPortfolioItem();
  if (PageControl2->currentPage() == highLowSheet) autoSelectHighLowItem();
}

// Keeps the shown share selected in the lists of a sheet when it comes into view.
void TForm1::sheetShown() {
  QWidget* sheet = PageControl2->currentPage();
  if (sheet == averagesSheet) autoSelectAverageItem();
  if (sheet == moversSheet) autoSelectMoversItem();
  if (sheet == highLowSheet) autoSelectHighLowItem();
  if (sheet == portfolioSheet) portfolioSheetShow();
}

void TForm1::connectListRefresh() {
  connect(lstAllShares, &ListBox::userClicked, this, &TForm1::lstAllSharesClick);
  connect(lstRecentIssues, &ListBox::userClicked, this, &TForm1::lstRecentIssuesClick);
  connect(spnRecentDays, &SpinEdit::changed, this, &TForm1::spnRecentDaysChange);
  connect(lstPennies, &QComboBox::activated, this, &TForm1::lstPenniesChange);
  connect(PageControl2, &PageControl::currentChanged, this, &TForm1::sheetShown);
}

}  // namespace tarnwick
