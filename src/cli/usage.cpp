/*
 * Prints a program's help on its output stream, or a usage error on its error stream in one of two
 * forms, and returns the matching exit status.
 */
#include "cli/usage.h"

#include <ostream>

namespace tarnwick::cli {

int printHelp(std::ostream& out, const ProgramUsage& usage) {
  out << usage.usage << std::flush;
  return 0;
}

int printUsageError(std::ostream& err, const ProgramUsage& usage, std::string_view reason) {
  err << usage.program << ": " << reason;
  if (usage.form == UsageErrorForm::OneLine)
    err << " (see " << usage.program << " --help)\n";
  else
    err << "\n\n" << usage.usage;
  err << std::flush;
  return ExitUsage;
}

}  // namespace tarnwick::cli
