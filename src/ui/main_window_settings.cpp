// Restores the window's settings at start-up and writes them at close, under the
// program's settings key ("Orrinbury", "Tarnwick"). Each part keeps its own slice.
#include <QSettings>
#include <memory>
#include <optional>

#include "places/environment_folder.h"
#include "places/saved_settings.h"
#include "ui/graph/graph_panel.h"
#include "ui/main_window.h"
#include "ui/shares/shares_panel.h"
#include "ui/sheets/sheet.h"
#include "ui/window_frame.h"

namespace tarnwick {

std::unique_ptr<QSettings> MainWindow::openSettings() const {
  if (env.settingsFile.isEmpty()) return std::make_unique<QSettings>(OrganisationName, ApplicationName);
  return std::make_unique<QSettings>(env.settingsFile, QSettings::IniFormat);
}

// Nothing is applied unless "defaults", "flags" and "xy" are all there and are
// integers; the colours are optional, and a bad "colour2" stops after "colour1".
void MainWindow::restoreSettings() {
  const auto saved = readSavedSettings(*openSettings());
  if (!saved) return;
  const FormSettings& s = saved->settings;

  // The stored size is the window's normal size, also when it was closed maximised: the
  // size it comes back to when the user restores it.
  pendingOuterSize = QSize(s.width, s.height).expandedTo(minimumSize());
  resize(pendingOuterSize);
  if (s.maximised) setWindowState(windowState() | Qt::WindowMaximized);
  shares_->restoreSettings(s);
  graph_->restoreSettings(s, saved->colour1, saved->colour2);
  for (Sheet* sheet : sheets()) sheet->restoreSettings(s, saved->colour1, saved->colour2);
}

// A maximised window's normal size is a stored size not yet applied, or the size it had
// before it was maximised, in the frame it had then.
QSize MainWindow::normalOuterSize() const {
  if (!maximisedOrFullScreen()) return outerSize(*this);
  if (pendingOuterSize.isValid()) return pendingOuterSize;
  return normalGeometry().marginsAdded(normalFrame_).size();
}

void MainWindow::writeSettings() {
  FormSettings s;
  s.maximised = isMaximized() || (windowState() & Qt::WindowMaximized);
  const QSize outer = normalOuterSize();
  s.width = outer.width();
  s.height = outer.height();
  shares_->saveSettings(s);
  graph_->saveSettings(s);
  for (const Sheet* sheet : sheets()) sheet->saveSettings(s);

  const auto settings = openSettings();
  settings->setValue("defaults", packDefaults(s));
  settings->setValue("xy", packXy(s));
  settings->setValue("flags", packFlags(s));
  settings->setValue("colour1", packColour1(s));
  settings->setValue("colour2", packColour2(s));
  settings->sync();
}

}  // namespace tarnwick
