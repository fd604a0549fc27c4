/*
 * Works out the data folder with Qt: the current folder when it holds a prices file, else Qt's
 * application data folder.
 */
#include "places/data_folder.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace tarnwick {

std::filesystem::path userDataFolder() {
  QCoreApplication::setOrganizationName(OrganisationName);
  QCoreApplication::setApplicationName(ApplicationName);
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
}

std::filesystem::path defaultDataFolder() { return currentFolderOr(userDataFolder); }

}  // namespace tarnwick
