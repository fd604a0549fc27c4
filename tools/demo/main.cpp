// tarnwick-demo: writes the prices file of a made-up market into a folder, and the day
// files of the market days after it for tarnwick-priced to serve, so that the program
// can be tried and tested, downloads included, without a real market.
#include <iostream>

#include "tools/demo/demo_command.h"
#include "version/version.h"

int main(int argc, char** argv) {
  using namespace tarnwick;
  if (answerVersion(argc, argv, demo::Program)) return 0;
  const demo::DemoArguments parsed = demo::readDemoArguments({argv + 1, argv + argc}, localToday());
  if (const auto status = cli::answerHelpOrUsageError(parsed, {demo::Program, demo::demoUsage()}, std::cout, std::cerr))
    return *status;
  return demo::runDemo(parsed.options, std::cout, std::cerr);
}
