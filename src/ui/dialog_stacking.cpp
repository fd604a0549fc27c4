/*
 * Marks a dialog stay-on-top when any other visible top-level window has that flag, so the dialog
 * opens above it.
 */
#include "ui/dialog_stacking.h"

#include <QApplication>
#include <QWidget>

namespace tarnwick {

void openAboveWindowsOnTop(QWidget* dialog) {
  for (const QWidget* window : QApplication::topLevelWidgets()) {
    if (window != dialog && window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
      dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
      return;
    }
  }
}

}  // namespace tarnwick
