#include "ui/widgets/date_picker.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace tarnwick {

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
  setCalendarPopup(true);
  setDisplayFormat("d/M/yyyy");
  setKeyboardTracking(false);  // a date half typed is no date yet
  calendarWidget()->installEventFilter(this);
}

void DatePicker::startTyping() {
  before_ = date();
  typing_ = true;
  partFilled_ = false;
  setSelectedSection(DaySection);  // typing starts with the day
}

void DatePicker::cancelTyping() {
  typing_ = false;
  const QSignalBlocker quiet(this);
  setDate(before_);
}

void DatePicker::finishTyping() {
  if (!typing_) return;
  typing_ = false;
  interpretText();
  emit dateChanged(date());
}

void DatePicker::focusOutEvent(QFocusEvent* event) {
  QDateEdit::focusOutEvent(event);
  finishTyping();
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  const bool separator = text == "/" || text == "." || text == "-";
  if (separator && partFilled_) {
    partFilled_ = false;  // the part filled moved on already
    return event->accept();
  }
  const Section before = currentSection();
  QDateEdit::keyPressEvent(event);
  partFilled_ = !text.isEmpty() && text.front().isDigit() && currentSection() != before;
}

// The calendar is hidden with its pop-up window, so its hide marks the close-up.
bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == calendarWidget() && event->type() == QEvent::Hide) emit closedUp();
  return QDateEdit::eventFilter(watched, event);
}

}  // namespace tarnwick
