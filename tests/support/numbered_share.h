// The names the test stores give their made-up shares: "S0", "S1", ...
#pragma once

#include <string>

namespace tarnwick {

// Appended rather than written "S" + std::to_string(n), which draws a false -Wrestrict
// from GCC 12 at -O3.
inline std::string numberedShare(int n) { return std::string("S").append(std::to_string(n)); }

}  // namespace tarnwick
