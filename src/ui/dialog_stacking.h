// Dialogs asked for while a window that stays on top is showing (the download dialog,
// for one) must open above it, not under it where it would cover their buttons.
#pragma once

class QWidget;

namespace tarnwick {

// Before `dialog` is shown: while another window that stays on top is visible, the dialog
// stays on top too, and so opens above that window, as the newest in its layer.
void openAboveWindowsOnTop(QWidget* dialog);

}  // namespace tarnwick
