// Makes one action of the walk on the window with real mouse and key events, as the user
// would, and says in words what it did (the entry clicked, the text typed).
#pragma once

#include <QString>

#include "walk_action.h"
#include "walk_world.h"

namespace tarnwick::walk {

QString perform(World& world, const Action& action);

// The moves of each part of the window; perform() hands each action to its part.
QString performOnPortfolio(World& world, const Action& action);
QString performOnMarket(World& world, const Action& action);  // New & Delisted, Update

}  // namespace tarnwick::walk
