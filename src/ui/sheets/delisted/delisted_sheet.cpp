/*
 * Lists the store's delisted slots with Delete, Combine and Select All, and below them the shares
 * issued within a chosen number of market days. The Delisted? list is refilled whenever the
 * store's shares change. The buttons are recomputed from the selection, the shown share and
 * whether a download runs. combined_ keeps Combine off after a successful combine until the list
 * is refilled or another share is clicked.
 */
#include "ui/sheets/delisted/delisted_sheet.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "core/analysis/market_lists.h"
#include "core/document/market_document.h"
#include "ui/controls.h"
#include "ui/help/help_topics.h"
#include "ui/store_text.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/spin_edit.h"

namespace tarnwick {

DelistedSheet::DelistedSheet(MarketDocument& document, const PartServices& services)
    : Sheet("delistedSheet", HelpTopic::DelistedSheet, document, services) {
  createControls();
  connect(lstDelisted, &ListBox::userClicked, this, &DelistedSheet::showDelistedShare);
  connect(lstRecentIssues, &ListBox::userClicked, this, &DelistedSheet::showRecentIssue);
  connect(spnRecentDays, &SpinEdit::changed, this, &DelistedSheet::recentDaysChanged);
  connect(btnDelete, &QPushButton::clicked, this, &DelistedSheet::deleteSelected);
  connect(btnCombine, &QPushButton::clicked, this, &DelistedSheet::combineShares);
  connect(btnSelectAll, &QPushButton::clicked, this, &DelistedSheet::selectAllDelisted);
}

void DelistedSheet::createControls() {
  const char* delistedHint = "Lists shares that may have been removed from the market";
  lblDelisted = centredLabel(this, "lblDelisted", "Delisted?", {16, 16, 97, 13}, delistedHint);
  lstDelisted = listBox(this, "lstDelisted", {16, 32, 97, 161}, delistedHint, HelpTopic::DelistedList);
  // Extended selection lets Delete take several shares at once.
  lstDelisted->setSelectionMode(QAbstractItemView::ExtendedSelection);
  btnDelete = button(this, "btnDelete", "&Delete", {142, 32, 73, 25}, "Deletes the selected Delisted share(s)",
                     HelpTopic::Delete);
  btnCombine = button(this, "btnCombine", "Com&bine", {142, 66, 73, 25},
                      "Combines the shares selected in the Delisted and All Shares lists", HelpTopic::Combine);
  btnSelectAll = button(this, "btnSelectAll", "Selec&t All", {142, 100, 73, 25},
                        "Selects all shares in the Delisted list", HelpTopic::SelectAll);
  // All three buttons start off; updateButtons turns them on once the list and the shown share
  // allow it.
  btnDelete->setEnabled(false);
  btnCombine->setEnabled(false);
  btnSelectAll->setEnabled(false);
  const char* recentHint = "Lists shares that have recently been added to the market";
  lblRecentList = centredLabel(this, "lblRecentList", "Recent issues", {16, 200, 97, 13}, recentHint);
  lstRecentIssues = listBox(this, "lstRecentIssues", {16, 216, 97, 161}, recentHint, HelpTopic::RecentIssuesList);
  lblAddedWithinLast = label(this, "lblAddedWithinLast", "Added within the last", 124, 216, recentHint);
  spnRecentDays =
      spinEdit(this, "spnRecentDays", {124, 232, 49, 22}, RecentDaysRange, recentHint, HelpTopic::AddedWithin);
  lblRecentDays = label(this, "lblRecentDays", "market day", 178, 236);
}

void DelistedSheet::refresh() {
  // The caption takes its count from the store; the list itself is refilled only on SharesChanged.
  lblDelisted->setText(QString("Delisted? (%1)").arg(document_.store().DelistedCount));
  updateRecentIssues();
  updateButtons();
}

void DelistedSheet::fillDelistedList() {
  const PriceStore& store = document_.store();
  std::vector<std::string> delisted;
  // The delisted shares are the store's slots 0 to DelistedCount - 1.
  for (int slot = 0; slot < store.DelistedCount; ++slot) delisted.push_back(shareName(store, slot));
  sortForList(delisted);
  lstDelisted->setEntries(toQt(delisted));
  // A refilled list has no combined pair, so Combine may be offered again.
  combined_ = false;
  updateButtons();
}

void DelistedSheet::documentChanged(DocumentChanges changes) {
  if (changes & SharesChanged) fillDelistedList();
  Sheet::documentChanged(changes);
  // While a download runs, updateButtons keeps all three buttons off.
  if (changes & DownloadingChanged) updateButtons();
}

// Delete needs a selected delisted share; Select All a delisted share not yet selected.
void DelistedSheet::updateSelectionButtons() {
  // With 4 delisted shares, 0 selected turns Delete off and 4 selected turns Select All off.
  const int selected = int(lstDelisted->selectedItems().size());
  const bool free = !document_.downloading();
  btnDelete->setEnabled(free && selected > 0);
  btnSelectAll->setEnabled(free && selected < document_.store().DelistedCount);
}

// Combine needs exactly one delisted share, chosen by a click (the current entry, selected),
// and another, real share shown (chosen in the Shares list or another list) to take its
// history over.
void DelistedSheet::updateButtons() {
  updateSelectionButtons();
  const QListWidgetItem* chosen = lstDelisted->currentItem();
  // The current entry must be the only one selected, and the shown share must be a share the
  // document finds and not the market average. Its name must also differ from the delisted one, so
  // this button never combines a share with itself.
  btnCombine->setEnabled(!document_.downloading() && !combined_ && lstDelisted->selectedItems().size() == 1 && chosen &&
                         chosen->isSelected() && !shown().marketAverage && document_.findShare(shown().name) &&
                         toStore(chosen->text()) != shown().name);
}

void DelistedSheet::updateRecentIssues() {
  const PriceStore& store = document_.store();
  lstRecentIssues->setEntries(
      toQt(sortedNames(store, recentIssues(store, spnRecentDays->value(), document_.scope(), document_.pennyFlags()))));
  lblRecentList->setText(QString("Recent issues (%1)").arg(lstRecentIssues->count()));
}

void DelistedSheet::recentDaysChanged() {
  if (!processSpinEdit(spnRecentDays)) return;
  lblRecentDays->setText(dayCountLabel(spnRecentDays));
  lblRecentDays->adjustSize();
  updateRecentIssues();
}

void DelistedSheet::showRecentIssue() {
  // Choosing a recent issue clears the Delisted selection, which turns Combine off.
  lstDelisted->clearSelection();
  combined_ = false;
  shareClicked(lstRecentIssues, lstDelisted);
  updateButtons();
}

void DelistedSheet::showDelistedShare() {
  combined_ = false;
  emit shareChosen(toStore(lstDelisted->currentText()));
  // The recent issues lose their selection, because the shown share is now the delisted one.
  lstRecentIssues->selectRow(-1);
  updateButtons();
}

// Deletes every selected delisted share from the store and from the portfolio shown.
void DelistedSheet::deleteSelected() {
  std::vector<std::string> names;
  for (const QListWidgetItem* item : lstDelisted->selectedItems()) names.push_back(toStore(item->text()));
  // The wait cursor is pushed before the deletion and popped after it.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  document_.deleteDelisted(names);
  QApplication::restoreOverrideCursor();
}

// Carries the selected delisted share's history over to the share shown.
void DelistedSheet::combineShares() {
  // A refused combine leaves combined_ and the buttons as they were.
  if (!document_.combine(toStore(lstDelisted->currentText()), shown().name)) return;
  combined_ = true;
  updateButtons();
}

// Selecting every entry is no choice of a share: it never turns Combine on, and turns it
// off once more than the one delisted share it would take is selected.
void DelistedSheet::selectAllDelisted() {
  lstDelisted->selectAll();
  updateSelectionButtons();
  // Combine stays on only if it was already on and one entry is selected, as when the store holds
  // a single delisted share.
  btnCombine->setEnabled(btnCombine->isEnabled() && lstDelisted->selectedItems().size() == 1);
}

void DelistedSheet::applyLayout(const FormLayout& l) {
  // The casts give the initializer list one element type, QWidget*.
  for (QWidget* control : {static_cast<QWidget*>(lblDelisted), static_cast<QWidget*>(lstDelisted),
                           static_cast<QWidget*>(lblRecentList), static_cast<QWidget*>(lstRecentIssues)})
    setWidth(control, l.delistedListWidth);
  for (QWidget* button : {btnDelete, btnCombine, btnSelectAll}) setLeft(button, l.delistedButtonsLeft);
  setLeft(lblAddedWithinLast, l.recentSpinLeft);
  setLeft(spnRecentDays, l.recentSpinLeft);
  setLeft(lblRecentDays, l.recentDaysLeft);
  setHeight(lstDelisted, l.delistedHeight);
  setHeight(lstRecentIssues, l.delistedHeight);
  setTop(lstRecentIssues, l.recentTop);
  setTop(lblRecentList, l.recentLabelTop);
  setTop(lblAddedWithinLast, l.recentTop);
  setTop(spnRecentDays, l.recentSpinTop);
  setTop(lblRecentDays, l.recentDaysTop);
}

}  // namespace tarnwick
