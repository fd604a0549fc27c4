// The command line of tarnwick-update and its run: the options, the usage, and the
// download of the new days into the prices file, then the alerts and the evening report,
// with every line it prints on the streams it is given. The clock, the default folder and
// the settings come from the caller, so that tests give their own.
#pragma once

#include <QSettings>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/host_and_port.h"
#include "cli/usage.h"
#include "core/text/calendar.h"
#include "tools/update/update_lines.h"

namespace tarnwick::update {

// The exit statuses besides cli::ExitUsage. ExitLeftToWindow: the window holds the folder,
// so the new days were judged and reported but not saved; the window gets them at its
// next Update.
inline constexpr int ExitSaved = 0, ExitFailed = 1, ExitNothingNew = 3, ExitLeftToWindow = 4;

struct UpdateOptions {
  std::optional<std::filesystem::path> dir;     // --dir
  std::optional<int> timeoutSeconds;            // --timeout
  std::optional<cli::HostAndPort> server;       // --server, for this run only
  std::optional<cli::HostAndPort> web;          // --web, for this run only
  std::optional<std::filesystem::path> report;  // --report: the evening report's file
  bool notify = false;                          // --notify: the alerts as a desktop notification
  std::optional<std::string> mailTo;            // --mail: the address the report is mailed to

  friend bool operator==(const UpdateOptions&, const UpdateOptions&) = default;
};

// A run with its options, the help, or a usage error's one-line reason.
using UpdateArguments = cli::Arguments<UpdateOptions>;

// Reads the arguments after the program's name.
UpdateArguments readUpdateArguments(const std::vector<std::string>& args);

// The usage text, ending in a newline.
const std::string& updateUsage();
// The usage as the program's usage errors point to it: one line, as all its lines are.
cli::ProgramUsage updateProgramUsage();

// What a run is given from outside.
struct UpdateContext {
  // The local date, asked once: it decides whether the prices are up to date and the
  // days the download asks for.
  std::function<CalendarDate()> today;
  // The folder of the prices file when --dir is not given.
  std::function<std::filesystem::path()> defaultFolder;
  // The settings that name the price service and keep the window's averages and lists,
  // opened as often as they are read or written.
  std::function<std::unique_ptr<QSettings>()> openSettings;
  std::ostream& out;  // the one line naming the days saved
  std::ostream& err;  // progress and problems
};

// Brings the prices file up to date on the thread of the running QCoreApplication, or,
// while the window holds the folder, only judges and reports the new days; returns the
// exit status.
int runUpdate(const UpdateOptions& options, const UpdateContext& context);

}  // namespace tarnwick::update
