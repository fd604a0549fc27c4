#include "ui/widgets/price_row.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

namespace tarnwick {

PriceRow::PriceRow(int columns, int columnWidth, int rowHeight, QWidget* parent)
    : QTableWidget(2, columns, parent), columnWidth_(columnWidth) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  horizontalHeader()->setMinimumSectionSize(4);
  horizontalHeader()->setDefaultSectionSize(columnWidth);
  verticalHeader()->setMinimumSectionSize(4);
  verticalHeader()->setDefaultSectionSize(rowHeight);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::TabFocus);
  setTabKeyNavigation(false);  // Tab goes on to the next control
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Every position of the scroll bar is a column boundary.
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (value % columnWidth_ != 0) return horizontalScrollBar()->setValue(value - value % columnWidth_);
    atEnd_ = value == horizontalScrollBar()->maximum();
    emit columnsShown();
  });
}

int PriceRow::firstShownColumn() const { return std::max(columnAt(0), 0); }

int PriceRow::lastShownColumn() const {
  const int last = columnAt(viewport()->width() - 1);
  return last < 0 ? columnCount() - 1 : last;
}

void PriceRow::showLastColumn() {
  atEnd_ = true;
  horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
}

// The scroll range ends where the last column stands whole at the right with whole
// columns before it; what is left of the width beyond it stays empty. A row showing its
// last column goes on showing it when its width changes.
void PriceRow::updateGeometries() {
  const bool atEnd = atEnd_;
  QTableWidget::updateGeometries();
  const int whole = std::max(1, viewport()->width() / columnWidth_);
  QScrollBar* bar = horizontalScrollBar();
  bar->setRange(0, std::max(0, columnCount() - whole) * columnWidth_);
  if (atEnd) showLastColumn();
  bar->setSingleStep(columnWidth_);
  bar->setPageStep(whole * columnWidth_);
}

void PriceRow::scrollTo(const QModelIndex& index, ScrollHint) {
  if (!index.isValid()) return;
  QScrollBar* bar = horizontalScrollBar();
  const int whole = std::max(1, viewport()->width() / columnWidth_);
  const int first = bar->value() / columnWidth_;
  const int column = index.column() < first ? index.column() : std::max(first, index.column() - whole + 1);
  bar->setValue(std::min(column * columnWidth_, bar->maximum()));
}

// The keys start from the newest price in view rather than from the row's first day.
void PriceRow::focusInEvent(QFocusEvent* event) {
  const int first = firstShownColumn();
  const int whole = std::max(1, viewport()->width() / columnWidth_);
  const int newest = std::min(first + whole, columnCount()) - 1;
  if (currentColumn() < first || currentColumn() > newest)
    selectionModel()->setCurrentIndex(model()->index(1, newest), QItemSelectionModel::NoUpdate);
  QTableWidget::focusInEvent(event);
}

void PriceRow::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  emit columnsShown();
}

}  // namespace tarnwick
