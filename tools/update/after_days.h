// What a run does once the new days are in its store, whether it saved them or leaves
// them to the window that holds the folder: it judges the folder's alert rules on those
// days (the new alerts appended to alerts.log, as the window's Update does, and their
// lines printed) and writes the evening report when asked. Whatever else is done with
// the evening (a notification, a mail) starts from what it returns.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/alerts/evening_alerts.h"
#include "core/settings/form_settings.h"
#include "tools/update/update_lines.h"

namespace tarnwick::update {

struct NewDays {
  std::filesystem::path folder;
  const PriceStore* store = nullptr;  // with the new days in
  MarketDate latestBefore = 0;        // the latest day before them
  // Both portfolios' holdings, with the new days' splits carried in.
  std::array<std::vector<PortfolioRow>, 2> portfolios;
  FormSettings settings;  // the window's: the averages and the lists' settings
};

struct EveningDone {
  alerts::EveningAlerts alerts;                 // the alerts that fired, and the rules' problems
  std::optional<std::filesystem::path> report;  // the report written
  bool ok = true;  // false when alerts.log or the report could not be written (said in a line)
};

// Judges the rules and writes the report to `reportFile` when given (a temporary file
// beside it, then renamed over it), each problem in a line on `line`.
EveningDone finishEvening(const NewDays& days, const std::optional<std::filesystem::path>& reportFile,
                          const Lines& line);

}  // namespace tarnwick::update
