// The row of daily prices above the graph: a grid of two rows, the dates (a fixed row
// that takes no selection) over the prices, one column per market day. It scrolls by
// whole columns, so the leftmost column shown is never cut, and it can bring the newest
// day fully into view with whole columns before it. Tab reaches it (a click leaves the
// focus where it was): its cursor starts on the newest price in view, and the arrow keys,
// Home and End move it from day to day, the row scrolling by whole columns to show it.
#pragma once

#include <QTableWidget>

namespace tarnwick {

class PriceRow : public QTableWidget {
  Q_OBJECT

 public:
  PriceRow(int columns, int columnWidth, int rowHeight, QWidget* parent = nullptr);

  // The first column in view and the last one at least partly in view.
  int firstShownColumn() const;
  int lastShownColumn() const;
  // Scrolls the last column fully into view, where it stays until the user scrolls.
  void showLastColumn();
  // Brings the cell's column whole into view, at the nearer edge, by whole columns.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 signals:
  // Other columns have come into view: scrolled to, or revealed by a wider grid.
  void columnsShown();

 protected:
  void updateGeometries() override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  int columnWidth_;
  bool atEnd_ = false;  // the last column is in view, and stays so
};

}  // namespace tarnwick
