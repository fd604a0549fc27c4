// What must hold after every action of the walk, whatever the user did: the document's
// own rules, the Delisted? list and the portfolio table showing the document, the unsaved
// flags against the files on disk, the files themselves, the Save button, and no dialog
// left over.
#pragma once

#include <QString>
#include <optional>

#include "walk_world.h"

namespace tarnwick::walk {

// The first rule broken, a rule noticed broken during the action included.
std::optional<Broken> brokenRule(World& world);

}  // namespace tarnwick::walk
