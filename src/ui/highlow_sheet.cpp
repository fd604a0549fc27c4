// The Highs & Lows sheet: shares whose latest price lies near the high or the low of
// the last few months.
#include <QLabel>

#include "core/analysis/highs_lows.h"
#include "ui/form1.h"
#include "ui/latin1.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/spin_edit.h"
#include "core/store/price_text.h"

namespace tarnwick {

void TForm1::updateHighLowLists() {
  const HighLowLists lists = highLowLists(Store, spnHighLow->value(), spnHighLowMonths->value(), scope(), PennyFlags);
  lstNearLow->setEntries(toQt(sortedNames(Store, lists.nearLow)));
  lstNearHigh->setEntries(toQt(sortedNames(Store, lists.nearHigh)));
  lblHighs->setText(QString("Highs (%1)").arg(lstNearHigh->count()));
  lblLows->setText(QString("Lows (%1)").arg(lstNearLow->count()));
  autoSelectHighLowItem();
}

// Any whole number of 0 or more rebuilds the lists; the spin edit's value keeps it
// within 0..99.
void TForm1::spnHighLowChange() {
  const auto value = parseWholeNumber(toStore(spnHighLow->text()));
  if (value && *value >= 0) updateHighLowLists();
}

void TForm1::spnHighLowMonthsChange() {
  if (processSpinEdit(spnHighLowMonths)) updateHighLowLists();
}

void TForm1::lstNearHighClick() {
  lstNearLow->selectRow(-1);
  updateRightControls(toStore(lstNearHigh->currentText()));
}

void TForm1::lstNearLowClick() {
  lstNearHigh->selectRow(-1);
  updateRightControls(toStore(lstNearLow->currentText()));
}

void TForm1::autoSelectHighLowItem() {
  lstNearHigh->selectText(toQt(SelectedShareName));
  lstNearLow->selectText(toQt(SelectedShareName));
}

void TForm1::connectHighLowSheet() {
  connect(spnHighLow, &SpinEdit::changed, this, &TForm1::spnHighLowChange);
  connect(spnHighLowMonths, &SpinEdit::changed, this, &TForm1::spnHighLowMonthsChange);
  connect(lstNearHigh, &ListBox::userClicked, this, &TForm1::lstNearHighClick);
  connect(lstNearLow, &ListBox::userClicked, this, &TForm1::lstNearLowClick);
}

}  // namespace tarnwick
