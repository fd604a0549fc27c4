/*
 * Drops chunks of a failing list while the replay still fails, splitting finer when no chunk can
 * go, until single actions stay or the time runs out.
 */
#include "walk_shrink.h"

#include <algorithm>

namespace tarnwick::walk {

std::vector<Action> shrink(std::vector<Action> failing, const Replay& replay, std::chrono::seconds budget) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  std::size_t parts = 2;
  while (failing.size() >= 2 && std::chrono::steady_clock::now() < deadline) {
    // Rounds up: 10 actions in 3 parts give chunks of 4, 4 and 2.
    const std::size_t chunk = (failing.size() + parts - 1) / parts;
    bool shrunk = false;
    for (std::size_t start = 0; start < failing.size() && std::chrono::steady_clock::now() < deadline; start += chunk) {
      std::vector<Action> rest(failing.begin(), failing.begin() + std::ptrdiff_t(start));
      rest.insert(rest.end(), failing.begin() + std::ptrdiff_t(std::min(start + chunk, failing.size())), failing.end());
      if (const auto failedAfter = replay(rest)) {
        rest.resize(*failedAfter);  // whatever follows the failure is not needed
        failing = std::move(rest);
        // After a success the split becomes one step coarser, never below two parts.
        parts = std::max<std::size_t>(parts - 1, 2);
        shrunk = true;
        break;
      }
    }
    if (shrunk) continue;
    if (parts >= failing.size()) break;  // no single action can go
    parts = std::min(failing.size(), parts * 2);
  }
  return failing;
}

}  // namespace tarnwick::walk
