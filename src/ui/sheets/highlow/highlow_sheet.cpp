/*
 * Lists the shares near their high or their low over a chosen span of months. The two spins feed
 * highLowLists along with the document's scope and penny flags. Each accepted change rebuilds both
 * lists and reselects the shown share, and a click in either list goes through shareClicked.
 * Stored settings are restored with the spins quiet, so no rebuild follows.
 */
#include "ui/sheets/highlow/highlow_sheet.h"

#include <QLabel>
#include <QSignalBlocker>

#include "core/analysis/highs_lows.h"
#include "core/document/market_document.h"
#include "core/store/price_text.h"
#include "ui/controls.h"
#include "ui/help/help_topics.h"
#include "ui/store_text.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/spin_edit.h"

namespace tarnwick {

HighLowSheet::HighLowSheet(MarketDocument& document, const PartServices& services)
    : Sheet("highLowSheet", HelpTopic::HighLowSheet, document, services) {
  createControls();
  connect(spnHighLow, &SpinEdit::changed, this, &HighLowSheet::highLowPercentChanged);
  connect(spnHighLowMonths, &SpinEdit::changed, this, &HighLowSheet::highLowMonthsChanged);
  connect(lstNearHigh, &ListBox::userClicked, this, [this] { shareClicked(lstNearHigh, lstNearLow); });
  connect(lstNearLow, &ListBox::userClicked, this, [this] { shareClicked(lstNearLow, lstNearHigh); });
}

void HighLowSheet::createControls() {
  const char* closenessHint = "How close a share's current price must be to its year high/low";
  lblWithin = label(this, "lblWithin", "Within", 8, 12);
  spnHighLow =
      spinEdit(this, "spnHighLow", {44, 8, 41, 22}, HighLowPercentRange, closenessHint, HelpTopic::WithinPercent);
  lblPercentOf = label(this, "lblPercentOf", "% of", 90, 12);
  spnHighLowMonths = spinEdit(this, "spnHighLowMonths", {116, 8, 41, 22}, HighLowMonthsRange,
                              "The number of months over which the high and low are taken", HelpTopic::Months);
  lblMonthHighLow = label(this, "lblMonthHighLow", "month high/low", 162, 12);
  const char* highHint = "Lists shares whose current price is within the given % of their year high";
  const char* lowHint = "Lists shares whose current price is within the given % of their year low";
  lblHighs = centredLabel(this, "lblHighs", "Highs", {8, 32, 109, 13}, highHint);
  lblLows = centredLabel(this, "lblLows", "Lows", {124, 32, 109, 13}, lowHint);
  lstNearHigh = listBox(this, "lstNearHigh", {8, 48, 109, 320}, highHint, HelpTopic::HighsList);
  lstNearLow = listBox(this, "lstNearLow", {124, 48, 109, 320}, lowHint, HelpTopic::LowsList);
}

void HighLowSheet::updateHighLowLists() {
  const PriceStore& store = document_.store();
  const HighLowLists lists =
      highLowLists(store, spnHighLow->value(), spnHighLowMonths->value(), document_.scope(), document_.pennyFlags());
  lstNearLow->setEntries(toQt(sortedNames(store, lists.nearLow)));
  lstNearHigh->setEntries(toQt(sortedNames(store, lists.nearHigh)));
  // The captions count the entries after filling, as in "Highs (12)".
  lblHighs->setText(QString("Highs (%1)").arg(lstNearHigh->count()));
  lblLows->setText(QString("Lows (%1)").arg(lstNearLow->count()));
  autoSelect();
}

// Any whole number of 0 or more rebuilds the lists; the spin edit's value keeps it
// within 0..99.
void HighLowSheet::highLowPercentChanged() {
  // The typed text, not the spin's value, is checked, so an empty or half-typed entry leaves the
  // lists as they were.
  const auto value = parseWholeNumber(toStore(spnHighLow->text()));
  if (value && *value >= 0) updateHighLowLists();
}

void HighLowSheet::highLowMonthsChanged() {
  // A months entry that processSpinEdit refuses rebuilds nothing.
  if (processSpinEdit(spnHighLowMonths)) updateHighLowLists();
}

void HighLowSheet::autoSelect() {
  lstNearHigh->selectText(toQt(shown().name));
  lstNearLow->selectText(toQt(shown().name));
}

void HighLowSheet::restoreSettings(const FormSettings& s, bool, bool withColour2) {
  // Both spins stay silent while they are restored, so the lists are not rebuilt here.
  const QSignalBlocker closeness(spnHighLow), months(spnHighLowMonths);
  spnHighLow->setValue(s.highLow);
  // The months are restored only with withColour2; the percentage always is, and the first flag is
  // not used.
  if (withColour2) spnHighLowMonths->setValue(s.highLowMonths);
}

void HighLowSheet::saveSettings(FormSettings& s) const {
  // Both values are saved, whatever flags the restore took.
  s.highLow = spnHighLow->value();
  s.highLowMonths = spnHighLowMonths->value();
}

void HighLowSheet::applyLayout(const FormLayout& l) {
  // Both lists take the layout's height; placeListPair sets the rest of the pair's geometry.
  placeListPair({lblHighs, lstNearHigh}, {lblLows, lstNearLow}, l);
  setHeight(lstNearHigh, l.highLowListsHeight);
  setHeight(lstNearLow, l.highLowListsHeight);
}

}  // namespace tarnwick
