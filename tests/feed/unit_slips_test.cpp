// Prices that slipped into the other unit for a day or a run of days: the step that
// marks a slip, and the runs found between days in the share's own unit, with the jumps
// that are no slip (a consolidation, a run at either end) left alone.

#include "feed/import/unit_slips.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "feed/history/exact_price.h"

namespace tarnwick::importer {
namespace {

TEST(UnitSlips, StepsByAFactorOfThirtyToThreeHundredMarkASlip) {
  struct Case {
    double before, after;
    Step step;
  };
  const Case cases[] = {
      {640, 6.17, Step::Down},     {6.17, 640, Step::Up},       {500, 48754, Step::Up},       {100, 3000, Step::Up},
      {100, 2999, Step::Ordinary}, {100, 30000, Step::Up},      {100, 30001, Step::Ordinary}, {3000, 100, Step::Down},
      {30000, 100, Step::Down},    {2999, 100, Step::Ordinary}, {100, 101, Step::Ordinary},   {100, 50, Step::Ordinary},
  };
  for (const Case& c : cases) EXPECT_EQ(stepBetween(c.before, c.after), c.step) << c.before << " to " << c.after;
}

// The runs as "first-last up|down", "up" for a run a hundred times the days around it.
std::string runsIn(const char* prices) {
  std::vector<history::ExactPrice> values;
  std::istringstream words(prices);
  for (std::string word; words >> word;) values.push_back(history::readPriceField(word).value);
  std::string text;
  for (const SlipRun& run : findUnitSlips(values))
    text += (text.empty() ? "" : ", ") + std::to_string(run.first) + "-" + std::to_string(run.last) +
            (run.tooLarge ? " up" : " down");
  return text;
}

TEST(UnitSlips, FindsRunsBetweenDaysInTheSharesOwnUnit) {
  struct Case {
    const char* prices;
    const char* runs;
  };
  const Case cases[] = {
      // Days in pounds among days in pence, and a day in hundredths of a penny.
      {"640 6.17 6.18 641 642", "1-2 down"},
      {"500 48754 501 502", "1-1 up"},
      // Prices inside the run move as prices do.
      {"640 6.17 5.90 6.05 641", "1-3 down"},
      // Two runs, of either kind, and runs one day apart.
      {"640 6.4 641 642 64200 643", "1-1 down, 4-4 up"},
      {"640 6.4 640 6.4 640", "1-1 down, 3-3 down"},
      // A hundredth at the edges of the band, and a fall and recovery too small or too large to be one.
      {"1000 33.3 1000", "1-1 down"},
      {"1000 3.34 1000", "1-1 down"},
      {"1000 40 1000", ""},
      {"1000 3.2 1000", ""},
      // A jump without a jump back: a consolidation, or a run at the start or the end.
      {"10 11 1000 1001 1002", ""},
      {"6.40 6.41 641 642", ""},
      {"640 641 6.42 6.43", ""},
      // A second jump the same way ends the search for a way back.
      {"640 6.4 0.064 0.065", ""},
      {"", ""},
      {"640", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(runsIn(c.prices), c.runs) << c.prices;
}

}  // namespace
}  // namespace tarnwick::importer
