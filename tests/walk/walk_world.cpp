/*
 * Sets up the world a walk runs in. The constructor empties the working folder and copies the
 * starting files into it. It then writes the update settings so they point at the shared service,
 * and starts the window and waits for it to become active. startAgain drops the window, can
 * restore the files, and starts the window again. The destructor clears the cursor and pop-up that
 * help mode leaves on the whole application.
 */
#include "walk_world.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <QWhatsThis>

namespace tarnwick::walk {

World::World(const QString& startFolder, const Servers& servers) : startFolder_(startFolder), servers_(servers) {
  copyStartingFiles();
  // This runs after the copy, so a settings file among the starting files keeps its other values
  // but gets these addresses. Updates ask the running service and wait ten seconds for an answer.
  pointUpdateAt(servers.servicePort, servers.serviceWebPort, 10);
  startWindow();
}

void World::copyStartingFiles() {
  const QDir to(QString::fromStdString(folder_.path().string()));
  // Files left from an earlier start are removed first, so after a restart the folder holds
  // exactly the starting files. Only files are touched; subfolders stay as they are.
  for (const QString& file : to.entryList(QDir::Files)) QFile::remove(to.filePath(file));
  const QDir from(startFolder_);
  for (const QString& file : from.entryList(QDir::Files)) QFile::copy(from.filePath(file), to.filePath(file));
}

bool World::startWindow() {
  form_ = folder_.started(boxes_);
  if (!form_) return false;
  form_->show();
  form_->activateWindow();
  if (!QTest::qWaitForWindowActive(form_.get())) form_.reset();  // the keys would go nowhere
  return started();
}

bool World::startAgain(bool startingFiles) {
  form_.reset();
  if (startingFiles) copyStartingFiles();
  return startWindow();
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
