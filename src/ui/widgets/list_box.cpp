#include "ui/widgets/list_box.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace tarnwick {
namespace {

// Paints an entry's last word (a change such as "12%") right-aligned in its row and the
// rest of its text at the left, so that the last words form a column however wide the
// names before them are.
class LastWordRightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    const qsizetype blank = text.lastIndexOf(' ');
    if (blank < 0) return QStyledItemDelegate::paint(painter, option, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    item.text.clear();  // the background, the selection and the focus only
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    item.text = text;
    QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    const QString last = text.mid(blank + 1);
    const int lastWidth = item.fontMetrics.horizontalAdvance(last);
    painter->save();
    painter->setFont(item.font);
    painter->setPen(
        item.palette.color(item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter, last);
    textRect.setRight(textRect.right() - lastWidth - item.fontMetrics.horizontalAdvance(' '));
    painter->setClipRect(textRect);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text.left(blank).trimmed());
    painter->restore();
  }
};

}  // namespace

void ListBox::alignLastWordRight() { setItemDelegate(new LastWordRightDelegate(this)); }

void ListBox::setEntries(const QStringList& entries) {
  setUpdatesEnabled(false);
  clear();
  addItems(entries);
  setUpdatesEnabled(true);
}

void ListBox::selectRow(int row) {
  const QSignalBlocker blocker(this);
  if (row < 0) {
    clearSelection();
    setCurrentRow(-1);
  } else {
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  }
  viewport()->update();
}

void ListBox::selectText(const QString& text, Qt::CaseSensitivity sensitivity) {
  for (int row = 0; row < count(); ++row) {
    if (item(row)->text().compare(text, sensitivity) == 0) return selectRow(row);
  }
  selectRow(-1);
}

QString ListBox::currentText() const {
  const QListWidgetItem* item = currentItem();
  return item ? item->text() : QString();
}

void ListBox::chooseOnPressAndDrag(std::function<bool()> allowed) {
  dragAllowed_ = std::move(allowed);
  setDragEnabled(false);  // the drag is started here, from the entry the press chose
}

void ListBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // A right press chooses the entry under the pointer, as a left one would, so that the
    // context menu acts on it; an entry already among several selected keeps them.
    QListWidgetItem* item = itemAt(event->position().toPoint());
    if (item && (item != currentItem() || !item->isSelected())) {
      setCurrentItem(item, item->isSelected() ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
      emit userClicked();
    }
    return event->accept();
  }
  QListWidget::mousePressEvent(event);
  if (!dragAllowed_ || event->button() != Qt::LeftButton || !itemAt(event->position().toPoint())) return;
  pressedAt_ = event->position().toPoint();
  emit userClicked();
}

// In a list that chooses on the press, moving with the button down selects no other
// entry: it may only start a drag of the chosen one.
void ListBox::mouseMoveEvent(QMouseEvent* event) {
  if (!dragAllowed_ || !(event->buttons() & Qt::LeftButton)) return QListWidget::mouseMoveEvent(event);
  if (!pressedAt_ || (event->position().toPoint() - *pressedAt_).manhattanLength() < QApplication::startDragDistance())
    return;
  pressedAt_.reset();
  if (!dragAllowed_() || currentRow() <= 0) return;
  auto* drag = new QDrag(this);
  auto* data = new QMimeData;
  data->setText(currentText());
  drag->setMimeData(data);
  drag->exec(Qt::CopyAction);
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
  pressedAt_.reset();
  QListWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && !dragAllowed_ && itemAt(event->position().toPoint())) emit userClicked();
}

void ListBox::keyPressEvent(QKeyEvent* event) {
  const int before = currentRow();
  QListWidget::keyPressEvent(event);
  if (currentRow() != before) emit userClicked();
}

}  // namespace tarnwick
