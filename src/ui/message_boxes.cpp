/*
 * Shows the real modal boxes behind the MessageBoxes interface, each a QMessageBox titled with the
 * application's name and run through ask, which stacks it above windows kept on top and then
 * blocks in exec. confirm maps the standard button returned to an Answer, while errorOffering and
 * offer add their own buttons and compare the clicked one with the action's button.
 */
#include "ui/message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "ui/dialog_stacking.h"

namespace tarnwick {

namespace {

// Shows the box and waits for the answer; above the download dialog while that is open.
int ask(QMessageBox& box) {
  openAboveWindowsOnTop(&box);
  return box.exec();
}

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
  ask(box);
}

}  // namespace

MessageBoxes::Answer QtMessageBoxes::confirm(QWidget* parent, const QString& text, bool withCancel) {
  auto buttons = QMessageBox::Yes | QMessageBox::No;
  if (withCancel) buttons |= QMessageBox::Cancel;
  // Escape, and closing the box, give Cancel when the box has one and No otherwise, the same
  // answer the default case below gives.
  const auto escape = withCancel ? QMessageBox::Cancel : QMessageBox::No;
  QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text, buttons, parent);
  box.setEscapeButton(escape);
  switch (ask(box)) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    // Cancel and any other result land here; without a Cancel button they read as No.
    default:
      return withCancel ? Answer::Cancel : Answer::No;
  }
}

void QtMessageBoxes::error(QWidget* parent, const QString& text) { showBox(parent, QMessageBox::Critical, text); }

bool QtMessageBoxes::errorOffering(QWidget* parent, const QString& text, const QString& action) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::NoButton, parent);
  QPushButton* chosen = box.addButton(action, QMessageBox::ActionRole);
  box.addButton(QMessageBox::Close);
  ask(box);
  // Pressing Close or closing the box leaves a different clicked button, so the answer is false.
  return box.clickedButton() == chosen;
}

bool QtMessageBoxes::offer(QWidget* parent, const QString& text, const QString& action, const QString& otherwise) {
  QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::NoButton, parent);
  QPushButton* chosen = box.addButton(action, QMessageBox::AcceptRole);
  box.setEscapeButton(box.addButton(otherwise, QMessageBox::RejectRole));
  box.setDefaultButton(chosen);
  ask(box);
  return box.clickedButton() == chosen;
}

void QtMessageBoxes::inform(QWidget* parent, const QString& text) { showBox(parent, QMessageBox::Information, text); }

void QtMessageBoxes::tell(QWidget* parent, const QString& text) { showBox(parent, QMessageBox::NoIcon, text); }

}  // namespace tarnwick
