// Where Tarnwick keeps its files. The program and every tool work in the current folder
// when it holds a prices file ("tarnwick.dat" or "tarnwick.bak"), as the demo and scripts
// expect; otherwise, as when started from the desktop menu, in the user's data folder.
#pragma once

#include <filesystem>

#include "places/environment_folder.h"

namespace tarnwick {

// The user's data folder (QStandardPaths::AppDataLocation for the names above, such as
// ~/.local/share/Orrinbury/Tarnwick); not created here. Sets the application's names to
// the ones above first, so that a tool that has not yet done so finds the same folder.
std::filesystem::path userDataFolder();

// The current folder when it holds a prices file, else the user's data folder.
std::filesystem::path defaultDataFolder();

}  // namespace tarnwick
