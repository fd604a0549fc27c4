// Shrinks a failing walk to a short one that fails the same way: delta debugging over
// the list of actions, which drops ever smaller chunks while what is left still fails.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "walk_action.h"

namespace tarnwick::walk {

// Replays the actions from the start; how many ran up to and including the first that
// broke the rule being chased, or nullopt when none did.
using Replay = std::function<std::optional<std::size_t>(const std::vector<Action>&)>;

// The shortest failing list found before `budget` is spent; `failing` must fail.
std::vector<Action> shrink(std::vector<Action> failing, const Replay& replay, std::chrono::seconds budget);

}  // namespace tarnwick::walk
