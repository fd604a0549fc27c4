// The window's saved settings, as tarnwick-update reads them to judge the alert rules and
// to word the report with the averages and lists the window shows.
#pragma once

#include <QSettings>

#include "core/settings/form_settings.h"

namespace tarnwick::update {

// The settings as the window restores them at its start: nothing unless "defaults",
// "flags" and "xy" are all there and are whole numbers of 32 bits; the colours when
// "colour1" (and then "colour2") are too. What is missing keeps the window's first value.
FormSettings savedWindowSettings(const QSettings& settings);

}  // namespace tarnwick::update
