// The New & Delisted sheet: the shares that may have left the market, with Delete,
// Combine and Select All, and the recent issues.
#pragma once

#include "ui/sheets/sheet.h"

class QLabel;
class QPushButton;

namespace tarnwick {

class SpinEdit;

class DelistedSheet : public Sheet {
  Q_OBJECT

 public:
  DelistedSheet(MarketDocument& document, const PartServices& services);

  void refresh() override;
  void applyLayout(const FormLayout& layout) override;

 protected:
  // The Delisted? list is filled again whenever the shares of the store change; while a
  // download runs, nothing here may change the prices.
  void documentChanged(DocumentChanges changes) override;
  void shownShareChanged() override { updateButtons(); }

 private:
  void createControls();
  // The Delisted? list holds the names of the delisted slots, in name order, none selected.
  void fillDelistedList();
  void updateRecentIssues();
  void updateSelectionButtons();
  void updateButtons();
  void recentDaysChanged();
  void showRecentIssue();
  void showDelistedShare();
  void deleteSelected();
  void combineShares();
  void selectAllDelisted();

  QLabel *lblDelisted, *lblRecentList, *lblAddedWithinLast, *lblRecentDays;
  ListBox *lstDelisted, *lstRecentIssues;
  QPushButton *btnDelete, *btnCombine, *btnSelectAll;
  SpinEdit* spnRecentDays;
  bool combined_ = false;  // the selected pair has just been combined
};

}  // namespace tarnwick
