// How the window is known to the desktop: the desktop entry it belongs to, so that docks
// and task bars tie the window to its menu entry, and its own icon.
#pragma once

namespace tarnwick {

// The id of the desktop entry (org.orrinbury.Tarnwick.desktop) and of the metainfo.
inline constexpr const char* DesktopEntryId = "org.orrinbury.Tarnwick";

// Before the application object exists: the X11 instance name of every window (the first
// half of WM_CLASS) becomes the desktop entry's id, unless RESOURCE_NAME names another.
void prepareDesktopIdentity();

// Once it exists: the desktop file name, and the window icon from the installed icon
// theme, else the copy built into the program.
void applyDesktopIdentity();

}  // namespace tarnwick
