/*
 * Places the search box, the scope combo and the Shares list on the window and passes their
 * choices to the MarketDocument: picking an entry or searching calls show, and the combo calls
 * setScope. The document's change callback refills the list whenever the store's shares or the
 * scope change. Row 0 of the list is the market-average entry, and the flag passed with a name to
 * show is true when that row is the chosen one.
 */
#include "ui/shares/shares_panel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "core/analysis/scope.h"
#include "core/document/market_document.h"
#include "core/settings/search_score.h"
#include "ui/controls.h"
#include "ui/help/help_topics.h"
#include "ui/store_text.h"
#include "ui/widgets/list_box.h"

namespace tarnwick {

namespace {
const char* const MarketAverageEntry = "AllShareAvg";
}

SharesPanel::SharesPanel(QWidget* window, MarketDocument& document) : QObject(window), document_(document) {
  lblSearch = label(window, "lblSearch", "Search:", 272, 29);
  edtSearch = place(new QLineEdit(window), "edtSearch", {312, 26, 89, 21},
                    "Type a share name and press Enter to search for it in the Shares list box", HelpTopic::Search);
  const char* sharesHint = "Lists all shares, except for penny shares if No Pennies is ticked";
  lblScope = centredLabel(window, "lblScope", "Scope:", {272, 74, 89, 13}, sharesHint);
  lstPennies = place(new QComboBox(window), "lstPennies", {272, 90, 89, 21},
                     "Select the type of shares you want to analyse", HelpTopic::Scope);
  // The entries' order must match Scope's values, because the chosen index is cast to Scope.
  lstPennies->addItems({"All shares", "No pennies", "Only pennies"});
  lstPennies->setCurrentIndex(0);
  // Wide enough for its longest entry beside the arrow, still centred under "Scope:" and
  // within the gap between the sheets and the price grid (257 to 376 at the design size).
  const int width = std::clamp(lstPennies->sizeHint().width(), 89, 113);
  lstPennies->setGeometry(316 - width / 2, 90, width, 21);
  lblAllShares = centredLabel(window, "lblAllShares", "Shares", {272, 117, 89, 13}, sharesHint);
  lstAllShares = listBox(window, "lstAllShares", {272, 134, 89, 361}, sharesHint, HelpTopic::SharesList);

  connect(edtSearch, &QLineEdit::returnPressed, this, &SharesPanel::edtSearchKeyDown);
  connect(lstPennies, &QComboBox::activated, this, &SharesPanel::scopeChanged);
  connect(lstAllShares, &ListBox::userClicked, this, &SharesPanel::showChosenShare);
  document_.subscribe([this](DocumentChanges changes) {
    if (changes & (SharesChanged | ScopeChanged)) fill();
  });
}

void SharesPanel::fill() {
  const PriceStore& store = document_.store();
  // The count includes the market-average entry, so 150 shares in scope read "Shares (151)".
  QStringList entries = toQt(namesInScope(store, document_.scope(), document_.pennyFlags()));
  entries.prepend(MarketAverageEntry);
  lstAllShares->setEntries(entries);
  lblAllShares->setText(QString("Shares (%1)").arg(entries.size()));
  lstAllShares->selectRow(0);
  // The shown name is kept, while the true flag marks the market average as shown.
  document_.show({document_.shown().name, true});
}

// With no entry selected (the share shown is one the scope hides) the share shown stays.
void SharesPanel::showChosenShare() {
  const int row = lstAllShares->currentRow();
  // Row -1 keeps the shown name, and only row 0 sets the market-average flag.
  document_.show({row >= 0 ? toStore(lstAllShares->currentText()) : document_.shown().name, row == 0});
  emit sharesListClicked();
}

void SharesPanel::updateRightControls(const std::string& name) {
  lstAllShares->selectText(toQt(name), Qt::CaseSensitive);
  document_.show({name, lstAllShares->currentRow() == 0});
}

void SharesPanel::chooseInList(const std::string& name) {
  const auto matches = lstAllShares->findItems(toQt(name), Qt::MatchExactly);
  // Without an exact match the selection stays as it was, and that current row is taken as chosen.
  if (!matches.isEmpty()) lstAllShares->selectRow(lstAllShares->row(matches.first()));
  showChosenShare();
}

// Enter searches the Shares list for the entry most like the typed text.
QWidget* SharesPanel::searchBox() const { return edtSearch; }

void SharesPanel::edtSearchKeyDown() {
  const std::string text = toStore(edtSearch->text());
  // The box is emptied before the search, so it is cleared even when nothing matches.
  edtSearch->clear();
  std::vector<std::string> entries;
  entries.reserve(std::size_t(lstAllShares->count()));
  // Every row is collected, the market-average entry included, so the index returned is the list
  // row itself.
  for (int row = 0; row < lstAllShares->count(); ++row) entries.push_back(toStore(lstAllShares->item(row)->text()));
  const int found = searchEntries(text, entries);
  if (found < 0) return;
  lstAllShares->selectRow(found);
  showChosenShare();
}

// The clamp turns an index of -1 (no current entry) into 0.
void SharesPanel::scopeChanged() { document_.setScope(Scope(std::clamp(lstPennies->currentIndex(), 0, 2))); }

void SharesPanel::allowDrag(std::function<bool()> allowed) { lstAllShares->chooseOnPressAndDrag(std::move(allowed)); }

void SharesPanel::restoreSettings(const FormSettings& s) {
  lstPennies->setCurrentIndex(s.scope);
  // The scope is read back from the combo rather than from s.scope, so the document's scope
  // matches what the combo shows.
  document_.setScope(Scope(std::clamp(lstPennies->currentIndex(), 0, 2)));
}

void SharesPanel::saveSettings(FormSettings& s) const { s.scope = lstPennies->currentIndex(); }

// The column moves along between the sheets and the graph; the scope box stays centred
// under its caption.
void SharesPanel::applyLayout(const FormLayout& l) {
  for (QWidget* control :
       {static_cast<QWidget*>(lblScope), static_cast<QWidget*>(lblAllShares), static_cast<QWidget*>(lstAllShares)})
    setLeft(control, l.sharesLeft);
  // With a caption 89 wide and a box 113 wide at sharesLeft 272, the box's left is 272 + 44 - 56 =
  // 260.
  setLeft(lstPennies, l.sharesLeft + lblScope->width() / 2 - lstPennies->width() / 2);
  setHeight(lstAllShares, l.allSharesHeight);
}

}  // namespace tarnwick
