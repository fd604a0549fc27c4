// The Risers & Fallers sheet: two dates picked directly or derived by a fixed period,
// and the shares that rose and fell between them.
#include <QComboBox>
#include <QLabel>

#include "core/analysis/movers.h"
#include "ui/form1.h"
#include "ui/latin1.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/list_box.h"

namespace tarnwick {

namespace {

CalendarDate calendarDate(const QDate& date) { return {date.year(), date.month(), date.day()}; }
QDate qDate(const CalendarDate& date) { return QDate(date.year, date.month, date.day); }

// The date code of a picker's date, clamped into the years a market date can hold.
MarketDate dateCode(const QDate& date) {
  const CalendarDate c = calendarDate(date);
  // A year before 2000 gives 0 and one after 2127 gives 0xFFFF, so makeMarketDate only receives
  // years 2000 to 2127; 15 May 1998 becomes 0.
  if (c.year < 2000) return 0;
  if (c.year > 2127) return 0xFFFF;
  return makeMarketDate(c);
}

}  // namespace

void TForm1::updateMoversLists() {
  const MoversLists lists =
      moversLists(Store, dateCode(pickerFrom->date()), dateCode(pickerTo->date()), scope(), PennyFlags);
  auto texts = [this](const std::vector<Mover>& movers) {
    QStringList entries;
    entries.reserve(qsizetype(movers.size()));
    for (const Mover& mover : movers) entries << toQt(moverText(Store, mover));
    return entries;
  };
  lblRisers->setText(QString("Risers (%1)").arg(lists.risers.size()));
  lstRisers->setEntries(texts(lists.risers));
  lblFallers->setText(QString("Fallers (%1)").arg(lists.fallers.size()));
  lstFallers->setEntries(texts(lists.fallers));
  // Once both lists are refilled, the shown share is looked for again in each.
  autoSelectMoversItem();
}

void TForm1::comboPeriodChange() {
  // The combo index is cast straight to MoversPeriod, so the combo's entries must keep the enum's
  // order.
  const auto period = MoversPeriod(comboPeriod->currentIndex());
  // The From date is derived from the To date and the period, with the current From date also
  // passed to periodStart, before the lists are rebuilt.
  pickerFrom->setDate(qDate(periodStart(calendarDate(pickerTo->date()), period, calendarDate(pickerFrom->date()))));
  updateMoversLists();
}

void TForm1::pickerToCloseUp() {
  // Each time the To picker closes, its upper limit is reset to today; then From is derived again
  // from the chosen period.
  pickerTo->setMaximumDate(QDate::currentDate());
  comboPeriodChange();
}

void TForm1::pickerFromCloseUp() {
  // From must fall before To: a From of 12 March with a To of 10 March becomes 9 March.
  if (pickerTo->date() <= pickerFrom->date()) pickerFrom->setDate(pickerTo->date().addDays(-1));
  // A hand-picked From matches no fixed period, so the combo shows AsAbove; setCurrentIndex does
  // not emit activated, so comboPeriodChange does not run again.
  comboPeriod->setCurrentIndex(int(MoversPeriod::AsAbove));
  updateMoversLists();
}

void TForm1::lstRisersClick() {
  lstFallers->selectRow(-1);
  // The first NameWidth characters of an entry are its name slot.
  updateRightControls(toStore(lstRisers->currentText().left(NameWidth)));
}

void TForm1::lstFallersClick() {
  lstRisers->selectRow(-1);
  updateRightControls(toStore(lstFallers->currentText().left(NameWidth)));
}

// Selects the first entry of each list whose name slot is the shown share.
void TForm1::autoSelectMoversItem() {
  const QString name = toQt(SelectedShareName);
  for (ListBox* list : {lstRisers, lstFallers}) {
    int found = -1;
    for (int row = 0; row < list->count() && found < 0; ++row)
      if (name.size() == NameWidth && list->item(row)->text().startsWith(name)) found = row;
    list->selectRow(found);
  }
}

void TForm1::connectMoversSheet() {
  connect(comboPeriod, &QComboBox::activated, this, &TForm1::comboPeriodChange);
  connect(pickerTo, &DatePicker::closedUp, this, &TForm1::pickerToCloseUp);
  connect(pickerFrom, &DatePicker::closedUp, this, &TForm1::pickerFromCloseUp);
  connect(lstRisers, &ListBox::userClicked, this, &TForm1::lstRisersClick);
  connect(lstFallers, &ListBox::userClicked, this, &TForm1::lstFallersClick);
}

}  // namespace tarnwick
