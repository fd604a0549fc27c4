#include "ui/message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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

bool QtMessageBoxes::errorOffering(QWidget* parent, const QString& text, const QString& action) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::NoButton, parent);
  QPushButton* chosen = box.addButton(action, QMessageBox::ActionRole);
  box.addButton(QMessageBox::Close);
  box.exec();
  return box.clickedButton() == chosen;
}

void QtMessageBoxes::inform(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, QApplication::applicationName(), text);
}

void QtMessageBoxes::tell(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace tarnwick
