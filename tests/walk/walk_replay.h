// Runs a list of actions in a fresh world, checking the rules after each, and records what
// each action did in words.
#pragma once

#include <QStringList>
#include <optional>
#include <vector>

#include "walk_action.h"
#include "walk_invariants.h"
#include "walk_world.h"

namespace tarnwick::walk {

struct Outcome {
  std::optional<Broken> broken;
  std::size_t actionsRun = 0;  // up to and including the one that broke a rule
  QStringList done;            // each action in words
};

Outcome replay(const QString& startFolder, const Servers& servers, const std::vector<Action>& actions);

// One action and the check after it; the rule it broke, if any.
std::optional<Broken> step(World& world, const Action& action, QStringList& done);

}  // namespace tarnwick::walk
