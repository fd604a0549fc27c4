// The evening report: after an update, the day and the days that arrived, the market, each
// holding of both portfolios with a small graph of its last months, the alerts that fired,
// and the day's lists as the window's sheets show them, in one self-contained HTML page
// (UTF-8, inline CSS and SVG, no scripts, nothing fetched) that a browser and a mail
// reader both show.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/alerts/alert_evaluation.h"
#include "core/analysis/averages.h"
#include "core/portfolio/portfolio_file.h"
#include "core/settings/form_settings.h"

namespace tarnwick::report {

// The months of history each holding's graph shows.
inline constexpr int HoldingGraphMonths = 6;

struct EveningReportInput {
  const PriceStore* store = nullptr;  // the prices with the new days in
  MarketDate latestBefore = 0;        // the latest day before the update
  // The holdings of portfolio 1 and portfolio 2, their entered cells (name, price paid,
  // date, number of shares) as the portfolio files hold them.
  std::array<std::vector<PortfolioRow>, 2> portfolios;
  bool alertRules = false;                 // the folder has alert rules ("alerts.txt")
  std::vector<alerts::FiredAlert> alerts;  // those that fired on the new days, logged before or not
  // The averages (periods, kind and colours), the scope and the sheets' own settings, as
  // the window keeps them; the defaults are the sheets' first values.
  FormSettings settings;
};

// The averages the report works out and draws, from the settings.
struct ReportAverages {
  AveragePeriods periods;
  AverageType type = AverageType::Simple;
  RgbColour average1Colour = DefaultAverage1Colour;
  RgbColour average2Colour = DefaultAverage2Colour;
};
ReportAverages reportAverages(const FormSettings& settings);

// The whole HTML document.
std::string eveningReportHtml(const EveningReportInput& input);

}  // namespace tarnwick::report
