// "alerts.log" beside the prices file: one line per alert fired, "date,share,rule,close,
// detail" (the date ISO, the share without padding, the close in pence), appended in the
// order they fired. An alert already logged for the same day, share and rule never fires
// twice, whoever judges the rules: the window and tarnwick-update may both append to the
// same log at once, so each reads, checks and replaces it under an flock on the log file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/alerts/alert_evaluation.h"

namespace tarnwick::alerts {

constexpr const char* AlertLogFileName = "alerts.log";
constexpr const char* AlertRulesFileName = "alerts.txt";
constexpr const char* AlertLogHeader = "date,share,rule,close,detail\n";

// The line of one alert, in UTF-8, fields with a comma or a quote quoted.
std::string alertLogLine(const FiredAlert& alert);

// The alerts of `fired` that the log does not hold yet (by day, share and rule).
std::vector<FiredAlert> alertsNotLogged(const std::vector<FiredAlert>& fired, std::string_view log);

// One alert as the log holds it.
struct LoggedAlert {
  MarketDate date = 0;
  std::string share;     // the name as the store holds it (Windows-1252), without padding
  std::string rule;      // UTF-8, as the rule was written
  SharePrice close = 0;  // 0 where the share had no price that day (it left the market)
  std::string detail;    // UTF-8
  int lineNumber = 0;
  friend bool operator==(const LoggedAlert&, const LoggedAlert&) = default;
};

struct AlertLog {
  std::vector<LoggedAlert> alerts;  // newest first
  std::vector<int> unreadLines;     // the numbers of the lines that do not read
};

// The alerts of a log's text, newest first: the latest day first, and within a day the
// alert logged last first. The header and blank lines are passed over; a line that is not
// a market day, a share's name, a rule, a close and a detail is left out, and its number
// kept. A close logged with its quarter symbol as the Windows-1252 byte reads as well.
AlertLog readAlertLog(std::string_view log);

struct LogAppend {
  std::vector<FiredAlert> added;  // the alerts of `fired` the log did not hold, in their order
  std::string error;              // why the log could not be written; empty when it was
};

// Adds to the log file the alerts of `fired` it does not hold yet, the file replaced
// whole. Waits for whoever else is appending to the same log; nothing is created when
// nothing fired.
LogAppend appendToAlertLog(const std::filesystem::path& logFile, const std::vector<FiredAlert>& fired);

}  // namespace tarnwick::alerts
