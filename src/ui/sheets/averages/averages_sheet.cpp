/*
 * Edits the two moving-average periods and their type, and lists the shares whose lower average is
 * above or below their higher one, filtered by the sheet's check boxes and spins. Period and type
 * changes go to the document through setAverages. The lists are rebuilt when the document reports
 * changed averages, and directly when a filter changes. The filter settings live only in the
 * controls and are read afresh on each rebuild, together with the document's periods, type, scope
 * and penny flags.
 */
#include "ui/sheets/averages/averages_sheet.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>

#include "core/document/market_document.h"
#include "ui/controls.h"
#include "ui/help/help_topics.h"
#include "ui/store_text.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/spin_edit.h"

namespace tarnwick {

AveragesSheet::AveragesSheet(MarketDocument& document, const PartServices& services)
    : Sheet("averagesSheet", HelpTopic::AveragesSheet, document, services) {
  createControls();
  connectControls();
}

void AveragesSheet::createControls() {
  lblAverage1 = label(this, "lblAverage1", "Average 1", 8, 12);
  spnAverage1 = spinEdit(this, "spnAverage1", {60, 8, 49, 22}, Average1Range, "Time period of the first moving average",
                         HelpTopic::Average1);
  lblAverage2 = label(this, "lblAverage2", "Average 2", 124, 12);
  spnAverage2 = spinEdit(this, "spnAverage2", {176, 8, 49, 22}, Average2Range,
                         "Time period of the second moving average", HelpTopic::Average2);
  optSimple = radio(this, "optSimple", "Simp&le", {8, 38, 80, 17}, "Use simple moving averages",
                    HelpTopic::SimpleOrExponential);
  // Simple is the type until restoreSettings sets another.
  optSimple->setChecked(true);
  optExp = radio(this, "optExp", "E&xponential", {96, 38, 100, 17}, "Use exponential moving averages",
                 HelpTopic::SimpleOrExponential);
  const char* crossingHint = "Only list shares whose averages crossed within the given number of market days";
  chkRecentCrossing = checkBox(this, "chkRecentCrossing", "&Crossing in last", {8, 64, 108, 17}, crossingHint,
                               HelpTopic::CrossingInLast, true);
  spnCrossing =
      spinEdit(this, "spnCrossing", {116, 61, 41, 22}, CrossingRange, crossingHint, HelpTopic::CrossingInLast);
  lblCrossing = label(this, "lblCrossing", "market day", 162, 65);
  const char* withinHint = "Only list shares whose price is within the given % of their higher average";
  chkPriceWithin =
      checkBox(this, "chkPriceWithin", "&Price within", {8, 90, 88, 17}, withinHint, HelpTopic::PriceWithin, false);
  spnPercentDiff =
      spinEdit(this, "spnPercentDiff", {96, 87, 41, 22}, PercentDiffRange, withinHint, HelpTopic::PriceWithin);
  lblPercentDiff = label(this, "lblPercentDiff", "% of higher average", 142, 91);
  const char* upHint = "Shares whose lower average is above their higher average";
  const char* downHint = "Shares whose lower average is below their higher average";
  lblMovingUp = centredLabel(this, "lblMovingUp", "Above", {8, 116, 109, 13}, upHint);
  lblMovingDown = centredLabel(this, "lblMovingDown", "Below", {124, 116, 109, 13}, downHint);
  lstMovingUp = listBox(this, "lstMovingUp", {8, 134, 109, 221}, upHint, HelpTopic::AboveList);
  lstMovingDown = listBox(this, "lstMovingDown", {124, 134, 109, 221}, downHint, HelpTopic::BelowList);
  chkRising = checkBox(this, "chkRising", "R&ising in parallel", {8, 361, 114, 17},
                       "Only list shares whose two averages are both rising", HelpTopic::RisingInParallel, false);
  chkFalling = checkBox(this, "chkFalling", "&Falling in parallel", {124, 361, 114, 17},
                        "Only list shares whose two averages are both falling", HelpTopic::FallingInParallel, false);
}

void AveragesSheet::connectControls() {
  // Each lambda carries its own spin, so averagePeriodChanged checks the one that changed.
  for (SpinEdit* spin : {spnAverage1, spnAverage2})
    connect(spin, &SpinEdit::changed, this, [this, spin] { averagePeriodChanged(spin); });
  // clicked is not emitted by setChecked, so the setChecked calls of restoreSettings send nothing
  // through these connections.
  connect(optSimple, &QRadioButton::clicked, this, &AveragesSheet::averageTypeChanged);
  connect(optExp, &QRadioButton::clicked, this, &AveragesSheet::averageTypeChanged);
  for (QCheckBox* filter : {chkRecentCrossing, chkPriceWithin, chkRising, chkFalling})
    connect(filter, &QCheckBox::clicked, this, &AveragesSheet::populateUpDownLists);
  connect(spnCrossing, &SpinEdit::changed, this, &AveragesSheet::crossingDaysChanged);
  connect(spnPercentDiff, &SpinEdit::changed, this, &AveragesSheet::percentDiffChanged);
  connect(lstMovingUp, &ListBox::userClicked, this, [this] { shareClicked(lstMovingUp, lstMovingDown); });
  connect(lstMovingDown, &ListBox::userClicked, this, [this] { shareClicked(lstMovingDown, lstMovingUp); });
}

void AveragesSheet::changeSpinValues() {
  // Both periods and the type always go together, so a change of type sends the periods again, and
  // a change of a period sends the type.
  document_.setAverages(periodsOf(spnAverage1->value(), spnAverage2->value()),
                        optSimple->isChecked() ? AverageType::Simple : AverageType::Exponential);
}

void AveragesSheet::averagePeriodChanged(const SpinEdit* spin) {
  // Nothing reaches the document unless processSpinEdit accepts the spin.
  if (processSpinEdit(spin)) changeSpinValues();
}

void AveragesSheet::averageTypeChanged() { changeSpinValues(); }

// The lists follow the averages, whoever changed them.
void AveragesSheet::documentChanged(DocumentChanges changes) {
  Sheet::documentChanged(changes);
  // The lists are rebuilt here only when the averages changed without the shares, prices or scope
  // changing in the same call.
  if ((changes & AveragesChanged) && !(changes & (SharesChanged | PricesChanged | ScopeChanged))) populateUpDownLists();
}

AverageListSettings AveragesSheet::averageListSettings() const {
  AverageListSettings settings;
  settings.periods = document_.periods();
  settings.type = document_.averageType();
  settings.scope = document_.scope();
  settings.recentCrossing = chkRecentCrossing->isChecked();
  // The spin's value is clamped into 1..DayCount: a value below 1 counts as 1 market day, and one
  // above DayCount counts as DayCount.
  settings.crossingDays = std::clamp(spnCrossing->value(), 1, DayCount);
  settings.priceWithin = chkPriceWithin->isChecked();
  settings.percentDiff = spnPercentDiff->value();
  settings.rising = chkRising->isChecked();
  settings.falling = chkFalling->isChecked();
  return settings;
}

void AveragesSheet::populateUpDownLists() {
  const PriceStore& store = document_.store();
  const UpDownLists lists = averagesLists(store, averageListSettings(), document_.pennyFlags());
  lstMovingUp->setEntries(toQt(sortedNames(store, lists.above)));
  lstMovingDown->setEntries(toQt(sortedNames(store, lists.below)));
  // The counts are taken from the lists after they are filled, so each caption matches the entries
  // shown.
  lblMovingDown->setText(QString("Below (%1)").arg(lstMovingDown->count()));
  lblMovingUp->setText(QString("Above (%1)").arg(lstMovingUp->count()));
  // The shown share's name is sought again in both rebuilt lists.
  autoSelect();
}

void AveragesSheet::crossingDaysChanged() {
  if (!processSpinEdit(spnCrossing)) return;
  // The label follows the number even while the crossing filter is off; only the rebuild is
  // skipped then.
  lblCrossing->setText(dayCountLabel(spnCrossing));
  lblCrossing->adjustSize();
  if (chkRecentCrossing->isChecked()) populateUpDownLists();
}

void AveragesSheet::percentDiffChanged() {
  // A change of percentage rebuilds the lists only while Price within is ticked, because it
  // filters nothing otherwise.
  if (processSpinEdit(spnPercentDiff) && chkPriceWithin->isChecked()) populateUpDownLists();
}

void AveragesSheet::autoSelect() {
  lstMovingUp->selectText(toQt(shown().name));
  lstMovingDown->selectText(toQt(shown().name));
}

// The controls take their stored values quietly; the periods then reach the document once.
void AveragesSheet::restoreSettings(const FormSettings& s, bool withColour1, bool) {
  {
    // The four spins are blocked so that no single value sends the periods or rebuilds the lists
    // halfway; the check boxes and radio buttons need no blocker, because setChecked emits no
    // clicked.
    const QSignalBlocker blockers[] = {QSignalBlocker(spnAverage1), QSignalBlocker(spnAverage2),
                                       QSignalBlocker(spnCrossing), QSignalBlocker(spnPercentDiff)};
    spnAverage1->setValue(s.average1);
    spnAverage2->setValue(s.average2);
    spnCrossing->setValue(s.crossing);
    chkRecentCrossing->setChecked(s.recentCrossing);
    chkRising->setChecked(s.rising);
    chkFalling->setChecked(s.falling);
    (s.simple ? optSimple : optExp)->setChecked(true);
    // Price within and its percentage are restored only with withColour1; the third flag is not
    // used here.
    if (withColour1) {
      chkPriceWithin->setChecked(s.priceWithin);
      spnPercentDiff->setValue(s.percentDiff);
    }
  }
  // spnCrossing's changed signal was blocked, so its label is brought up to date here.
  lblCrossing->setText(dayCountLabel(spnCrossing));
  lblCrossing->adjustSize();
  // One call hands the restored periods and type to the document.
  changeSpinValues();
}

// Saves every control, whatever flags restoreSettings was given.
void AveragesSheet::saveSettings(FormSettings& s) const {
  s.average1 = spnAverage1->value();
  s.average2 = spnAverage2->value();
  s.crossing = spnCrossing->value();
  s.recentCrossing = chkRecentCrossing->isChecked();
  s.rising = chkRising->isChecked();
  s.falling = chkFalling->isChecked();
  s.simple = optSimple->isChecked();
  s.percentDiff = spnPercentDiff->value();
  s.priceWithin = chkPriceWithin->isChecked();
}

// placeListPair sets the pair's shared geometry; Falling moves to the right list's left edge, and
// both lists and both parallel boxes take the layout's height and top.
void AveragesSheet::applyLayout(const FormLayout& l) {
  placeListPair({lblMovingUp, lstMovingUp}, {lblMovingDown, lstMovingDown}, l);
  setLeft(chkFalling, l.pairRightLeft);
  setHeight(lstMovingUp, l.movingListsHeight);
  setHeight(lstMovingDown, l.movingListsHeight);
  setTop(chkRising, l.parallelTop);
  setTop(chkFalling, l.parallelTop);
}

}  // namespace tarnwick
