// Import Price History from the window: the import panel over the prices open, its shares
// added to them or replacing theirs. After an import the dialog stays open, showing what
// the import did, until the user closes it.
#pragma once

#include <QDialog>

#include "core/store/price_store.h"

class QPushButton;

namespace tarnwick {

class ImportPanel;
namespace importer {
struct ImportOutcome;
}

class ImportDialog : public QDialog {
  Q_OBJECT

 public:
  // `into` is the store the shares go into; it must stay alive while the dialog is open.
  explicit ImportDialog(const PriceStore& into, QWidget* parent = nullptr);

 signals:
  // An import built its store; the receiver may take the store out of the outcome.
  void imported(importer::ImportOutcome* outcome);

 private:
  ImportPanel* panel;
  QPushButton* btnClose;
};

}  // namespace tarnwick
