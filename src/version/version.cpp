/*
 * Scans the arguments after the program name for "--version"; a "--" ends the scan, so "--
 * --version" prints nothing and returns false.
 */
#include "version/version.h"

#include <cstdio>
#include <string_view>

namespace tarnwick {

bool answerVersion(int argc, char** argv, const char* program) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") return false;
    if (arg == "--version") {
      std::printf("%s %s\n", program, VersionText);
      return true;
    }
  }
  return false;
}

}  // namespace tarnwick
