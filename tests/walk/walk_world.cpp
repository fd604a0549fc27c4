#include "walk_world.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTest>
#include <QWhatsThis>

namespace tarnwick::walk {

World::World(const QString& startFolder, const Servers& servers) : servers_(servers) {
  const QDir from(startFolder);
  for (const QString& file : from.entryList(QDir::Files))
    folder_.writeBytes(file.toLocal8Bit().constData(), [&] {
      QFile in(from.filePath(file));
      return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }());
  pointUpdateAt(servers.servicePort, servers.serviceWebPort, 10);
  form_ = folder_.started(boxes_);
  if (!form_) return;
  form_->show();
  form_->activateWindow();
  if (!QTest::qWaitForWindowActive(form_.get())) form_.reset();  // the keys would go nowhere
}

// Help mode leaves its cursor on the whole program and a help pop-up stays up by itself;
// neither may reach the next walk.
World::~World() {
  form_.reset();
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  QWhatsThis::hideText();
  QApplication::processEvents();
}

void World::pointUpdateAt(quint16 serverPort, quint16 webPort, int timeoutSeconds) {
  QSettings settings(folder_.settingsFile(), QSettings::IniFormat);
  settings.setValue("PriceServerAddress", "127.0.0.1");
  settings.setValue("PriceServerPort", serverPort);
  settings.setValue("WebHost", "127.0.0.1");
  settings.setValue("WebPort", webPort);
  settings.setValue("DownloadTimeout", timeoutSeconds);
  settings.remove("Key");
}

}  // namespace tarnwick::walk
