#include "ui/widgets/date_picker.h"

#include <QCalendarWidget>
#include <QEvent>

namespace tarnwick {

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
  setCalendarPopup(true);
  setDisplayFormat("d/M/yyyy");
  calendarWidget()->installEventFilter(this);
}

// The calendar is hidden with its pop-up window, so its hide marks the close-up.
bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == calendarWidget() && event->type() == QEvent::Hide) emit closedUp();
  return QDateEdit::eventFilter(watched, event);
}

}  // namespace tarnwick
