/*
 * Decides which folder the window starts in and whether a chosen folder can be opened. Each needs
 * a directory holding "tarnwick.dat" or "tarnwick.bak", and the remembered folder is used only
 * while it still holds one.
 */
#include "places/prices_folder.h"

#include <system_error>

#include "places/data_folder.h"

namespace tarnwick {

std::optional<std::string> pricesFolderRefusal(const std::filesystem::path& folder) {
  std::error_code error;
  // An error while checking also counts as no folder.
  if (!std::filesystem::is_directory(folder, error)) return folder.string() + " is not a folder.";
  if (holdsPricesFile(folder)) return std::nullopt;
  return folder.string() +
         " holds no prices file, so Tarnwick cannot open it. Choose the folder that holds \"tarnwick.dat\" "
         "(or its backup, \"tarnwick.bak\").";
}

void rememberPricesFolder(QSettings& settings, const std::filesystem::path& folder) {
  // Made absolute so the setting names the same folder from any current folder; sync writes it at
  // once.
  settings.setValue(PricesFolderSetting, QString::fromStdString(std::filesystem::absolute(folder).string()));
  settings.sync();
}

std::filesystem::path startFolder(const QSettings& settings) {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (!error && holdsPricesFile(here)) return here;
  const std::filesystem::path remembered = settings.value(PricesFolderSetting).toString().toStdString();
  // A remembered folder that lost its prices file is passed over, but the setting itself is left
  // as it is.
  if (!remembered.empty() && holdsPricesFile(remembered)) return remembered;
  return userDataFolder();
}

}  // namespace tarnwick
