// tarnwick-demo: writes the prices file of a made-up market into a folder, and the day
// files of the market days after it for tarnwick-priced to serve, so that the program
// can be tried and tested, downloads included, without a real market.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/command_line.h"
#include "feed/demo/demo_folder.h"
#include "feed/demo/market_generator.h"
#include "core/store/prices_file.h"
#include "core/text/calendar.h"
#include "version/version.h"

namespace {

using namespace tarnwick;

constexpr const char* Usage =
    "usage: tarnwick-demo [--seed N] [--today YYYY-MM-DD] [--shares N] FOLDER\n"
    "       tarnwick-demo --help | --version\n"
    "\n"
    "Writes FOLDER/tarnwick.dat, the prices file of a made-up market of about N shares\n"
    "(default 2500) over the market days up to today (default: the current date). The\n"
    "file ends a few market days before today, as if it had not been brought up to\n"
    "date since. The day files of those market days go to FOLDER/service, a days\n"
    "folder for tarnwick-priced serve, and FOLDER/demo-market.txt marks the folder as\n"
    "a demo market's, whose Update Tarnwick's window serves from there itself. The\n"
    "same seed (default 1) and date always give the same files.\n";

int usageError(const std::string& message) {
  std::fprintf(stderr, "tarnwick-demo: %s\n\n%s", message.c_str(), Usage);
  return 2;
}

template <class Int>
std::optional<Int> parseNumber(std::string_view text) {
  Int value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (tarnwick::answerVersion(argc, argv, "tarnwick-demo")) return 0;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (cli::asksForHelp(args)) {
    std::fputs(Usage, stdout);
    return 0;
  }
  CLI::App app;
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  std::string seedText, todayText, sharesText;
  app.add_option("--seed", seedText);
  app.add_option("--today", todayText);
  app.add_option("--shares", sharesText);
  std::vector<std::string> folders;
  if (const auto mistake = cli::parseArguments(app, args, folders)) return usageError(*mistake);

  demo::MarketOptions options;
  options.today = localToday();
  if (app.count("--seed")) {
    const auto seed = parseNumber<std::uint64_t>(seedText);
    if (!seed) return usageError("--seed wants a whole number, not \"" + seedText + "\"");
    options.seed = *seed;
  }
  if (app.count("--today")) {
    const auto today = parseIsoDate(todayText);
    if (!today) return usageError("--today wants a date as YYYY-MM-DD, not \"" + todayText + "\"");
    options.today = *today;
  }
  if (app.count("--shares")) {
    const auto shares = parseNumber<int>(sharesText);
    if (!shares || *shares < 1 || *shares > demo::MaxDemoShares)
      return usageError("--shares wants a number from 1 to " + std::to_string(demo::MaxDemoShares) + ", not \"" +
                        sharesText + "\"");
    options.shareCount = *shares;
  }
  if (folders.empty()) return usageError("no FOLDER given");
  if (folders.size() > 1) return usageError("only one FOLDER, please");
  const std::filesystem::path folder = folders.front();

  demo::DemoMarket market;
  try {
    market = demo::generateMarket(options);
  } catch (const std::invalid_argument& error) {
    return usageError(error.what());
  }
  const demo::DemoFolder written = demo::writeDemoFolder(folder, market);
  if (!written.ok) {
    std::fprintf(stderr, "tarnwick-demo: %s\n", written.error.c_str());
    return 1;
  }
  const PriceStore& store = written.store;
  std::printf("%s: %d shares (%d delisted), %d market days from %s to %s, %d more up to %s\n",
              pricesFilePath(folder, "dat").string().c_str(), store.ShareCount(), int(store.DelistedCount), DayCount,
              isoDateText(store.DayDates.front()).c_str(), isoDateText(store.DayDates.back()).c_str(),
              int(market.days.size()) - 1 - market.storeEnd, isoDateText(market.days.back()).c_str());
  for (const std::string& error : written.serviceErrors)
    std::fprintf(stderr, "tarnwick-demo: no price service in %s: %s\n", written.service.string().c_str(), error.c_str());
  if (written.serviceErrors.empty())
    std::printf("%s: the day files of the %d market days after the prices file\n", written.service.string().c_str(),
                int(market.days.size()) - 1 - market.storeEnd);
  return 0;
}
