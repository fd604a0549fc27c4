// A list box whose `userClicked` signal fires when the user chooses an entry, by the
// mouse or by the keyboard, and never when the program selects one. A right press chooses
// the entry under the pointer too, so that the context menu acts on what was clicked.
#pragma once

#include <QListWidget>
#include <QPoint>
#include <functional>
#include <optional>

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
  // Shows each entry's last word (a change such as "12%") in a column at the right of its
  // row, whatever the width of the text before it; the entries' texts stay as they are.
  void alignLastWordRight();

  // Makes a left press choose its entry at once (rather than the release), and lets a
  // drag start from the chosen entry, carrying its text, while `allowed` answers true.
  void chooseOnPressAndDrag(std::function<bool()> allowed);

 signals:
  void userClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<bool()> dragAllowed_;  // set for a list that chooses on the press
  std::optional<QPoint> pressedAt_;    // where the press that chose the current entry was
};

}  // namespace tarnwick
