// The version every Tarnwick program reports, and its answer to --version.
#pragma once

#include "version/version_number.h"

namespace tarnwick {

// When an argument before any "--" is "--version", prints "PROGRAM VERSION" on standard
// output and returns true: the caller then exits with status 0 before doing anything
// else, so that the answer needs neither a display nor a prices file.
bool answerVersion(int argc, char** argv, const char* program);

}  // namespace tarnwick
