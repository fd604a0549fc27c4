/*
 * Builds the Risers & Fallers controls, keeps the two date pickers and the period choice in step,
 * and fills the two lists. A period choice derives the From date from the To date and rebuilds.
 * Closing the To picker caps it at today and applies the period again. Closing the From picker
 * keeps From before To and switches the period to "As above". Each rebuild records the dates it
 * used, so a finished edit that leaves a date unchanged does not rebuild again, and then reselects
 * the shown share.
 */
#include "ui/sheets/movers/movers_sheet.h"

#include <QComboBox>
#include <QLabel>

#include "core/analysis/movers.h"
#include "core/document/market_document.h"
#include "ui/controls.h"
#include "ui/help/help_topics.h"
#include "ui/store_text.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/list_box.h"

namespace tarnwick {

namespace {

CalendarDate calendarDate(const QDate& date) { return {date.year(), date.month(), date.day()}; }
QDate qDate(const CalendarDate& date) { return QDate(date.year, date.month, date.day); }

// The date code of a picker's date, clamped into the years a market date can hold.
MarketDate dateCode(const QDate& date) {
  const CalendarDate c = calendarDate(date);
  if (c.year < 2000) return 0;
  if (c.year > 2127) return 0xFFFF;
  return makeMarketDate(c);
}

}  // namespace

MoversSheet::MoversSheet(MarketDocument& document, const PartServices& services)
    : Sheet("moversSheet", HelpTopic::MoversSheet, document, services) {
  createControls();
  connect(comboPeriod, &QComboBox::activated, this, &MoversSheet::periodChanged);
  connect(pickerTo, &DatePicker::closedUp, this, &MoversSheet::pickerToCloseUp);
  connect(pickerFrom, &DatePicker::closedUp, this, &MoversSheet::pickerFromCloseUp);
  // A date typed or stepped with the arrow keys counts on Enter or once the keys leave the
  // picker, as a date picked from the calendar counts once the calendar closes.
  connect(pickerTo, &DatePicker::editingFinished, this, [this] {
    // Comparing with the dates last listed skips a rebuild when Enter is pressed, or the keys
    // leave, on a date that did not change.
    if (pickerTo->date() != listedTo_) pickerToCloseUp();
  });
  connect(pickerFrom, &DatePicker::editingFinished, this, [this] {
    if (pickerFrom->date() != listedFrom_) pickerFromCloseUp();
  });
  connect(lstRisers, &ListBox::userClicked, this, [this] { shareClicked(lstRisers, lstFallers); });
  connect(lstFallers, &ListBox::userClicked, this, [this] { shareClicked(lstFallers, lstRisers); });
}

void MoversSheet::createControls() {
  lblFrom = label(this, "lblFrom", "From:", 8, 12);
  pickerFrom = datePicker(this, "pickerFrom", {38, 8, 84, 21}, "Day from which the starting price is taken",
                          HelpTopic::FromDate);
  lblTo = label(this, "lblTo", "To:", 128, 12);
  pickerTo =
      datePicker(this, "pickerTo", {148, 8, 84, 21}, "Day from which the finishing price is taken", HelpTopic::ToDate);
  lblPeriod = label(this, "lblPeriod", "Period:", 8, 38);
  comboPeriod = place(new QComboBox(this), "comboPeriod", {48, 34, 90, 21},
                      "Fixed period over which price changes are calculated", HelpTopic::Period);
  // These entries must follow the order of MoversPeriod, since the combo index is cast to and from
  // that enum here and in periodChanged.
  comboPeriod->addItems({"As above", "Day", "Week", "Month", "Quarter", "Year", "Two years"});
  const char* risersHint = "Shares whose price rose between the two dates, largest rise first";
  const char* fallersHint = "Shares whose price fell between the two dates, largest fall first";
  lblRisers = centredLabel(this, "lblRisers", "Risers", {8, 64, 109, 13}, risersHint);
  lblFallers = centredLabel(this, "lblFallers", "Fallers", {124, 64, 109, 13}, fallersHint);
  lstRisers = listBox(this, "lstRisers", {8, 80, 109, 288}, risersHint, HelpTopic::RisersList);
  lstFallers = listBox(this, "lstFallers", {124, 80, 109, 288}, fallersHint, HelpTopic::FallersList);
  for (ListBox* list : {lstRisers, lstFallers}) list->alignLastWordRight();

  // The sheet opens on the last day's movers: from yesterday to today.
  const QDate today = qDate(services_.today());
  pickerFrom->setDate(today.addDays(-1));
  pickerTo->setDate(today);
  comboPeriod->setCurrentIndex(int(MoversPeriod::Day));
}

void MoversSheet::updateMoversLists() {
  const PriceStore& store = document_.store();
  // Recorded before building, so the editingFinished handlers compare against the dates these
  // lists are for.
  listedFrom_ = pickerFrom->date();
  listedTo_ = pickerTo->date();
  // The lists also follow the document's scope and penny flags, so a change in either needs a
  // refresh.
  const MoversLists lists = moversLists(store, dateCode(pickerFrom->date()), dateCode(pickerTo->date()),
                                        document_.scope(), document_.pennyFlags());
  auto texts = [&store](const std::vector<Mover>& movers) {
    QStringList entries;
    entries.reserve(qsizetype(movers.size()));
    for (const Mover& mover : movers) entries << toQt(moverText(store, mover));
    return entries;
  };
  lblRisers->setText(QString("Risers (%1)").arg(lists.risers.size()));
  lstRisers->setEntries(texts(lists.risers));
  lblFallers->setText(QString("Fallers (%1)").arg(lists.fallers.size()));
  lstFallers->setEntries(texts(lists.fallers));
  // New entries carry no selection, so the shown share is looked up again in both lists.
  autoSelect();
}

void MoversSheet::periodChanged() {
  const auto period = MoversPeriod(comboPeriod->currentIndex());
  // The From date is worked out from the To date and the period, with the current From date passed
  // along as well.
  pickerFrom->setDate(qDate(periodStart(calendarDate(pickerTo->date()), period, calendarDate(pickerFrom->date()))));
  updateMoversLists();
}

void MoversSheet::pickerToCloseUp() {
  // Today is read again on each close, so the cap follows the current day.
  pickerTo->setMaximumDate(qDate(services_.today()));
  periodChanged();
}

void MoversSheet::pickerFromCloseUp() {
  // From must lie strictly before To: with To on 10 March and From on 12 March, From becomes 9
  // March.
  if (pickerTo->date() <= pickerFrom->date()) pickerFrom->setDate(pickerTo->date().addDays(-1));
  // Setting the index from code does not emit activated, so periodChanged does not run and move
  // From again.
  comboPeriod->setCurrentIndex(int(MoversPeriod::AsAbove));
  updateMoversLists();
}

// Selects the first entry of each list whose name slot is the shown share.
void MoversSheet::autoSelect() {
  const QString name = toQt(shown().name);
  for (ListBox* list : {lstRisers, lstFallers}) {
    int found = -1;
    for (int row = 0; row < list->count() && found < 0; ++row)
      if (name.size() == NameWidth && list->item(row)->text().startsWith(name)) found = row;
    list->selectRow(found);
  }
}

void MoversSheet::applyLayout(const FormLayout& l) {
  placeListPair({lblRisers, lstRisers}, {lblFallers, lstFallers}, l);
  // Both lists take the same height, so they stay level side by side.
  setHeight(lstRisers, l.moversListsHeight);
  setHeight(lstFallers, l.moversListsHeight);
}

}  // namespace tarnwick
