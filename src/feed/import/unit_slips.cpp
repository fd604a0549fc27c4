/*
 * Finds runs of prices sitting in the other unit. stepBetween classes each day's ratio to the day
 * before, and a run is a step into the other unit answered, after only ordinary steps, by the
 * opposite step back.
 */
#include "feed/import/unit_slips.h"

namespace tarnwick::importer {
Step stepBetween(double before, double after) {
  constexpr double Least = 30, Most = 300;
  const double ratio = after / before;
  if (ratio >= Least && ratio <= Most) return Step::Up;
  if (ratio <= 1 / Least && ratio >= 1 / Most) return Step::Down;
  return Step::Ordinary;
}

std::vector<SlipRun> findUnitSlips(const std::vector<history::ExactPrice>& prices) {
  std::vector<SlipRun> runs;
  std::vector<double> values;
  values.reserve(prices.size());
  for (const history::ExactPrice& price : prices) values.push_back(price.approximate());
  for (std::size_t start = 1; start < values.size(); ++start) {
    const Step into = stepBetween(values[start - 1], values[start]);
    if (into == Step::Ordinary) continue;
    const Step back = into == Step::Up ? Step::Down : Step::Up;
    for (std::size_t end = start + 1; end < values.size(); ++end) {
      const Step step = stepBetween(values[end - 1], values[end]);
      if (step == Step::Ordinary) continue;
      if (step == back) {
        runs.push_back({start, end - 1, into == Step::Up});
        // After 640, 6.17, 6.20, 645 this records prices 1 to 2 as a hundredth. The outer loop
        // then resumes past the step back, so that step never starts a run. A second step in the
        // same direction ends the search with no run.
        start = end;
      }
      break;
    }
  }
  return runs;
}

}  // namespace tarnwick::importer
