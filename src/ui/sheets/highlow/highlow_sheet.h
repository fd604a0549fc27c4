// The Highs & Lows sheet: shares whose latest price lies near the high or the low of
// the last few months.
#pragma once

#include "ui/sheets/sheet.h"

class QLabel;

namespace tarnwick {

class SpinEdit;

class HighLowSheet : public Sheet {
  Q_OBJECT

 public:
  HighLowSheet(MarketDocument& document, const PartServices& services);

  void refresh() override { updateHighLowLists(); }
  void autoSelect() override;
  void restoreSettings(const FormSettings& settings, bool withColour1, bool withColour2) override;
  void saveSettings(FormSettings& settings) const override;
  void applyLayout(const FormLayout& layout) override;

 private:
  void createControls();
  void updateHighLowLists();
  void highLowPercentChanged();
  void highLowMonthsChanged();

  QLabel *lblWithin, *lblPercentOf, *lblMonthHighLow, *lblHighs, *lblLows;
  SpinEdit *spnHighLow, *spnHighLowMonths;
  ListBox *lstNearHigh, *lstNearLow;
};

}  // namespace tarnwick
