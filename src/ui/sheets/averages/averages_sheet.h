// The Averages sheet: the two moving-average periods and their type, and the Above and
// Below lists with their filters.
#pragma once

#include "core/analysis/averages_lists.h"
#include "ui/sheets/sheet.h"

class QCheckBox;
class QLabel;
class QRadioButton;

namespace tarnwick {

class SpinEdit;

class AveragesSheet : public Sheet {
  Q_OBJECT

 public:
  AveragesSheet(MarketDocument& document, const PartServices& services);

  void refresh() override { populateUpDownLists(); }
  void autoSelect() override;
  void restoreSettings(const FormSettings& settings, bool withColour1, bool withColour2) override;
  void saveSettings(FormSettings& settings) const override;
  void applyLayout(const FormLayout& layout) override;

 protected:
  void documentChanged(DocumentChanges changes) override;

 private:
  void createControls();
  void connectControls();
  // The periods are the smaller and the larger of the two spin edits, which keep what the
  // user typed; the document takes them with the type.
  void changeSpinValues();
  void averagePeriodChanged(const SpinEdit* spin);
  void averageTypeChanged();
  void populateUpDownLists();
  void crossingDaysChanged();
  void percentDiffChanged();
  AverageListSettings averageListSettings() const;

  QLabel *lblAverage1, *lblAverage2, *lblCrossing, *lblPercentDiff, *lblMovingUp, *lblMovingDown;
  SpinEdit *spnAverage1, *spnAverage2, *spnCrossing, *spnPercentDiff;
  QRadioButton *optSimple, *optExp;
  QCheckBox *chkRecentCrossing, *chkPriceWithin, *chkRising, *chkFalling;
  ListBox *lstMovingUp, *lstMovingDown;
};

}  // namespace tarnwick
