#include "ui/widgets/date_picker.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>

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

// Qt moves between the parts on Tab, as on a separator; here Tab goes on to the next
// control, as from any other.
bool DatePicker::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
      return QAbstractSpinBox::focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
  }
  return QDateEdit::event(event);
}

// Qt opens the calendar only from a press on the picker's arrow, so the keys press it.
void DatePicker::showCalendar() {
  QStyleOptionComboBox option;
  option.initFrom(this);
  option.editable = true;
  option.subControls = QStyle::SC_All;
  const QPoint arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this).center();
  QMouseEvent press(QEvent::MouseButtonPress, arrow, mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  mousePressEvent(&press);
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
  const bool altDown = event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier;
  if (calendarPopup() && (altDown || (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier))) {
    showCalendar();
    return event->accept();
  }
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

// The calendar is hidden with its pop-up window, so its hide marks the close-up. The
// arrow keys there change the date as they move, so Escape puts back the date the
// calendar opened on.
bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == calendarWidget()) {
    if (event->type() == QEvent::Show) calendarOpenedOn_ = date();
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel))
      setDate(calendarOpenedOn_);
    if (event->type() == QEvent::Hide) emit closedUp();
  }
  return QDateEdit::eventFilter(watched, event);
}

}  // namespace tarnwick
