// The Portfolios sheet: the table of holdings valued at the latest prices, its total, Add
// and Remove, typing into the entered cells, moving columns and rows, the two portfolio
// files and the switch between them.
#include <QApplication>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "core/portfolio/holding_row.h"
#include "ui/form1.h"
#include "ui/latin1.h"
#include "ui/message_boxes.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/page_control.h"
#include "core/store/price_text.h"

namespace tarnwick {

namespace {

bool editable(int logical) {
  return logical == PricePaidColumn || logical == PurchaseDateColumn || logical == SharesColumn;
}

// The purchase date is picked with a calendar laid over its cell, from 1 January 1950 on.
class PurchaseDateDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* picker = new QDateEdit(parent);
    picker->setObjectName("DateTimePicker1");
    picker->setCalendarPopup(true);
    picker->setDisplayFormat("d/M/yyyy");
    picker->setMinimumDate(QDate(1950, 1, 1));
    picker->setMaximumDate(QDate(2077, 12, 31));
    return picker;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    const auto date = parsePurchaseDate(toStore(index.data().toString()));
    const CalendarDate c = date && *date ? purchaseDateParts(*date) : CalendarDate{};
    static_cast<QDateEdit*>(editor)->setDate(date && *date ? QDate(c.year, c.month, c.day) : QDate::currentDate());
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    const QDate d = static_cast<QDateEdit*>(editor)->date();
    model->setData(index, toQt(purchaseDateText(makePurchaseDate({d.year(), d.month(), d.day()}))));
  }
};

// A typed price paid: a decimal number is taken to the nearest quarter penny, a text with
// a quarter symbol as it stands; nullopt for anything that would be no price at all.
std::optional<std::string> pricePaidText(const std::string& typed) {
  char* end = nullptr;
  const float pence = std::strtof(typed.c_str(), &end);
  const bool decimal = !typed.empty() && end && *end == '\0';
  const std::string text = decimal ? penceText(pence) : typed;
  if (text.empty() || text == "0" || parsePrice(text) == 0) return std::nullopt;
  return text;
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

void TForm1::setupPortfolioTable() {
  QHeaderView* titles = grdPortfolio->horizontalHeader();
  titles->show();
  titles->setSectionsMovable(true);
  titles->setDefaultAlignment(Qt::AlignCenter);
  titles->setFixedHeight(PortfolioTitleRowHeight);
  const QFontMetrics metrics(titles->font());
  for (int logical = 0; logical < PortfolioColumnCount; ++logical) {
    grdPortfolio->setHorizontalHeaderItem(
        logical,
        new QTableWidgetItem(wrapped(toQt(PortfolioColumnTitles[logical]), PortfolioColumnWidths[logical], metrics)));
    grdPortfolio->setColumnWidth(logical, PortfolioColumnWidths[logical]);
  }
  QHeaderView* rows = grdPortfolio->verticalHeader();
  rows->show();
  rows->setSectionsMovable(true);
  rows->setDefaultSectionSize(16);
  grdPortfolio->setItemDelegateForColumn(PurchaseDateColumn, new PurchaseDateDelegate(grdPortfolio));
  grdPortfolio->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
  grdPortfolio->setSelectionMode(QAbstractItemView::SingleSelection);
  grdPortfolio->viewport()->setAcceptDrops(true);
}

PortfolioColumnMap TForm1::portfolioColumns() const {
  std::array<int, PortfolioColumnCount> grid{};
  for (int logical = 0; logical < PortfolioColumnCount; ++logical)
    grid[std::size_t(logical)] = grdPortfolio->horizontalHeader()->visualIndex(logical);
  return PortfolioColumnMap::fromGridColumns(grid).value_or(PortfolioColumnMap());
}

// Writes one holding's cells into its row; only the entered cells take typing.
void TForm1::showPortfolioRow(int row) {
  const QSignalBlocker blocker(grdPortfolio);
  const bool holding = row < int(Holdings.size());
  for (int logical = 0; logical < PortfolioColumnCount; ++logical) {
    auto* item = new QTableWidgetItem(holding ? toQt(Holdings[std::size_t(row)][std::size_t(logical)]) : QString());
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (holding && editable(logical)) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    if (logical == NameColumn) item->setBackground(palette().button());
    grdPortfolio->setItem(row, logical, item);
  }
}

// Shows the holdings in the given column order, with the empty row last.
void TForm1::showPortfolio(const PortfolioColumnMap& columns) {
  const QSignalBlocker blocker(grdPortfolio);
  QHeaderView* titles = grdPortfolio->horizontalHeader();
  for (int visual = 0; visual < PortfolioColumnCount; ++visual)
    titles->moveSection(titles->visualIndex(columns.logicalColumn(visual)), visual);
  for (int logical = 0; logical < PortfolioColumnCount; ++logical)
    grdPortfolio->setColumnWidth(logical, PortfolioColumnWidths[logical]);
  grdPortfolio->setRowCount(int(Holdings.size()) + 1);
  for (int row = 0; row <= int(Holdings.size()); ++row) showPortfolioRow(row);
}

std::string TForm1::shownPortfolioBase() const { return portfolioBaseName(optPortfolio1->isChecked() ? 1 : 2); }

// Replaces the table with a portfolio file; false when there is no such file (or it is
// damaged), which leaves an empty table in the standard order.
bool TForm1::getPortfolioFile(const std::string& fileName) {
  const PortfolioLoad load = loadPortfolioFile(env.folder / fileName, Store);
  Holdings = load.portfolio.rows;
  for (PortfolioRow& row : Holdings) updateHoldingRow(row, Store, {LowerPeriod, HigherPeriod}, averageType());
  showPortfolio(load.portfolio.columns);
  if (!Holdings.empty()) {
    grdPortfolio->setCurrentCell(0, NameColumn);
    updateRightControls(Holdings.front()[NameColumn]);
  }
  btnRemove->setEnabled(!Holdings.empty());
  updatePortfolioTotal();
  PortfolioDirty = false;
  return load.status == PortfolioLoad::Status::Loaded;
}

// Writes the portfolio shown as base + ".dat", the previous file becoming ".bak". A
// holding whose cells cannot be written stops the save before any file is touched.
bool TForm1::savePortfolio(const std::string& base) {
  const SaveResult result = tarnwick::savePortfolio(env.folder, base, portfolioColumns(), Holdings);
  if (!result.ok) env.boxes->error(this, QString::fromStdString(result.error));
  return result.ok;
}

// Leaving a portfolio with changes asks whether to save them first.
void TForm1::optPortfolio1Click() {
  if (PortfolioDirty && env.boxes->confirm(this, "Save changes?") == MessageBoxes::Answer::Yes &&
      !(savePricesFile() && savePortfolio(portfolioBaseName(2))))
    return optPortfolio2->setChecked(true);
  if (!getPortfolioFile("portfolio.dat")) getPortfolioFile("portfolio.bak");
}

void TForm1::optPortfolio2Click() {
  if (PortfolioDirty && env.boxes->confirm(this, "Save changes?") == MessageBoxes::Answer::Yes &&
      !(savePricesFile() && savePortfolio(portfolioBaseName(1))))
    return optPortfolio1->setChecked(true);
  if (!getPortfolioFile("portfolio2.dat")) getPortfolioFile("portfolio2.bak");
}

void TForm1::updatePortfolioColumns(int row) {
  updateHoldingRow(Holdings[std::size_t(row)], Store, {LowerPeriod, HigherPeriod}, averageType());
  showPortfolioRow(row);
}

void TForm1::updatePortfolioGrid() {
  for (int row = int(Holdings.size()) - 1; row >= 0; --row) updatePortfolioColumns(row);
  updatePortfolioTotal();
}

void TForm1::updatePortfolioTotal() { lblTotal->setText(toQt(totalCaption(portfolioTotal(Holdings)))); }

void TForm1::portfolioChanged() {
  btnSave->setEnabled(true);
  PortfolioDirty = true;
}

// Adds the selected share as a new holding at its latest price, bought today.
void TForm1::addPortfolioShare() {
  if (SelectedShare >= Store.ShareCount() || shareName(Store, SelectedShare) != SelectedShareName) return;
  if (SelectedShare < Store.DelistedCount) {
    env.boxes->error(this, "You cannot add this share because it has been delisted.");
    return;
  }
  PortfolioRow row;
  row[NameColumn] = SelectedShareName;
  row[PricePaidColumn] = priceText(Store.row(SelectedShare)[DayCount - 1]);
  const QDate today = QDate::currentDate();
  row[PurchaseDateColumn] = purchaseDateText(makePurchaseDate({today.year(), today.month(), today.day()}));
  row[SharesColumn].assign(1, '0');
  Holdings.push_back(row);
  grdPortfolio->setRowCount(int(Holdings.size()) + 1);
  updatePortfolioColumns(int(Holdings.size()) - 1);
  showPortfolioRow(int(Holdings.size()));
  updatePortfolioTotal();
  btnRemove->setEnabled(true);
  portfolioChanged();
}

void TForm1::removePortfolioShare(int row) {
  if (row < 0 || row >= int(Holdings.size())) return;  // never the empty last row
  Holdings.erase(Holdings.begin() + row);
  grdPortfolio->removeRow(row);
  btnRemove->setEnabled(!Holdings.empty());
  if (grdPortfolio->currentRow() >= int(Holdings.size()) && !Holdings.empty())
    grdPortfolio->setCurrentCell(int(Holdings.size()) - 1, grdPortfolio->currentColumn());
  portfolioChanged();
}

void TForm1::btnRemoveClick() {
  removePortfolioShare(grdPortfolio->currentRow());
  updatePortfolioTotal();
}

void TForm1::removeFromPortfolio(const std::string& name) {
  for (int row = 0; row < int(Holdings.size()); ++row)
    if (Holdings[std::size_t(row)][NameColumn] == name) {
      removePortfolioShare(row);
      break;
    }
  updatePortfolioTotal();
}

void TForm1::autoSelectPortfolioItem() {
  for (int row = 0; row < int(Holdings.size()); ++row)
    if (Holdings[std::size_t(row)][NameColumn] == SelectedShareName) {
      const QSignalBlocker blocker(grdPortfolio);
      grdPortfolio->setCurrentCell(row, std::max(grdPortfolio->currentColumn(), 0));
      btnRemove->setEnabled(true);
      return;
    }
}

void TForm1::portfolioSheetShow() {
  updatePortfolioGrid();
  const int row = grdPortfolio->currentRow();
  if (row >= 0 && row < int(Holdings.size())) updateRightControls(Holdings[std::size_t(row)][NameColumn]);
}

// Takes a typed entry over: a price paid to the nearest quarter penny, a whole number of
// shares, a real date. Anything else brings the earlier text back, without a message.
void TForm1::portfolioCellEdited(int row, int column) {
  if (row >= int(Holdings.size()) || !editable(column)) return;
  std::string& cell = Holdings[std::size_t(row)][std::size_t(column)];
  const std::string typed = toStore(grdPortfolio->item(row, column)->text().trimmed());
  std::optional<std::string> accepted;
  if (column == PricePaidColumn) accepted = pricePaidText(typed);
  if (column == SharesColumn && parseWholeNumber(typed)) accepted = std::to_string(*parseWholeNumber(typed));
  if (column == PurchaseDateColumn) {
    if (const auto date = parsePurchaseDate(typed)) accepted = purchaseDateText(*date);
  }
  if (accepted && *accepted != cell) {
    cell = *accepted;
    updatePortfolioColumns(row);
    updatePortfolioTotal();
    portfolioChanged();
  } else {
    showPortfolioRow(row);
  }
}

// A holding dragged to another place among the holdings; the empty row stays last. The
// new order is saved with the next save.
void TForm1::portfolioRowMoved(int from, int to) {
  const int holdings = int(Holdings.size());
  to = std::min(to, holdings - 1);
  if (from < holdings && to >= 0 && from != to) {
    PortfolioRow moved = Holdings[std::size_t(from)];
    Holdings.erase(Holdings.begin() + from);
    Holdings.insert(Holdings.begin() + to, moved);
  }
  QHeaderView* rows = grdPortfolio->verticalHeader();
  const QSignalBlocker blocker(rows);
  for (int row = 0; row < rows->count(); ++row) rows->moveSection(rows->visualIndex(row), row);
  for (int row = 0; row <= holdings; ++row) showPortfolioRow(row);
}

// "Add to Portfolio" adds the selected share when the list it acts on has a share chosen
// below its first entry.
void TForm1::AddtoPortfolioClick() {
  ListBox* source = menuSource ? menuSource : qobject_cast<ListBox*>(QApplication::focusWidget());
  if (source && source->currentRow() > 0) addPortfolioShare();
}

// The table takes a share dropped from any list.
bool TForm1::portfolioDrop(QEvent* event) {
  auto* drop = static_cast<QDropEvent*>(event);
  if (!qobject_cast<ListBox*>(drop->source())) return false;
  drop->acceptProposedAction();
  if (event->type() == QEvent::Drop) addPortfolioShare();
  return true;
}

void TForm1::connectPortfolio() {
  setupPortfolioTable();
  connect(btnAdd, &QPushButton::clicked, this, &TForm1::addPortfolioShare);
  connect(btnRemove, &QPushButton::clicked, this, &TForm1::btnRemoveClick);
  connect(optPortfolio1, &QRadioButton::clicked, this, &TForm1::optPortfolio1Click);
  connect(optPortfolio2, &QRadioButton::clicked, this, &TForm1::optPortfolio2Click);
  connect(AddtoPortfolio, &QAction::triggered, this, &TForm1::AddtoPortfolioClick);
  connect(grdPortfolio, &QTableWidget::cellChanged, this, &TForm1::portfolioCellEdited);
  connect(grdPortfolio, &QTableWidget::currentCellChanged, this, [this](int row) {
    const bool holding = row >= 0 && row < int(Holdings.size());
    btnRemove->setEnabled(holding);
    if (holding) updateRightControls(Holdings[std::size_t(row)][NameColumn]);
  });
  // Column moves: the name stays first; the order is saved with the portfolio.
  connect(grdPortfolio->horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int logical, int from, int to) {
    QHeaderView* titles = grdPortfolio->horizontalHeader();
    if (logical == NameColumn || to == 0) {
      const QSignalBlocker blocker(titles);
      titles->moveSection(to, from);
      return;
    }
    portfolioChanged();
  });
  connect(grdPortfolio->verticalHeader(), &QHeaderView::sectionMoved, this,
          [this](int, int from, int to) { portfolioRowMoved(from, to); });
}

}  // namespace tarnwick
