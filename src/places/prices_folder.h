// The folder the window works in: the current folder when it holds a prices file, else
// the folder last opened with Open Prices Folder... while it still holds one, else the
// user's data folder; and why a folder chosen to be opened cannot be.
#pragma once

#include <QSettings>
#include <filesystem>
#include <optional>
#include <string>

namespace tarnwick {

// The setting that keeps the folder last opened with Open Prices Folder...
inline constexpr const char* PricesFolderSetting = "PricesFolder";

// Why the window cannot open a folder's prices: it is no folder, or it holds neither
// "tarnwick.dat" nor "tarnwick.bak"; nullopt when it can.
std::optional<std::string> pricesFolderRefusal(const std::filesystem::path& folder);

// Kept as an absolute path, for the next start.
void rememberPricesFolder(QSettings& settings, const std::filesystem::path& folder);

// The folder the window starts in, as above.
std::filesystem::path startFolder(const QSettings& settings);

}  // namespace tarnwick
