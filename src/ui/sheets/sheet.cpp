/*
 * Subscribes each sheet to its document and turns each announcement into calls of its hooks:
 * shownShareChanged for the shown share, refresh for shares, prices or scope, with both able to
 * run for one announcement.
 */
#include "ui/sheets/sheet.h"

#include "core/document/market_document.h"
#include "core/store/price_store.h"
#include "ui/controls.h"
#include "ui/store_text.h"
#include "ui/widgets/list_box.h"

namespace tarnwick {

Sheet::Sheet(const char* name, int helpContext, MarketDocument& document, const PartServices& services)
    : document_(document), services_(services) {
  place(this, name, {}, nullptr, helpContext);
  document_.subscribe([this](DocumentChanges changes) { documentChanged(changes); });
}

void Sheet::documentChanged(DocumentChanges changes) {
  if (changes & ShownShareChanged) shownShareChanged();
  // Several of these flags in one announcement still rebuild the lists only once.
  if (changes & (SharesChanged | PricesChanged | ScopeChanged)) refresh();
}

void Sheet::shareClicked(ListBox* list, ListBox* twin) {
  twin->selectRow(-1);
  // Only the first NameWidth characters of the entry name the share; characters Windows-1252 lacks
  // become '?'.
  emit shareChosen(toStore(list->currentText().left(NameWidth)));
}

void Sheet::placeListPair(const CaptionedList& left, const CaptionedList& right, const FormLayout& l) {
  for (QWidget* control :
       {left.caption, static_cast<QWidget*>(left.list), right.caption, static_cast<QWidget*>(right.list)})
    setWidth(control, l.pairListWidth);
  setLeft(right.caption, l.pairRightLeft);
  setLeft(right.list, l.pairRightLeft);
}

}  // namespace tarnwick
