#include "places/data_folder.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <system_error>

#include "core/store/prices_file.h"

namespace tarnwick {

bool holdsPricesFile(const std::filesystem::path& folder) {
  std::error_code error;
  return std::filesystem::exists(pricesFilePath(folder, "dat"), error) ||
         std::filesystem::exists(pricesFilePath(folder, "bak"), error);
}

std::filesystem::path userDataFolder() {
  QCoreApplication::setOrganizationName(OrganisationName);
  QCoreApplication::setApplicationName(ApplicationName);
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
}

std::filesystem::path defaultDataFolder() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (!error && holdsPricesFile(here)) return here;
  return userDataFolder();
}

}  // namespace tarnwick
