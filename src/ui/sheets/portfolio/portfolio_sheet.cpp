#include "ui/sheets/portfolio/portfolio_sheet.h"

#include <QDate>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolTip>

#include "core/document/market_document.h"
#include "core/portfolio/holding_row.h"
#include "core/store/price_text.h"
#include "ui/controls.h"
#include "ui/help/help_topics.h"
#include "ui/message_boxes.h"
#include "ui/sheets/portfolio/portfolio_table.h"
#include "ui/store_text.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/list_box.h"

namespace tarnwick {

namespace {

bool editable(int logical) {
  return logical == PricePaidColumn || logical == PurchaseDateColumn || logical == SharesColumn;
}

// The day a purchase date text names; `today` for "-" or a text that is no date.
QDate purchaseDay(const std::string& text, const CalendarDate& today) {
  const auto date = parsePurchaseDate(text);
  const CalendarDate day = date && *date ? purchaseDateParts(*date) : today;
  return QDate(day.year, day.month, day.day);
}

// A title broken into lines at its blanks so that each line fits the column's width.
QString wrapped(const QString& title, int width, const QFontMetrics& metrics) {
  QString text, line;
  for (const QString& word : title.split(' ')) {
    const QString longer = line.isEmpty() ? word : line + ' ' + word;
    if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width - 4) {
      text += line + '\n';
      line = word;
    } else {
      line = longer;
    }
  }
  return text + line;
}

}  // namespace

PortfolioSheet::PortfolioSheet(MarketDocument& document, const PartServices& services)
    : Sheet("portfolioSheet", HelpTopic::PortfolioSheet, document, services) {
  createControls();
  setupPortfolioTable();
  connectControls();
}

void PortfolioSheet::createControls() {
  optPortfolio1 =
      radio(this, "optPortfolio1", "Portfolio &1", {16, 8, 90, 17}, "Displays portfolio 1", HelpTopic::PortfolioChoice);
  optPortfolio1->setChecked(true);
  optPortfolio2 = radio(this, "optPortfolio2", "Portfolio &2", {128, 8, 90, 17}, "Displays portfolio 2",
                        HelpTopic::PortfolioChoice);
  grdPortfolio = place(new PortfolioTable(PortfolioColumnCount, 44, 16, PortfolioTitleRowHeight, this), "grdPortfolio",
                       {8, 34, 225, 285},
                       "Lists shares bought, the purchase date and price, the relative position of "
                       "averages, and the price change on day and in total",
                       400);
  // In help mode a press on the table opens its topic in the help window.
  grdPortfolio->setProperty("helpTopic", HelpTopic::PortfolioTable);
  purchaseDatePicker = datePicker(this, "purchaseDatePicker", {0, 0, 82, 21}, nullptr, 0);
  purchaseDatePicker->setFont(listFont());  // the grid's text, over a cell of the grid
  purchaseDatePicker->setDateRange(QDate(1950, 1, 1), QDate(2077, 12, 31));
  // The picker is the table's: F2 or Enter on the date hands it the keys, and Tab passes it by.
  purchaseDatePicker->setFocusPolicy(Qt::ClickFocus);
  purchaseDatePicker->hide();
  purchaseDatePicker->installEventFilter(this);
  lblTotal = centredLabel(this, "lblTotal", "Total value: \xC2\xA3", {8, 325, 225, 13});
  btnRemove = button(this, "btnRemove", "Re&move", {40, 350, 75, 25},
                     "Removes the share selected in the portfolio table", HelpTopic::Remove);
  btnAdd = button(this, "btnAdd", "&Add", {126, 350, 75, 25}, "Adds the share selected in the All Shares list",
                  HelpTopic::Add);
  btnRemove->setEnabled(false);
  btnAdd->setEnabled(false);
}

void PortfolioSheet::setupPortfolioTable() {
  QHeaderView* titles = grdPortfolio->horizontalHeader();
  titles->setSectionsMovable(true);
  const QFontMetrics metrics(titles->font());
  for (int logical = 0; logical < PortfolioColumnCount; ++logical) {
    grdPortfolio->setHorizontalHeaderItem(
        logical,
        new QTableWidgetItem(wrapped(toQt(PortfolioColumnTitles[logical]), PortfolioColumnWidths[logical], metrics)));
    grdPortfolio->setColumnWidth(logical, PortfolioColumnWidths[logical]);
  }
  grdPortfolio->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
  grdPortfolio->setSelectionMode(QAbstractItemView::SingleSelection);
  for (QWidget* area : {grdPortfolio->viewport(), grdPortfolio->nameColumn()->viewport()}) {
    area->setAcceptDrops(true);
    area->installEventFilter(this);
  }
  grdPortfolio->installEventFilter(this);
}

void PortfolioSheet::connectControls() {
  connect(btnAdd, &QPushButton::clicked, this, &PortfolioSheet::addPortfolioShare);
  connect(btnRemove, &QPushButton::clicked, this, &PortfolioSheet::removeChosenHolding);
  connect(optPortfolio1, &QRadioButton::clicked, this, [this] { choosePortfolio(1); });
  connect(optPortfolio2, &QRadioButton::clicked, this, [this] { choosePortfolio(2); });
  connect(grdPortfolio, &QTableWidget::cellChanged, this, &PortfolioSheet::portfolioCellEdited);
  connect(grdPortfolio, &QTableWidget::currentCellChanged, this, &PortfolioSheet::grdPortfolioSelectCell);
  // A click on the current purchase date brings back a picker that a scroll has hidden.
  connect(grdPortfolio, &QTableWidget::cellPressed, this, &PortfolioSheet::placeDatePicker);
  connect(grdPortfolio, &PortfolioTable::scrolledTo, this, &PortfolioSheet::placeDatePicker);
  connect(grdPortfolio, &PortfolioTable::scrolled, purchaseDatePicker, &QWidget::hide);
  connect(grdPortfolio, &PortfolioTable::rowDragged, this, &PortfolioSheet::portfolioRowMoved);
  connect(grdPortfolio->horizontalHeader(), &QHeaderView::sectionMoved, this, &PortfolioSheet::portfolioColumnMoved);
  connect(purchaseDatePicker, &QDateEdit::dateChanged, this, &PortfolioSheet::purchaseDateChanged);
}

int PortfolioSheet::holdingCount() const { return int(document_.portfolio().holdings.size()); }

PortfolioColumnMap PortfolioSheet::portfolioColumns() const {
  std::array<int, PortfolioColumnCount> grid{};
  for (int logical = 0; logical < PortfolioColumnCount; ++logical)
    grid[std::size_t(logical)] = grdPortfolio->horizontalHeader()->visualIndex(logical);
  return PortfolioColumnMap::fromGridColumns(grid).value_or(PortfolioColumnMap());
}

// Writes one holding's cells into its row; only the entered cells take typing.
void PortfolioSheet::showPortfolioRow(int row) {
  const QSignalBlocker blocker(grdPortfolio);
  const auto& holdings = document_.portfolio().holdings;
  const bool holding = row < int(holdings.size());
  for (int logical = 0; logical < PortfolioColumnCount; ++logical) {
    auto* item = new QTableWidgetItem(holding ? toQt(holdings[std::size_t(row)][std::size_t(logical)]) : QString());
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (holding && editable(logical)) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    if (logical == NameColumn) item->setBackground(palette().button());
    grdPortfolio->setItem(row, logical, item);
  }
}

// Every holding in its row, the empty row last, and the total; the current row stays on
// a holding while there is one.
void PortfolioSheet::showHoldings() {
  const int holdings = holdingCount();
  {
    const QSignalBlocker blocker(grdPortfolio);
    grdPortfolio->setRowCount(holdings + 1);
  }
  if (grdPortfolio->currentRow() >= holdings && holdings > 0)
    grdPortfolio->setCurrentCell(holdings - 1, grdPortfolio->currentColumn());
  for (int row = 0; row <= holdings; ++row) showPortfolioRow(row);
  grdPortfolio->fitColumnsToTexts();
  btnRemove->setEnabled(holdings > 0);
  updatePortfolioTotal();
}

void PortfolioSheet::showDocumentPortfolio() {
  const Portfolio& portfolio = document_.portfolio();
  purchaseDatePicker->hide();
  (portfolio.number == 1 ? optPortfolio1 : optPortfolio2)->setChecked(true);
  {
    const QSignalBlocker blocker(grdPortfolio);
    QHeaderView* titles = grdPortfolio->horizontalHeader();
    const QSignalBlocker titlesBlocker(titles);
    for (int visual = 0; visual < PortfolioColumnCount; ++visual)
      titles->moveSection(titles->visualIndex(portfolio.columns.logicalColumn(visual)), visual);
    for (int logical = 0; logical < PortfolioColumnCount; ++logical)
      grdPortfolio->setColumnWidth(logical, PortfolioColumnWidths[logical]);
    grdPortfolio->setRowCount(0);
  }
  showHoldings();
  if (portfolio.holdings.empty()) return;
  const QSignalBlocker blocker(grdPortfolio);
  grdPortfolio->setCurrentCell(0, NameColumn);
}

void PortfolioSheet::documentChanged(DocumentChanges changes) {
  if (changes & PortfolioReplaced) showDocumentPortfolio();
  Sheet::documentChanged(changes);
  if ((changes & AveragesChanged) && !(changes & (SharesChanged | PricesChanged | ScopeChanged))) refresh();
}

// A rebuild after the prices changed chooses no share: where a holding has left the table
// and the current row moves up onto another, that holding is not shown for it.
void PortfolioSheet::refresh() {
  {
    const QSignalBlocker blocker(grdPortfolio);
    updatePortfolioGrid();
  }
  placeDatePicker();
}

void PortfolioSheet::updatePortfolioGrid() {
  if (grdPortfolio->rowCount() != holdingCount() + 1) return showHoldings();
  for (int row = holdingCount() - 1; row >= 0; --row) showPortfolioRow(row);
  grdPortfolio->fitColumnsToTexts();
  updatePortfolioTotal();
}

void PortfolioSheet::updatePortfolioTotal() {
  lblTotal->setText(toQt(totalCaption(portfolioTotal(document_.portfolio().holdings))));
}

// Leaving a portfolio with changes asks whether to save them first: Yes saves, No drops
// them, and Cancel (or closing the box) stays on the portfolio with its changes, as does a
// save that fails.
void PortfolioSheet::choosePortfolio(int number) {
  if (document_.portfolio().unsaved) {
    const MessageBoxes::Answer answer = services_.boxes->confirm(services_.window, "Save changes?", true);
    if (answer == MessageBoxes::Answer::Cancel ||
        (answer == MessageBoxes::Answer::Yes && !saveShowingFailure(document_, *services_.boxes, services_.window))) {
      (document_.portfolio().number == 1 ? optPortfolio1 : optPortfolio2)->setChecked(true);
      return;
    }
  }
  document_.showPortfolio(number);
  // The portfolio chosen shows its first holding.
  const auto& holdings = document_.portfolio().holdings;
  if (!holdings.empty()) emit shareChosen(holdings.front()[NameColumn]);
}

void PortfolioSheet::shownShareChanged() { btnAdd->setEnabled(!shown().marketAverage); }

void PortfolioSheet::addPortfolioShare() {
  if (shown().marketAverage) return;
  switch (document_.addHolding(shown().name, makePurchaseDate(services_.today()))) {
    case AddHolding::NoSuchShare:
      return;
    case AddHolding::Delisted:
      services_.boxes->tell(services_.window, "You cannot add this share because it has been delisted.");
      return;
    case AddHolding::Added:
      showHoldings();
      grdPortfolio->setCurrentCell(holdingCount() - 1, std::max(grdPortfolio->currentColumn(), 0));
  }
}

void PortfolioSheet::removeChosenHolding() {
  const int row = grdPortfolio->currentRow();
  if (!document_.removeHolding(row)) return;  // never the empty last row
  grdPortfolio->removeRow(row);
  showHoldings();
}

void PortfolioSheet::autoSelect() {
  const auto& holdings = document_.portfolio().holdings;
  for (int row = 0; row < int(holdings.size()); ++row)
    if (holdings[std::size_t(row)][NameColumn] == shown().name) {
      const QSignalBlocker blocker(grdPortfolio);
      grdPortfolio->setCurrentCell(row, std::max(grdPortfolio->currentColumn(), 0));
      btnRemove->setEnabled(true);
      placeDatePicker();
      return;
    }
}

void PortfolioSheet::sheetShown() {
  updatePortfolioGrid();
  const int row = grdPortfolio->currentRow();
  if (row >= 0 && row < holdingCount()) emit shareChosen(document_.portfolio().holdings[std::size_t(row)][NameColumn]);
}

// A holding selected in the table becomes the share shown.
void PortfolioSheet::grdPortfolioSelectCell(int row) {
  const bool holding = row >= 0 && row < holdingCount();
  btnRemove->setEnabled(holding);
  placeDatePicker();
  if (holding) emit shareChosen(document_.portfolio().holdings[std::size_t(row)][NameColumn]);
}

// The picker lies over the current cell while that is a holding's purchase date, as wide
// as its longest date needs (its size hint measures that in its font, with a character's
// room more for the text cursor at its end), between the names and the table's right
// edge where the cell is partly out of view.
void PortfolioSheet::placeDatePicker() {
  const int row = grdPortfolio->currentRow();
  if (row < 0 || row >= holdingCount() || grdPortfolio->currentColumn() != PurchaseDateColumn)
    return purchaseDatePicker->hide();
  {
    const QSignalBlocker blocker(purchaseDatePicker);
    purchaseDatePicker->setDate(
        purchaseDay(document_.portfolio().holdings[std::size_t(row)][PurchaseDateColumn], services_.today()));
  }
  const QWidget* area = grdPortfolio->viewport();
  const QRect cell = grdPortfolio->visualRect(grdPortfolio->currentIndex()).translated(area->mapTo(this, QPoint()));
  const QSize size = (purchaseDatePicker->sizeHint() + QSize(purchaseDatePicker->fontMetrics().averageCharWidth(), 0))
                         .expandedTo(cell.size());
  const int left = area->mapTo(this, QPoint(grdPortfolio->nameColumn()->width(), 0)).x();
  const int right = area->mapTo(this, QPoint(area->width(), 0)).x();
  const int x = std::max(left, std::min(cell.left(), right - size.width()));
  purchaseDatePicker->setGeometry(QRect(QPoint(x, cell.top()), size));
  purchaseDatePicker->show();
  purchaseDatePicker->raise();
}

// Each date picked becomes the holding's purchase date at once.
void PortfolioSheet::purchaseDateChanged(const QDate& date) {
  if (purchaseDatePicker->typing()) return;  // a part filled: the whole date comes on Enter
  const int row = grdPortfolio->currentRow();
  const PurchaseDate picked = makePurchaseDate({date.year(), date.month(), date.day()});
  if (!document_.editHolding(row, PurchaseDateColumn, purchaseDateText(picked))) return;
  showPortfolioRow(row);
}

// While the picker merely lies over the current purchase date, the keys stay with the
// table: the arrows move on, and typing, which would open an editor hidden under the
// picker, does nothing. F2 or Enter hands the keys to the picker; Enter or Escape there
// hands them back.
bool PortfolioSheet::datePickerKey(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !purchaseDatePicker->isVisible()) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (watched == purchaseDatePicker) {
    if (!enter && key->key() != Qt::Key_Escape) return false;
    if (key->key() == Qt::Key_Escape)
      purchaseDatePicker->cancelTyping();
    else
      purchaseDatePicker->finishTyping();
    grdPortfolio->setFocus();
    return true;
  }
  if (enter || key->key() == Qt::Key_F2) {
    purchaseDatePicker->setFocus();
    purchaseDatePicker->startTyping();
    return true;
  }
  return !key->text().isEmpty() && key->text().front().isPrint();
}

// Takes a typed entry over: a price paid to the nearest quarter penny, a whole number of
// shares, a real date. Anything else brings the earlier text back, with a tip that says why.
void PortfolioSheet::portfolioCellEdited(int row, int column) {
  const QTableWidgetItem* item = grdPortfolio->item(row, column);
  const std::string typed = item ? toStore(item->text().trimmed()) : std::string();
  const bool taken = item && document_.editHolding(row, column, typed);
  showPortfolioRow(row);
  if (!taken) {
    // The cell shows its earlier text again; a tip under it says why the typing was refused.
    if (const std::string problem = MarketDocument::entryProblem(column, typed); item && !problem.empty()) {
      const QRect cell = grdPortfolio->visualItemRect(grdPortfolio->item(row, column));
      QToolTip::showText(grdPortfolio->viewport()->mapToGlobal(cell.bottomLeft()), toQt(problem), grdPortfolio);
    }
    return;
  }
  grdPortfolio->fitColumnsToTexts();
  updatePortfolioTotal();
}

// A holding dragged by its name to another row; the highlight that the press on its name
// put there goes with it. The new order is saved with the next save.
void PortfolioSheet::portfolioRowMoved(int from, int to) {
  if (!document_.moveHolding(from, to)) return;
  for (int row = std::min(from, to); row <= std::max(from, to); ++row) showPortfolioRow(row);
  grdPortfolio->setCurrentCell(to, std::max(grdPortfolio->currentColumn(), 0));
}

// Column moves: the name stays first; the order is saved with the portfolio.
void PortfolioSheet::portfolioColumnMoved(int logical, int from, int to) {
  purchaseDatePicker->hide();
  QHeaderView* titles = grdPortfolio->horizontalHeader();
  if (logical == NameColumn || to == 0) {
    const QSignalBlocker blocker(titles);
    titles->moveSection(to, from);
    return;
  }
  document_.setColumns(portfolioColumns());
}

// The table takes a share dropped from any list, on the names or on the other columns.
bool PortfolioSheet::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == grdPortfolio || watched == purchaseDatePicker) && datePickerKey(watched, event)) return true;
  const bool dragging =
      event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop;
  const bool onTable = watched == grdPortfolio->viewport() || watched == grdPortfolio->nameColumn()->viewport();
  if (onTable && dragging) return portfolioDrop(event);
  return Sheet::eventFilter(watched, event);
}

bool PortfolioSheet::portfolioDrop(QEvent* event) {
  auto* drop = static_cast<QDropEvent*>(event);
  if (!qobject_cast<ListBox*>(drop->source())) return false;
  drop->acceptProposedAction();
  if (event->type() == QEvent::Drop) addPortfolioShare();
  return true;
}

void PortfolioSheet::applyLayout(const FormLayout& l) {
  setWidth(grdPortfolio, l.portfolioWidth);
  setWidth(lblTotal, l.portfolioWidth);
  setLeft(btnRemove, l.removeLeft);
  setLeft(btnAdd, l.addLeft);
  setHeight(grdPortfolio, l.portfolioHeight);
  setTop(lblTotal, l.totalTop);
  setTop(btnRemove, l.portfolioButtonsTop);
  setTop(btnAdd, l.portfolioButtonsTop);
}

}  // namespace tarnwick
