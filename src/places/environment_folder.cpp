/*
 * Works out the data folder from environment variables alone. currentFolderOr picks the current
 * folder when holdsPricesFile finds "tarnwick.dat" or "tarnwick.bak" there, else it calls the
 * function it is given for the user's folder.
 */
#include "places/environment_folder.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "core/store/prices_file.h"

namespace tarnwick {

namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable reads the same as one set to "".
  return value ? value : "";
}

// The home folder as Qt's QDir::homePath() gives it.
std::string homeFolder() {
  // "/home/ann/./x/../" normalises to "/home/ann/" and then loses its trailing slash; a lone "/"
  // is kept.
  std::string home = std::filesystem::path(variable("HOME")).lexically_normal().string();
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home.empty() ? "/" : home;
}

}  // namespace

bool holdsPricesFile(const std::filesystem::path& folder) {
  std::error_code error;
  // An error is ignored and counts as no file, so the backup is still tried.
  return std::filesystem::exists(pricesFilePath(folder, "dat"), error) ||
         std::filesystem::exists(pricesFilePath(folder, "bak"), error);
}

std::filesystem::path currentFolderOr(std::filesystem::path (*userFolder)()) {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  // A current folder that cannot be read falls through to the user's folder.
  if (!error && holdsPricesFile(here)) return here;
  return userFolder();
}

std::filesystem::path environmentUserDataFolder() {
  std::string data = variable("XDG_DATA_HOME");
  if (data.empty()) data = homeFolder() + "/.local/share";
  // With HOME=/home/ann and no XDG_DATA_HOME this gives /home/ann/.local/share/Orrinbury/Tarnwick.
  return data + "/" + OrganisationName + "/" + ApplicationName;
}

std::filesystem::path environmentDataFolder() { return currentFolderOr(environmentUserDataFolder); }

}  // namespace tarnwick
