// Finding the data folder without Qt, for the command-line tools that start much faster
// without loading it: the user's data folder is worked out from the environment as Qt
// works out QStandardPaths::AppDataLocation on Linux (outside its test mode).
#pragma once

#include <filesystem>

namespace tarnwick {

// The organisation and application names that place the settings and the data folder;
// every program sets them before it reads either.
inline constexpr const char* OrganisationName = "Orrinbury";
inline constexpr const char* ApplicationName = "Tarnwick";

// True when the folder holds "tarnwick.dat" or "tarnwick.bak".
bool holdsPricesFile(const std::filesystem::path& folder);

// The current folder when it holds a prices file, else the folder `userFolder` gives.
std::filesystem::path currentFolderOr(std::filesystem::path (*userFolder)());

// $XDG_DATA_HOME when set and not empty, else the home folder ($HOME cleaned of doubled,
// trailing, "." and ".." parts; "/" when empty) with ".local/share"; then the
// organisation and application names as two more folders.
std::filesystem::path environmentUserDataFolder();

// currentFolderOr(environmentUserDataFolder).
std::filesystem::path environmentDataFolder();

}  // namespace tarnwick
