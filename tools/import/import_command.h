// The command line of tarnwick-import: the options and sources, the progress and problems
// on the error stream, and the summary line of a prices file written.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tarnwick::importer {

struct Console {
  std::ostream& out;
  std::ostream& err;
  bool errIsTerminal = false;  // the progress line is then updated in place
};

// The usage text, ending in a newline.
const std::string& importUsage();

// Runs tarnwick-import with the arguments after the program's name; `defaultFolder` gives
// the folder of the prices file when --out is not given. Returns the exit status: 0 when
// the prices file is written, 1 when the input is refused or writing fails, 2 for a usage
// error.
int runImportCommand(const std::vector<std::string>& arguments,
                     const std::function<std::filesystem::path()>& defaultFolder, Console console);

}  // namespace tarnwick::importer
