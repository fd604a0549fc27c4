// The alerts of the market days a download or an update brought: the rules of the
// folder's "alerts.txt" judged on those days, and the alerts not yet in its "alerts.log"
// appended to it, so that whoever judges them next does not fire them again.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/alerts/alert_log.h"
#include "core/portfolio/portfolio_file.h"

namespace tarnwick::alerts {

struct EveningAlerts {
  bool rulesFound = false;            // the folder holds alerts.txt
  std::vector<FiredAlert> judged;     // every alert of the new days, logged before or not
  std::vector<FiredAlert> fired;      // those new to the log, in the order they fired
  std::vector<RuleProblem> problems;  // lines of the rules that do not read
  std::string logError;               // why the log could not be written; empty when it was
};

// The holdings of a portfolio's rows as the rules see them (rows whose price paid does not
// read count with none).
std::vector<AlertHolding> alertHoldings(const std::vector<PortfolioRow>& rows, int portfolio);

// Judges the folder's rules on the days of `store` after `latestBefore` and appends the
// new alerts to the log. `holdings` are those of both portfolios.
EveningAlerts fireEveningAlerts(const std::filesystem::path& folder, const PriceStore& store, MarketDate latestBefore,
                                AveragePeriods periods, AverageType type, std::vector<AlertHolding> holdings);

// One alert as a person reads it: "16/12/26 VOD 61¼p: VOD below 62 (below 62p)"
// (Windows-1252).
std::string alertLine(const FiredAlert& alert);

// The lines a person reads after the days arrived: "Alerts:" and one per alert, the rule
// lines that did not read, and a log that could not be written (Windows-1252).
std::vector<std::string> eveningAlertLines(const EveningAlerts& alerts);

}  // namespace tarnwick::alerts
