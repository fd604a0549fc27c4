/*
 * Runs the evening once new days are in. It judges the alert rules through fireEveningAlerts with
 * the form settings' averages and both portfolios' holdings, then stores the alert lines. When a
 * report file is asked for, it renders the evening report from the same store, portfolios, rules
 * and judged alerts, and writes it with replaceFile. `ok` drops on an alerts-log error or a failed
 * report write, and `report` is set only once the file is written.
 */
#include "tools/update/after_days.h"

#include <cstring>

#include "core/store/generation_file.h"
#include "feed/report/evening_report.h"

namespace tarnwick::update {

namespace {

// Portfolio 1's holdings come first, then portfolio 2's; each is numbered 1 or 2 from its index
// into days.portfolios.
std::vector<alerts::AlertHolding> bothPortfolios(const NewDays& days) {
  std::vector<alerts::AlertHolding> holdings;
  for (const int portfolio : {1, 2})
    for (alerts::AlertHolding& holding : alerts::alertHoldings(days.portfolios[std::size_t(portfolio - 1)], portfolio))
      holdings.push_back(std::move(holding));
  return holdings;
}

// Writes the report whole, or leaves an earlier one as it was; the reason when it could not.
std::optional<std::string> writeReport(const std::filesystem::path& file, const std::string& html) {
  // A failure carries an error code, which strerror turns into the reason's text.
  const auto failure = replaceFile(file, std::vector<std::uint8_t>(html.begin(), html.end()));
  if (!failure) return std::nullopt;
  return "could not write the evening report " + file.string() + ": " + std::strerror(failure->error);
}

}  // namespace

EveningDone finishEvening(const NewDays& days, const std::optional<std::filesystem::path>& reportFile,
                          const Lines& line) {
  EveningDone done;
  const FormSettings& s = days.settings;
  done.alerts =
      alerts::fireEveningAlerts(days.folder, *days.store, days.latestBefore, periodsOf(s.average1, s.average2),
                                s.simple ? AverageType::Simple : AverageType::Exponential, bothPortfolios(days));
  // Alert lines go through line.store, while the other messages go through `line` itself.
  for (const std::string& text : alerts::eveningAlertLines(done.alerts)) line.store(text);
  done.ok = done.alerts.logError.empty();
  // Without a report file, only the alerts log decides `ok`.
  if (!reportFile) return done;

  report::EveningReportInput input;
  input.store = days.store;
  input.latestBefore = days.latestBefore;
  input.portfolios = days.portfolios;
  input.alertRules = done.alerts.rulesFound;
  input.alerts = done.alerts.judged;
  input.settings = s;
  if (const auto problem = writeReport(*reportFile, report::eveningReportHtml(input))) {
    line(*problem);
    done.ok = false;
    return done;
  }
  // Made absolute and normalised, so the printed line and the mail name the file wherever the run
  // was started.
  done.report = std::filesystem::absolute(*reportFile).lexically_normal();
  line("the evening report is in " + done.report->string());
  return done;
}

}  // namespace tarnwick::update
