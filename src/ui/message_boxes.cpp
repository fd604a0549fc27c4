#include "ui/message_boxes.h"

#include <QApplication>
#include <QMessageBox>

namespace tarnwick {

MessageBoxes::Answer QtMessageBoxes::confirm(QWidget* parent, const QString& text, bool withCancel) {
  auto buttons = QMessageBox::Yes | QMessageBox::No;
  if (withCancel) buttons |= QMessageBox::Cancel;
  const auto escape = withCancel ? QMessageBox::Cancel : QMessageBox::No;
  QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, buttons, parent);
  box.setEscapeButton(escape);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    default:
      return withCancel ? Answer::Cancel : Answer::No;
  }
}

void QtMessageBoxes::error(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, QApplication::applicationName(), text);
}

}  // namespace tarnwick
