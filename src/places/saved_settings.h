// The window's settings as they are stored under the program's key: the one reader the
// window restores itself from at its start, and that tarnwick-update judges the alert
// rules and words the report with.
#pragma once

#include <QSettings>
#include <optional>

#include "core/settings/form_settings.h"

namespace tarnwick {

struct SavedSettings {
  FormSettings settings;
  bool colour1 = false, colour2 = false;  // whether each colour value was stored and read
};

// Nothing unless "defaults", "flags" and "xy" are all there and are whole numbers of 32
// bits; the colours when "colour1" (and then "colour2") are too. What is missing keeps
// the window's first value.
std::optional<SavedSettings> readSavedSettings(const QSettings& stored);

}  // namespace tarnwick
