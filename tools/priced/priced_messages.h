// How the tarnwick-priced commands report problems: one line each on the error stream,
// after the program's name.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::priced {

// "tarnwick-priced: " + message.
void reportProblem(std::ostream& err, std::string_view message);
// Each problem after `where` (such as a file's name); of a long list the first 20 and a
// count of the rest, which would only scroll the first ones away.
void reportProblems(std::ostream& err, const std::vector<std::string>& problems, std::string_view where = {});

}  // namespace tarnwick::priced
