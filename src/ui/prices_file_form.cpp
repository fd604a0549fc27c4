// The window's side of the prices file: load, save, and the Save and Revert buttons.
#include <QPushButton>
#include <QToolButton>

#include "core/analysis/scope.h"
#include "ui/form1.h"
#include "ui/latin1.h"
#include "ui/message_boxes.h"
#include "ui/widgets/list_box.h"
#include "core/store/prices_file.h"

namespace tarnwick {

// Replaces the store with "tarnwick." + extension. The file is read and checked whole
// before anything changes, so a failed load leaves the store and the window as they were.
bool TForm1::getPricesFile(const std::string& extension) {
  auto loaded = loadPricesFile(env.folder, extension);
  if (!loaded) return false;
  btnDelete->setEnabled(false);
  btnCombine->setEnabled(false);
  Store = std::move(*loaded);
  storeChanged();
  btnRevert->setEnabled(true);
  btnSave->setEnabled(extension == "bak");

  fillDelistedList();
  return true;
}

// The Delisted? list holds the names of the delisted slots, in name order.
void TForm1::fillDelistedList() {
  std::vector<std::string> delisted;
  for (int slot = 0; slot < Store.DelistedCount; ++slot) delisted.push_back(shareName(Store, slot));
  sortForList(delisted);
  lstDelisted->setEntries(toQt(delisted));
}

// Writes the store as the new "tarnwick.dat", the previous one becoming "tarnwick.bak".
// A failure is shown with the system's message and changes nothing.
bool TForm1::savePricesFile() {
  const SaveResult result = tarnwick::savePricesFile(env.folder, Store);
  if (!result.ok) {
    env.boxes->error(this, QString::fromStdString(result.error));
    return false;
  }
  btnSave->setEnabled(false);
  btnRevert->setEnabled(true);
  return true;
}

// Saves the prices, then the portfolio shown when it has changes.
bool TForm1::btnSaveClick() {
  if (!savePricesFile()) return false;
  if (PortfolioDirty) {
    if (!savePortfolio(shownPortfolioBase())) {
      btnSave->setEnabled(true);
      return false;
    }
    PortfolioDirty = false;
  }
  return true;
}

// With unsaved changes Revert goes back to the last-saved file; without, to the backup.
void TForm1::btnRevertClick() {
  std::string extension;
  if (btnSave->isEnabled()) {
    if (btnHint->isChecked()) return;
    if (env.boxes->confirm(this, "Are you sure you want to revert to the last-saved version?") !=
        MessageBoxes::Answer::Yes)
      return;
    extension = "dat";
  } else {
    if (env.boxes->confirm(this,
                           "Are you sure you want to revert to the backup (the version before the "
                           "last-saved version)?") != MessageBoxes::Answer::Yes)
      return;
    extension = "bak";
  }
  if (!getPricesFile(extension)) {
    env.boxes->error(this, "This file is damaged or cannot be found.");
    return;
  }
  // The lists are rebuilt from the reverted store at once, so that none of them names a
  // share the store no longer holds; the share that was shown stays shown if it is there.
  const QString shown = toQt(SelectedShareName);
  getPortfolioFile(shownPortfolioBase() + "." + extension);
  PortfolioDirty = true;
  refreshLists();
  const auto matches = lstAllShares->findItems(shown, Qt::MatchExactly);
  if (!matches.isEmpty()) lstAllShares->selectRow(lstAllShares->row(matches.first()));
  lstAllSharesClick();
}

}  // namespace tarnwick
