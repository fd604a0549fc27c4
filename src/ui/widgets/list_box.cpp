#include "ui/widgets/list_box.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tarnwick {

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

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
  QListWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint())) emit userClicked();
}

void ListBox::keyPressEvent(QKeyEvent* event) {
  const int before = currentRow();
  QListWidget::keyPressEvent(event);
  if (currentRow() != before) emit userClicked();
}

}  // namespace tarnwick
