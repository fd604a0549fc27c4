// tarnwick-import: builds a prices file from the price history of a market's shares.

#include <unistd.h>

#include <iostream>

#include "places/data_folder.h"
#include "tools/import/import_command.h"
#include "version/version.h"

int main(int argc, char** argv) {
  if (tarnwick::answerVersion(argc, argv, "tarnwick-import")) return 0;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return tarnwick::importer::runImportCommand(arguments, tarnwick::defaultDataFolder,
                                              {std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1});
}
