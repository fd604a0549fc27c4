// The Risers & Fallers sheet: two dates picked directly or derived by a fixed period,
// and the shares that rose and fell between them.
#pragma once

#include <QDate>

#include "ui/sheets/sheet.h"

class QComboBox;
class QLabel;

namespace tarnwick {

class DatePicker;

class MoversSheet : public Sheet {
  Q_OBJECT

 public:
  MoversSheet(MarketDocument& document, const PartServices& services);

  void refresh() override { updateMoversLists(); }
  void autoSelect() override;
  void applyLayout(const FormLayout& layout) override;

 private:
  void createControls();
  void updateMoversLists();
  void periodChanged();
  void pickerToCloseUp();
  void pickerFromCloseUp();

  QLabel *lblFrom, *lblTo, *lblPeriod, *lblRisers, *lblFallers;
  DatePicker *pickerFrom, *pickerTo;
  QComboBox* comboPeriod;
  ListBox *lstRisers, *lstFallers;
  QDate listedFrom_, listedTo_;  // the dates the lists were made for
};

}  // namespace tarnwick
