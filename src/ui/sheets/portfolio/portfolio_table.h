// The portfolio table: a string grid whose first column, the holdings' names, stays in
// view when the table scrolls sideways, and whose rows move by dragging their name cells,
// or with Ctrl+Shift+Up and Down; Ctrl+Shift+Left and Right move the current column as
// dragging its title does. Its last row is the empty row that takes new holdings: it
// neither moves nor takes a moved holding's place.
//
// The names are shown by a second view laid over the grid's first column; it shares the
// grid's model and selection, so a name cell is selected and highlighted as in the grid,
// and it scrolls up and down with the grid.
#pragma once

#include <QTableWidget>

class QFrame;

namespace tarnwick {

class PortfolioTable : public QTableWidget {
  Q_OBJECT

 public:
  PortfolioTable(int columns, int columnWidth, int rowHeight, int titleHeight, QWidget* parent);

  // The view of the name column that lies over the grid's first column.
  QTableView* nameColumn() const { return names_; }
  // Widens every column whose texts need more room than it has, so that no text is cut
  // off; above all the names, which never scroll.
  void fitColumnsToTexts();
  // Keeps the cell clear of the name column, which covers the grid's left edge.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 signals:
  // The user dragged holding row `from` by its name cell (or moved it by the keys) to
  // holding row `to`.
  void rowDragged(int from, int to);
  // The table has scrolled, other than to bring a cell into view.
  void scrolled();
  // The table has scrolled to bring this cell into view.
  void scrolledTo(const QModelIndex& index);

 protected:
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void setupNameColumn();
  void placeNameColumn();
  bool nameColumnMouse(QEvent* event);
  void endDrag();
  int rowUnder(int y) const;
  void showDropLine(int from, int to);

  QTableView* names_;
  QFrame* dropLine_;  // where a dragged row will land
  int dragFrom_ = -1;
  QPoint pressPos_;
  bool dragging_ = false;
  bool scrollingToCell_ = false;
};

}  // namespace tarnwick
