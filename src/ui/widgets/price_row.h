// The row of daily prices above the graph: a grid of two rows, the dates (a fixed row
// that takes no selection) over the prices, one column per market day. It scrolls by
// whole columns, so the leftmost column shown is never cut, and it can bring the newest
// day fully into view with whole columns before it.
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

 signals:
  // Other columns have come into view: scrolled to, or revealed by a wider grid.
  void columnsShown();

 protected:
  void updateGeometries() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int columnWidth_;
  bool atEnd_ = false;  // the last column is in view, and stays so
};

}  // namespace tarnwick
