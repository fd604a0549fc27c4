// Import Price History from the window: the shares of the history files go into the
// prices open, each import that builds a store taken over as one unsaved change, which
// Save writes as a download's is.
#include "feed/import/import_history.h"
#include "ui/import/import_dialog.h"
#include "ui/main_window.h"

namespace tarnwick {

// Not while a download runs (the action is disabled then): both would replace the store.
// The dialog is modal, so nothing else changes the store it imports into.
void MainWindow::importHistoryClick() {
  ImportDialog dialog(document_.store(), this);
  connect(&dialog, &ImportDialog::imported, this,
          [this](importer::ImportOutcome* outcome) { document_.commitImport(std::move(*outcome->store)); });
  dialog.exec();
}

}  // namespace tarnwick
