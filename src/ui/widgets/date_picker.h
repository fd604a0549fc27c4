// A date picker with a drop-down calendar that says when its calendar closes. A date
// typed into it is read left to right, day, month and year (7/3/2024 or 07/03/2024): a
// separator typed when a part has just filled and moved on to the next part is taken as
// that move, never as a skip past a part. The date typed is given on Enter or when the
// picker loses the keys; Escape puts back the date it had. F4 or Alt+Down opens the
// calendar, whose arrow keys move the day, Enter picks it and Escape puts back the date it
// opened on. Tab leaves the picker, as it leaves any control, while the arrow keys and a
// separator move between the parts.
#pragma once

#include <QDateEdit>

namespace tarnwick {

class DatePicker : public QDateEdit {
  Q_OBJECT

 public:
  explicit DatePicker(QWidget* parent = nullptr);

  // The keys come to the picker: the date it has now is the one Escape puts back.
  void startTyping();
  // Puts back the date it had when the keys came, without giving it again.
  void cancelTyping();
  // Gives the date typed (dateChanged) and ends the typing.
  void finishTyping();
  // While a date is typed, the dates the parts give as they fill are no date yet.
  bool typing() const { return typing_; }

 signals:
  // The drop-down calendar has closed, whether a date was picked or not.
  void closedUp();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void showCalendar();

  QDate before_;
  QDate calendarOpenedOn_;
  bool typing_ = false;
  bool partFilled_ = false;  // the last key filled a part and moved on to the next
};

}  // namespace tarnwick
