/*
 * Writes problems to a given error stream, one line each, after the program's name; reportProblems
 * caps a long list at its first twenty entries and a count of the rest.
 */
#include "tools/priced/priced_messages.h"

#include <ostream>

namespace tarnwick::priced {

void reportProblem(std::ostream& err, std::string_view message) { err << "tarnwick-priced: " << message << '\n'; }

void reportProblems(std::ostream& err, const std::vector<std::string>& problems, std::string_view where) {
  constexpr std::size_t Shown = 20;
  for (std::size_t i = 0; i < problems.size() && i < Shown; ++i) reportProblem(err, std::string(where) + problems[i]);
  if (problems.size() > Shown) reportProblem(err, "... and " + std::to_string(problems.size() - Shown) + " more");
}

}  // namespace tarnwick::priced
