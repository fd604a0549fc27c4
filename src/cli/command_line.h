// The command lines of the Qt-free programs, read by CLI11: "--name value" and
// "--name=value" alike, options before, between or after the other words, "--" ending
// the options. Each program prints its own hand-written usage, so CLI11's help option
// is left out.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::cli {

// True when -h or --help stands before any "--": the help is shown whatever else is wrong.
bool asksForHelp(const std::vector<std::string>& args);

// Reads `args` (those after the program's name) into the options of `app`, each of which
// takes one value (or none) each time it is given; puts the other words, in their order,
// in `words`. Returns the one-line reason of a usage error, or nullopt. An option that
// keeps CLI11's default policy may be given once only.
std::optional<std::string> parseArguments(CLI::App& app, const std::vector<std::string>& args,
                                          std::vector<std::string>& words);

}  // namespace tarnwick::cli
