// The Averages sheet: the two periods and their type, the Above and Below lists with
// their filters, and the graph legend that names the periods.
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <algorithm>

#include "core/analysis/averages_lists.h"
#include "ui/form1.h"
#include "ui/latin1.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/spin_edit.h"
#include "core/store/price_text.h"

namespace tarnwick {

// Accepts only text that parses as a whole number within the spin's range. Each change handler
// returns early otherwise, so half-typed or out-of-range text leaves the lists and graph as they
// were.
bool TForm1::processSpinEdit(const SpinEdit* spin) {
  const auto value = parseWholeNumber(toStore(spin->text()));
  return value && *value >= spin->minValue() && *value <= spin->maxValue();
}

// Singular only when the text is exactly "1".
QString TForm1::dayCountLabel(const SpinEdit* spin) { return spin->text() == "1" ? "market day" : "market days"; }

// The periods are the smaller and the larger of the two spin edits, which keep what the
// user typed; the legend under the graph names them.
void TForm1::changeSpinValues() {
  const AveragePeriods periods = periodsOf(spnAverage1->value(), spnAverage2->value());
  LowerPeriod = periods.lower;
  HigherPeriod = periods.higher;
  // With one period above 1 the single average line takes the first slot and colour.
  const bool twoAverages = 1 < LowerPeriod && LowerPeriod < HigherPeriod;
  // With both periods at 1, no legend shows. With 1 and 50, only lblAvg1 shows, reading "50-day".
  // With 20 and 50, both show: "20-day" and "50-day".
  lblAvg1->setVisible(HigherPeriod > 1);
  lblAvg2->setVisible(twoAverages);
  lblAvg1->setText(QString("%1-day").arg(twoAverages ? LowerPeriod : HigherPeriod));
  lblAvg2->setText(QString("%1-day").arg(HigherPeriod));
  // Resized to the new caption, whose width changes with the digits.
  lblAvg1->adjustSize();
  lblAvg2->adjustSize();
}

void TForm1::spnAverage1Change() {
  if (!processSpinEdit(spnAverage1)) return;
  changeSpinValues();
  populateUpDownLists();
  refreshGraph();
}

void TForm1::spnAverage2Change() {
  if (!processSpinEdit(spnAverage2)) return;
  changeSpinValues();
  populateUpDownLists();
  refreshGraph();
}

// Serves both the Simple and Exp buttons; averageType reads the chosen type when the lists are
// rebuilt.
void TForm1::optSimpleClick() {
  populateUpDownLists();
  refreshGraph();
}

AverageListSettings TForm1::averageListSettings() const {
  AverageListSettings settings;
  settings.periods = {LowerPeriod, HigherPeriod};
  settings.type = averageType();
  settings.scope = scope();
  settings.recentCrossing = chkRecentCrossing->isChecked();
  // Clamped so the crossing window is at least one day and never more than DayCount.
  settings.crossingDays = std::clamp(spnCrossing->value(), 1, DayCount);
  settings.priceWithin = chkPriceWithin->isChecked();
  settings.percentDiff = spnPercentDiff->value();
  settings.rising = chkRising->isChecked();
  settings.falling = chkFalling->isChecked();
  return settings;
}

// Rebuilds Above and Below with their counts, reselects the current share and refreshes the
// portfolio grid.
void TForm1::populateUpDownLists() {
  const UpDownLists lists = averagesLists(Store, averageListSettings(), PennyFlags);
  lstMovingUp->setEntries(toQt(sortedNames(Store, lists.above)));
  lstMovingDown->setEntries(toQt(sortedNames(Store, lists.below)));
  lblMovingDown->setText(QString("Below (%1)").arg(lstMovingDown->count()));
  lblMovingUp->setText(QString("Above (%1)").arg(lstMovingUp->count()));
  autoSelectAverageItem();
  updatePortfolioGrid();
}

void TForm1::chkRecentCrossingClick() { populateUpDownLists(); }

void TForm1::spnCrossingChange() {
  if (!processSpinEdit(spnCrossing)) return;
  lblCrossing->setText(dayCountLabel(spnCrossing));
  lblCrossing->adjustSize();
  // The crossing days filter only while Recent crossing is checked; otherwise only the label
  // changes.
  if (chkRecentCrossing->isChecked()) populateUpDownLists();
}

void TForm1::spnPercentDiffChange() {
  // The percent filters only while Price within is checked.
  if (processSpinEdit(spnPercentDiff) && chkPriceWithin->isChecked()) populateUpDownLists();
}

void TForm1::lstMovingUpClick() {
  // Clearing the other list leaves one share highlighted across the two.
  lstMovingDown->selectRow(-1);
  updateRightControls(toStore(lstMovingUp->currentText()));
}

void TForm1::lstMovingDownClick() {
  lstMovingUp->selectRow(-1);
  updateRightControls(toStore(lstMovingDown->currentText()));
}

void TForm1::autoSelectAverageItem() {
  // Tried in both lists, since the share may be in either.
  lstMovingUp->selectText(toQt(SelectedShareName));
  lstMovingDown->selectText(toQt(SelectedShareName));
}

void TForm1::connectAveragesSheet() {
  connect(spnAverage1, &SpinEdit::changed, this, &TForm1::spnAverage1Change);
  connect(spnAverage2, &SpinEdit::changed, this, &TForm1::spnAverage2Change);
  connect(optSimple, &QRadioButton::clicked, this, &TForm1::optSimpleClick);
  connect(optExp, &QRadioButton::clicked, this, &TForm1::optSimpleClick);
  connect(chkRecentCrossing, &QCheckBox::clicked, this, &TForm1::chkRecentCrossingClick);
  // Price within shares the handler, which only repopulates the lists.
  connect(chkPriceWithin, &QCheckBox::clicked, this, &TForm1::chkRecentCrossingClick);
  connect(chkRising, &QCheckBox::clicked, this, &TForm1::populateUpDownLists);
  connect(chkFalling, &QCheckBox::clicked, this, &TForm1::populateUpDownLists);
  connect(spnCrossing, &SpinEdit::changed, this, &TForm1::spnCrossingChange);
  connect(spnPercentDiff, &SpinEdit::changed, this, &TForm1::spnPercentDiffChange);
  connect(lstMovingUp, &ListBox::userClicked, this, &TForm1::lstMovingUpClick);
  connect(lstMovingDown, &ListBox::userClicked, this, &TForm1::lstMovingDownClick);
}

}  // namespace tarnwick
