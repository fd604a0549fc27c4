/*
 * Replays actions on a fresh World, checking the rules after each and stopping at the first broken
 * one; step() is shared with the long walk.
 */
#include "walk_replay.h"

#include "walk_moves.h"

namespace tarnwick::walk {

std::optional<Broken> step(World& world, const Action& action, QStringList& done) {
  done << perform(world, action);
  return brokenRule(world);
}

Outcome replay(const QString& startFolder, const Servers& servers, const std::vector<Action>& actions) {
  Outcome outcome;
  World world(startFolder, servers);
  if (!world.started()) {
    outcome.broken = Broken{"start", "the window did not start"};
    return outcome;
  }
  for (const Action& action : actions) {
    ++outcome.actionsRun;
    // The count includes the action that broke the rule.
    outcome.broken = step(world, action, outcome.done);
    if (outcome.broken) break;
  }
  return outcome;
}

}  // namespace tarnwick::walk
