// How a program tells a mistake in its command line: one line naming the mistake, the
// exit status 2 that scripts tell apart from a failure of the work itself, and the
// program's help or a pointer to it.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"

namespace tarnwick::cli {

inline constexpr int ExitUsage = 2;

// A mistake in the command line in one line ("--avg1 wants a whole number from 1 to 499,
// not "0""): thrown by the readers of option values, caught where a program reads its
// arguments.
struct UsageError {
  std::string reason;
};

// What the arguments after a program's name ask for: a run with `options`, the help, or
// nothing but the reason of a usage error.
template <class Options>
struct Arguments {
  enum class Outcome { Run, Help, UsageError };
  Outcome outcome = Outcome::Run;
  Options options;    // meaningful for Run
  std::string error;  // the one-line reason of a UsageError
};

// The help when -h or --help asks for it, whatever else is wrong; else what `read` makes
// of `args`, a UsageError it throws becoming the outcome.
template <class Options, class Read>
Arguments<Options> readArguments(const std::vector<std::string>& args, Read read) {
  Arguments<Options> arguments;
  if (asksForHelp(args)) {
    arguments.outcome = Arguments<Options>::Outcome::Help;
    return arguments;
  }
  try {
    arguments.options = read(args);
  } catch (const UsageError& error) {
    arguments.outcome = Arguments<Options>::Outcome::UsageError;
    arguments.error = error.reason;
  }
  return arguments;
}

// How a program's usage error reads on its error stream.
enum class UsageErrorForm {
  WithUsage,  // "PROGRAM: REASON", a blank line, then the whole usage
  OneLine,    // "PROGRAM: REASON (see PROGRAM --help)": every line of the program names it
};

struct ProgramUsage {
  std::string_view program;  // "tarnwick-scan"
  std::string_view usage;    // the help, ending in a newline
  UsageErrorForm form = UsageErrorForm::WithUsage;
};

// Prints the usage on `out`; returns 0.
int printHelp(std::ostream& out, const ProgramUsage& usage);
// Prints the usage error of `reason` on `err`; returns ExitUsage.
int printUsageError(std::ostream& err, const ProgramUsage& usage, std::string_view reason);

// The help on `out` (status 0) or the usage error on `err` (ExitUsage) that the arguments
// ask for; nullopt when they ask for a run.
template <class Options>
std::optional<int> answerHelpOrUsageError(const Arguments<Options>& arguments, const ProgramUsage& usage,
                                          std::ostream& out, std::ostream& err) {
  switch (arguments.outcome) {
    case Arguments<Options>::Outcome::Help:
      return printHelp(out, usage);
    case Arguments<Options>::Outcome::UsageError:
      return printUsageError(err, usage, arguments.error);
    case Arguments<Options>::Outcome::Run:
      break;
  }
  return std::nullopt;
}

}  // namespace tarnwick::cli
