// The frame a window manager puts around a shown top-level window. A widget's own frame
// geometry is brought up to date only when the window moves or is resized, and a window
// manager may make the frame known after the last of those at the first show; the
// window's platform side answers what the window manager says now.
#pragma once

#include <QMargins>
#include <QSize>

class QWidget;

namespace tarnwick {

// The frame's thickness on each side; none before the window is shown and framed.
QMargins windowFrame(const QWidget& window);
// The window's size with its frame.
QSize outerSize(const QWidget& window);

}  // namespace tarnwick
