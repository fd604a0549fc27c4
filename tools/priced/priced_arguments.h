// The command line of tarnwick-priced: a command (serve, init, add-day or export-web)
// followed by its own options and words, read into the options the command runs with.
#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "cli/usage.h"
#include "feed/service/price_service.h"
#include "tools/priced/add_day_command.h"
#include "tools/priced/export_web.h"
#include "tools/priced/fetch_command.h"

namespace tarnwick::priced {

// init: a service folder started from a prices file.
struct InitOptions {
  std::filesystem::path days;
  std::filesystem::path prices;
  bool force = false;  // replace the folder's listing

  friend bool operator==(const InitOptions&, const InitOptions&) = default;
};

using PricedCommand = std::variant<ServeOptions, InitOptions, AddDayOptions, ExportWebOptions, FetchOptions>;

// A run of a command, the help, or a usage error's one-line reason.
using PricedArguments = cli::Arguments<PricedCommand>;

// Reads the arguments after the program's name.
PricedArguments readPricedArguments(const std::vector<std::string>& args);

// The usage text, ending in a newline.
const std::string& pricedUsage();

}  // namespace tarnwick::priced
