// A list box whose `userClicked` signal fires when the user chooses an entry, by the
// mouse or by the keyboard, and never when the program selects one.
#pragma once

#include <QListWidget>

namespace tarnwick {

class ListBox : public QListWidget {
  Q_OBJECT

 public:
  using QListWidget::QListWidget;
  // Replaces the entries; none is selected afterwards.
  void setEntries(const QStringList& entries);
  // Makes `row` the current, selected entry (-1 for none) without firing userClicked.
  void selectRow(int row);
  // Selects the first entry whose text equals `text`, or none when there is none.
  void selectText(const QString& text, Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive);
  QString currentText() const;

 signals:
  void userClicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tarnwick
