#include "ui/sheets/portfolio/portfolio_table.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

namespace tarnwick {

namespace {

constexpr int NameColumn = 0;

}  // namespace

PortfolioTable::PortfolioTable(int columns, int columnWidth, int rowHeight, int titleHeight, QWidget* parent)
    : QTableWidget(1, columns, parent), names_(new QTableView(this)), dropLine_(new QFrame(this)) {
  for (QHeaderView* titles : {horizontalHeader(), names_->horizontalHeader()}) {
    titles->setFixedHeight(titleHeight);
    titles->setDefaultAlignment(Qt::AlignCenter);
  }
  horizontalHeader()->setDefaultSectionSize(columnWidth);
  horizontalHeader()->setMinimumSectionSize(4);
  // Tab and Shift+Tab leave the table for the next control; the arrow keys move between cells.
  setTabKeyNavigation(false);
  verticalHeader()->setDefaultSectionSize(rowHeight);
  verticalHeader()->setMinimumSectionSize(4);
  verticalHeader()->hide();
  // Sideways in pixels, so that a column can come to rest right beside the names.
  setHorizontalScrollMode(ScrollPerPixel);
  setupNameColumn();
  dropLine_->setAutoFillBackground(true);
  dropLine_->setBackgroundRole(QPalette::Highlight);
  dropLine_->hide();
}

void PortfolioTable::setupNameColumn() {
  names_->setObjectName("grdPortfolioNames");
  names_->setModel(model());
  names_->setSelectionModel(selectionModel());
  names_->setFocusPolicy(Qt::NoFocus);
  names_->setEditTriggers(NoEditTriggers);
  names_->setAutoScroll(false);
  names_->setFrameShape(QFrame::NoFrame);
  names_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  names_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  names_->verticalHeader()->hide();
  names_->verticalHeader()->setMinimumSectionSize(4);
  names_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
  names_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  for (int column = NameColumn + 1; column < columnCount(); ++column) names_->setColumnHidden(column, true);
  names_->viewport()->installEventFilter(this);

  connect(names_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, names_->verticalScrollBar(), &QScrollBar::setValue);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    if (column != NameColumn) return;
    names_->setColumnWidth(NameColumn, width);
    placeNameColumn();
  });
}

// The names cover the grid's first column and its title, down to the bottom of the rows.
void PortfolioTable::placeNameColumn() {
  const QRect rows = viewport()->geometry();
  names_->setGeometry(rows.left(), frameWidth(), columnWidth(NameColumn), rows.bottom() + 1 - frameWidth());
}

bool PortfolioTable::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Resize || event->type() == QEvent::Move) placeNameColumn();
  return QTableWidget::viewportEvent(event);
}

void PortfolioTable::fitColumnsToTexts() {
  for (int column = 0; column < columnCount(); ++column)
    setColumnWidth(column, std::max(columnWidth(column), sizeHintForColumn(column)));
}

void PortfolioTable::scrollTo(const QModelIndex& index, ScrollHint hint) {
  QScrollBar* sideways = horizontalScrollBar();
  const QPoint before(sideways->value(), verticalScrollBar()->value());
  scrollingToCell_ = true;
  QTableWidget::scrollTo(index, hint);
  if (index.column() == NameColumn) {
    sideways->setValue(before.x());  // the names are always in view; only the rows scroll
  } else if (const int covered = names_->width() - visualRect(index).left(); covered > 0) {
    sideways->setValue(sideways->value() - covered);
  }
  scrollingToCell_ = false;
  if (QPoint(sideways->value(), verticalScrollBar()->value()) != before) emit scrolledTo(index);
}

void PortfolioTable::scrollContentsBy(int dx, int dy) {
  QTableWidget::scrollContentsBy(dx, dy);
  if (!scrollingToCell_) emit scrolled();
}

// Ctrl+Shift and an arrow moves the current holding a row up or down among the holdings,
// or the current column one place left or right behind the names, which stay first.
void PortfolioTable::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() != (Qt::ControlModifier | Qt::ShiftModifier)) return QTableWidget::keyPressEvent(event);
  const int lastHolding = rowCount() - 2;
  const int row = currentRow();
  QHeaderView* titles = horizontalHeader();
  const int column = titles->visualIndex(currentColumn());
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const int to = row + (event->key() == Qt::Key_Up ? -1 : 1);
      if (row >= 0 && row <= lastHolding && to >= 0 && to <= lastHolding) emit rowDragged(row, to);
      return event->accept();
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const int to = column + (event->key() == Qt::Key_Left ? -1 : 1);
      if (column > NameColumn && to > NameColumn && to < columnCount()) {
        titles->moveSection(column, to);
        scrollTo(currentIndex());
      }
      return event->accept();
    }
    default:
      QTableWidget::keyPressEvent(event);
  }
}

bool PortfolioTable::eventFilter(QObject* watched, QEvent* event) {
  if (watched == names_->viewport() && nameColumnMouse(event)) return true;
  return QTableWidget::eventFilter(watched, event);
}

// A press on a holding's name selects it as the view does; moving the mouse on with the
// button held drags the row, and letting go over another row moves it there. Let go over
// the empty last row, or below it, the holding becomes the last one.
bool PortfolioTable::nameColumnMouse(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* press = static_cast<QMouseEvent*>(event);
      const int row = names_->rowAt(press->position().toPoint().y());
      const bool holding = row >= 0 && row < rowCount() - 1;
      dragFrom_ = press->button() == Qt::LeftButton && holding ? row : -1;
      pressPos_ = press->position().toPoint();
      return false;
    }
    case QEvent::MouseMove: {
      if (dragFrom_ < 0) return false;
      const auto* move = static_cast<QMouseEvent*>(event);
      if (!(move->buttons() & Qt::LeftButton)) {  // the button went up where this view did not see it
        endDrag();
        return false;
      }
      const QPoint pos = move->position().toPoint();
      dragging_ = dragging_ || (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance();
      if (!dragging_) return true;
      if (pos.y() < 0) verticalScrollBar()->triggerAction(QScrollBar::SliderSingleStepSub);
      if (pos.y() >= names_->viewport()->height()) verticalScrollBar()->triggerAction(QScrollBar::SliderSingleStepAdd);
      showDropLine(dragFrom_, rowUnder(pos.y()));
      return true;  // no selection follows the drag
    }
    case QEvent::MouseButtonRelease: {
      const int from = dragFrom_;
      const bool dragged = dragging_;
      endDrag();
      if (!dragged) return false;
      const int to = rowUnder(static_cast<QMouseEvent*>(event)->position().toPoint().y());
      if (to != from) emit rowDragged(from, to);
      return true;
    }
    default:
      return false;
  }
}

void PortfolioTable::endDrag() {
  dragFrom_ = -1;
  dragging_ = false;
  dropLine_->hide();
}

// The holding row at height y of the name column: above the rows the first, over the
// empty last row or below it the last holding.
int PortfolioTable::rowUnder(int y) const {
  const int lastHolding = rowCount() - 2;
  const int row = names_->rowAt(y);
  if (row < 0) return y < 0 ? 0 : lastHolding;
  return std::min(row, lastHolding);
}

// A line across the table at the edge where the dragged row will land: under row `to`
// when it moves down, above it when it moves up.
void PortfolioTable::showDropLine(int from, int to) {
  if (to == from) return dropLine_->hide();
  const int edge = rowViewportPosition(to) + (to > from ? rowHeight(to) : 0);
  dropLine_->setGeometry(viewport()->x(), viewport()->y() + edge - 1, viewport()->width(), 2);
  dropLine_->show();
  dropLine_->raise();
}

}  // namespace tarnwick
