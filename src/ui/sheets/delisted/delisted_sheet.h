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

  // The Delisted? list holds the names of the delisted slots, in name order, none
  // selected. Called whenever the store has been replaced or shares have left it.
  void fillDelistedList();
  // While a download runs, nothing here may change the prices.
  void setDownloadRunning(bool running);

 signals:
  // Shares have left the store; the Delisted? list and every list must be filled again.
  void sharesDeleted();
  void sharesCombined();

 protected:
  void shownShareChanged() override { updateButtons(); }

 private:
  void createControls();
  void updateRecentIssues();
  void updateSelectionButtons();
  void updateButtons();
  void spnRecentDaysChange();
  void lstRecentIssuesClick();
  void lstDelistedClick();
  void btnDeleteClick();
  void btnCombineClick();
  void btnSelectAllClick();

  QLabel *lblDelisted, *lblRecentList, *lblAddedWithinLast, *lblRecentDays;
  ListBox *lstDelisted, *lstRecentIssues;
  QPushButton *btnDelete, *btnCombine, *btnSelectAll;
  SpinEdit* spnRecentDays;
  bool downloadRunning_ = false;
  bool combined_ = false;  // the selected pair has just been combined
};

}  // namespace tarnwick
