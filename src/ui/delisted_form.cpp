// The New & Delisted sheet's buttons: Delete, Combine and Select All, and the Delisted?
// list's click.
#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "ui/form1.h"
#include "ui/latin1.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/spin_edit.h"
#include "core/store/delisted_maintenance.h"

namespace tarnwick {

// Combine needs one delisted entry and another, real share chosen in the Shares list.
void TForm1::applyCombineRule() {
  btnCombine->setEnabled(lstDelisted->selectedItems().size() == 1 && lstAllShares->currentRow() > 0 &&
                         lstDelisted->currentText() != lstAllShares->currentText());
}

void TForm1::lstDelistedClick() {
  lstRecentIssues->selectRow(-1);
  updateRightControls(toStore(lstDelisted->currentText()));
  const int selected = int(lstDelisted->selectedItems().size());
  btnDelete->setEnabled(selected > 0);
  btnSelectAll->setEnabled(selected != Store.DelistedCount);
  applyCombineRule();
}

// Deletes every selected delisted share from the store and from the portfolio shown.
void TForm1::btnDeleteClick() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  btnSave->setEnabled(true);
  btnRevert->setEnabled(true);
  for (const QListWidgetItem* item : lstDelisted->selectedItems()) {
    const std::string name = toStore(item->text());
    removeFromPortfolio(name);
    deleteDelisted(Store, name);
  }
  storeChanged();
  fillDelistedList();
  refreshLists();
  btnDelete->setEnabled(false);
  QApplication::restoreOverrideCursor();
}

// Carries the delisted share's history over to the share chosen in the Shares list.
void TForm1::btnCombineClick() {
  const int source = shareIndex(Store, toStore(lstDelisted->currentText()));
  if (source < Store.DelistedCount && source != SelectedShare) combineHistory(Store, source, SelectedShare);
  storeChanged();
  populatePriceGrid();
  spnAverage1Change();
  btnCombine->setEnabled(false);
  btnSave->setEnabled(true);
  btnRevert->setEnabled(true);
}

void TForm1::btnSelectAllClick() {
  if (Store.DelistedCount == 0) return;
  lstDelisted->selectAll();
  btnSelectAll->setEnabled(false);
  btnDelete->setEnabled(true);
}

void TForm1::connectDelistedSheet() {
  connect(lstDelisted, &ListBox::userClicked, this, &TForm1::lstDelistedClick);
  connect(btnDelete, &QPushButton::clicked, this, &TForm1::btnDeleteClick);
  connect(btnCombine, &QPushButton::clicked, this, &TForm1::btnCombineClick);
  connect(btnSelectAll, &QPushButton::clicked, this, &TForm1::btnSelectAllClick);
}

}  // namespace tarnwick
