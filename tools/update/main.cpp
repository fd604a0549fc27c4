// tarnwick-update: brings the prices file up to date from the price service without a
// window, for a nightly job. It runs the same exchange as the Update button, prints each
// progress line on standard error, saves the new days with the usual backup rotation, and
// names the days it saved in one line on standard output. Every line it prints starts
// with its name, so that a nightly job's log tells whose line it is.
#include <QCoreApplication>
#include <iostream>

#include "places/data_folder.h"
#include "tools/update/update_command.h"
#include "version/version.h"

int main(int argc, char* argv[]) {
  using namespace tarnwick;
  if (answerVersion(argc, argv, update::Program)) return 0;
  const update::UpdateArguments parsed = update::readUpdateArguments({argv + 1, argv + argc});
  if (const auto status = cli::answerHelpOrUsageError(parsed, update::updateProgramUsage(), std::cout, std::cerr))
    return *status;

  QCoreApplication app(argc, argv);
  QCoreApplication::setOrganizationName(OrganisationName);
  QCoreApplication::setApplicationName(ApplicationName);
  return update::runUpdate(parsed.options, {localToday, defaultDataFolder, [] { return std::make_unique<QSettings>(); },
                                            std::cout, std::cerr});
}
