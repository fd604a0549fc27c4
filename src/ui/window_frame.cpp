/*
 * Asks a window's platform side for its frame margins and adds them to its geometry for the outer
 * size.
 */
#include "ui/window_frame.h"

#include <QWidget>
#include <QWindow>

namespace tarnwick {

QMargins windowFrame(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  return handle ? handle->frameMargins() : QMargins();
}

QSize outerSize(const QWidget& window) { return window.geometry().marginsAdded(windowFrame(window)).size(); }

}  // namespace tarnwick
