#include "ui/desktop_identity.h"

#include <QApplication>
#include <QIcon>

// Q_INIT_RESOURCE declares a function, which may not be done inside a namespace.
static void initIcons() { Q_INIT_RESOURCE(icons); }

namespace tarnwick {

void prepareDesktopIdentity() {
  if (!qEnvironmentVariableIsSet("RESOURCE_NAME")) qputenv("RESOURCE_NAME", DesktopEntryId);
}

void applyDesktopIdentity() {
  initIcons();  // the built-in icons live in this static library
  QGuiApplication::setDesktopFileName(DesktopEntryId);
  QIcon builtIn;
  for (const char* size : {"48", "128", "256"}) builtIn.addFile(QString(":/icons/%1/tarnwick.png").arg(size));
  QApplication::setWindowIcon(QIcon::fromTheme("tarnwick", builtIn));
}

}  // namespace tarnwick
