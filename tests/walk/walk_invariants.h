// What must hold after every action of the walk, whatever the user did: the document's
// own rules, the unsaved flags against the files on disk, the files themselves, the Save
// button, and no dialog left over.
#pragma once

#include <QString>
#include <optional>

#include "walk_world.h"

namespace tarnwick::walk {

struct Broken {
  QString rule;    // which rule: a shrunk walk must break the same one
  QString detail;  // what was found
};

std::optional<Broken> brokenRule(World& world);

}  // namespace tarnwick::walk
