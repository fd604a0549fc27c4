// "Adjust for a Split...": a split or consolidation that no price service reported, as
// the ratio of new shares for old and the first market day priced in the new units.
// The dialog only chooses; the document applies the split.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "core/store/share_splits.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tarnwick {

class SplitDialog : public QDialog {
  Q_OBJECT

 public:
  // `share` is the stored name; the days offered are the store's market days on which the
  // share has a price, after its first one, the latest first.
  SplitDialog(const PriceStore& store, const std::string& share, QWidget* parent = nullptr);
  // The split chosen, once the dialog has been accepted.
  RecordedSplit split() const;

 private:
  void describe();

  std::string share_;
  QSpinBox* spnNewShares;
  QSpinBox* spnOldShares;
  QComboBox* cboFirstDay;
  QLabel* lblEffect;
  QPushButton* btnAdjust;
};

}  // namespace tarnwick
