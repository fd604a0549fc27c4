// tarnwick-priced: the price service Tarnwick downloads its prices from, and the tools
// that feed it one market day at a time.

#include <arpa/inet.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <exception>
#include <iostream>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/priced/add_day_command.h"
#include "tools/priced/export_web.h"
#include "feed/csv/price_csv.h"
#include "tools/priced/priced_messages.h"
#include "feed/service/price_service.h"
#include "feed/service/service_folder.h"
#include "core/store/generation_file.h"
#include "core/store/prices_file.h"
#include "version/version.h"

namespace {

using namespace tarnwick;
using namespace tarnwick::priced;
namespace fs = std::filesystem;

constexpr const char* Usage =
    "usage: tarnwick-priced serve --days DIR [--bind ADDR] [--port N] [--http-port N] [--location ADDR:PORT]\n"
    "       tarnwick-priced init --days DIR --prices FILE [--force]\n"
    "       tarnwick-priced add-day --days DIR --date YYYY-MM-DD PRICES.csv [--revisions REV.csv]\n"
    "                               [--pounds] [--allow-delistings] [--dry-run]\n"
    "       tarnwick-priced export-web --days DIR --to WEBROOT --location ADDR:PORT\n"
    "\n"
    "serve    Runs the price server (binary, --port, default 8080) and the web host\n"
    "         (HTTP/1.0, --http-port, default 80) on ADDR (default 0.0.0.0), serving\n"
    "         the day files DIR/yymmdd.dat. Port 0 takes any free port. The first line\n"
    "         on standard output names the ports:\n"
    "           listening price-server ADDR:PORT web ADDR:PORT\n"
    "         /blank.htm names --location, by default the price server itself. One\n"
    "         line per request goes to standard error. SIGTERM or SIGINT stops it.\n"
    "init     Starts DIR's listing from a prices file (tarnwick.dat): its listed shares\n"
    "         in the file's order and its latest day, so that the day files added next\n"
    "         fit the stores of the users who have that file.\n"
    "add-day  Adds the day file of the next market day. PRICES.csv holds one line\n"
    "         \"name,price\" per share listed on the day, the price in pence: a decimal\n"
    "         (123, 123.45, 0.75) rounded to the nearest quarter penny, an exact half\n"
    "         to the even quarter, or a quarter symbol (123½, 5 1/2); empty, - or null\n"
    "         for no price. Listed shares missing from it leave the market, names new\n"
    "         to it are new shares. REV.csv corrects prices of the day before, in the\n"
    "         same form.\n"
    "         --pounds            the prices of both files are in pounds (1.2345)\n"
    "         --allow-delistings  add the day even though it takes more than a tenth\n"
    "                             of the listed shares, or more than 50, off the\n"
    "                             market; without it such a day is refused, as a\n"
    "                             PRICES.csv cut short would do the same\n"
    "         --dry-run           write nothing; print the date, the shares leaving\n"
    "                             and joining, and every price, and end as the day\n"
    "                             would (status 1 when it would be refused)\n"
    "export-web\n"
    "         Writes the web host's files for any static web server to serve:\n"
    "         WEBROOT/blank.htm naming ADDR:PORT as the price server, and\n"
    "         WEBROOT/Prices/yymmdd.dat for every day file of DIR, each the bytes serve\n"
    "         sends and each written whole (temporary file, then rename). Run again\n"
    "         after add-day, it writes only what is new or changed and leaves the rest\n"
    "         untouched; it never removes a file. A day file serve would refuse stops\n"
    "         the export there (status 1): the days before it are exported, it and the\n"
    "         later ones are not, so that no client skips it. Ends with one line:\n"
    "           exported 3 new day files, 120 unchanged, to WEBROOT\n";

int usageError(const std::string& message) {
  std::fprintf(stderr, "tarnwick-priced: %s\n\n%s", message.c_str(), Usage);
  return 2;
}

int failure(const std::string& message) {
  reportProblem(std::cerr, message);
  return 1;
}

std::optional<std::uint16_t> parsePort(std::string_view text) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > 65535) return std::nullopt;
  return std::uint16_t(value);
}

std::optional<ServerLocation> parseLocation(std::string_view text) {
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string address(text.substr(0, colon));
  in_addr parsed{};
  const auto port = parsePort(text.substr(colon + 1));
  if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1 || !port || *port == 0) return std::nullopt;
  return ServerLocation{address, *port};
}

// "--name value" and "--name=value" options, and the words that are not options.
struct Arguments {
  std::map<std::string, std::string> options;
  std::vector<std::string> flags;
  std::vector<std::string> words;
  std::optional<std::string> error;

  std::optional<std::string> take(const std::string& name) {
    const auto found = options.find(name);
    if (found == options.end()) return std::nullopt;
    std::string value = found->second;
    options.erase(found);
    return value;
  }
  bool takeFlag(const std::string& name) { return std::erase(flags, name) > 0; }
  std::optional<std::string> leftOver() const {
    if (!options.empty()) return "unknown option " + options.begin()->first;
    if (!flags.empty()) return "unknown option " + flags.front();
    return std::nullopt;
  }
};

Arguments readArguments(int argc, char** argv, int first, const std::vector<std::string>& valued) {
  Arguments arguments;
  for (int i = first; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!arg.starts_with("--")) {
      arguments.words.push_back(arg);
      continue;
    }
    std::string name = arg;
    std::optional<std::string> value;
    if (const auto eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    }
    const bool wantsValue = std::find(valued.begin(), valued.end(), name) != valued.end();
    if (!wantsValue) {
      if (value) arguments.error = name + " takes no value";
      arguments.flags.push_back(name);
      continue;
    }
    if (!value) {
      if (i + 1 >= argc) {
        arguments.error = name + " needs a value";
        return arguments;
      }
      value = argv[++i];
    }
    if (arguments.options.count(name)) arguments.error = name + " given twice";
    arguments.options[name] = *value;
  }
  return arguments;
}

std::atomic<PriceService*> runningService{nullptr};

extern "C" void stopOnSignal(int) {
  if (PriceService* service = runningService.load()) service->stop();
}

void logLine(const std::string& line) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::fprintf(stderr, "%s %s\n", stamp, line.c_str());
}

int serve(Arguments arguments) {
  ServeOptions options;
  const auto days = arguments.take("--days");
  if (!days) return usageError("serve needs --days DIR");
  options.days = *days;
  if (const auto bind = arguments.take("--bind")) options.bind = *bind;
  for (const auto& [name, port] : {std::pair{"--port", &options.pricePort}, {"--http-port", &options.webPort}}) {
    if (const auto text = arguments.take(name)) {
      const auto value = parsePort(*text);
      if (!value) return usageError(std::string(name) + " wants a port from 0 to 65535, not \"" + *text + "\"");
      *port = *value;
    }
  }
  if (const auto text = arguments.take("--location")) {
    options.location = parseLocation(*text);
    if (!options.location) return usageError("--location wants ADDR:PORT (dotted IPv4), not \"" + *text + "\"");
  }
  if (const auto left = arguments.leftOver()) return usageError(*left);
  if (!arguments.words.empty()) return usageError("serve takes no " + arguments.words.front());

  std::optional<PriceService> service;
  try {
    service.emplace(options, logLine);
  } catch (const std::exception& error) {
    return failure(error.what());
  }
  std::printf("%s\n", service->listeningLine().c_str());
  std::fflush(stdout);

  runningService = &*service;
  struct sigaction action {};
  action.sa_handler = stopOnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  service->run();
  runningService = nullptr;
  logLine("stopped");
  return 0;
}

int init(Arguments arguments) {
  const auto days = arguments.take("--days");
  const auto prices = arguments.take("--prices");
  const bool force = arguments.takeFlag("--force");
  if (!days || !prices) return usageError("init needs --days DIR and --prices FILE");
  if (const auto left = arguments.leftOver()) return usageError(*left);
  if (!arguments.words.empty()) return usageError("init takes no " + arguments.words.front());

  const auto bytes = readWholeFile(*prices);
  if (!bytes) return failure("cannot read " + *prices);
  const auto store = decodePricesFile(*bytes);
  if (!store) return failure(*prices + " is not a prices file");
  const Outcome outcome = initService(*days, *store, force);
  if (!outcome.ok) {
    reportProblems(std::cerr, outcome.errors);
    return 1;
  }
  std::printf("%s: %d listed shares as of %s\n", (fs::path(*days) / ListingFileName).string().c_str(),
              store->ShareCount() - store->DelistedCount, isoDateText(store->DayDates.back()).c_str());
  return 0;
}

int exportWebCommand(Arguments arguments) {
  ExportWebOptions options;
  const auto days = arguments.take("--days");
  const auto webRoot = arguments.take("--to");
  const auto locationText = arguments.take("--location");
  if (!days || !webRoot || !locationText)
    return usageError("export-web needs --days DIR, --to WEBROOT and --location ADDR:PORT");
  if (const auto left = arguments.leftOver()) return usageError(*left);
  if (!arguments.words.empty()) return usageError("export-web takes no " + arguments.words.front());
  const auto location = parseLocation(*locationText);
  if (!location) return usageError("--location wants ADDR:PORT (dotted IPv4), not \"" + *locationText + "\"");
  options.days = *days;
  options.webRoot = *webRoot;
  options.location = *location;
  return runExportWeb(options, std::cout, std::cerr);
}

int addDayCommand(Arguments arguments) {
  AddDayOptions options;
  const auto days = arguments.take("--days");
  const auto dateText = arguments.take("--date");
  options.revisions = arguments.take("--revisions");
  if (arguments.takeFlag("--pounds")) options.unit = PriceUnit::Pounds;
  options.allowDelistings = arguments.takeFlag("--allow-delistings");
  options.dryRun = arguments.takeFlag("--dry-run");
  if (!days || !dateText) return usageError("add-day needs --days DIR and --date YYYY-MM-DD");
  if (const auto left = arguments.leftOver()) return usageError(*left);
  if (arguments.words.size() != 1) return usageError("add-day needs exactly one PRICES.csv");
  const auto date = parseIsoDate(*dateText);
  if (!date) return usageError("--date wants a date as YYYY-MM-DD, not \"" + *dateText + "\"");
  if (date->year < 2000 || date->year > 2099) return usageError("--date must lie in the years 2000 to 2099");
  options.days = *days;
  options.date = makeMarketDate(*date);
  options.prices = arguments.words.front();
  return runAddDay(options, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  if (tarnwick::answerVersion(argc, argv, "tarnwick-priced")) return 0;
  if (argc < 2) return usageError("no command given");
  const std::string command = argv[1];
  if (command == "-h" || command == "--help" || command == "help") {
    std::fputs(Usage, stdout);
    return 0;
  }
  const std::vector<std::string> valued = {"--days",     "--bind",   "--port", "--http-port",
                                           "--location", "--prices", "--date", "--revisions", "--to"};
  Arguments arguments = readArguments(argc, argv, 2, valued);
  if (arguments.takeFlag("--help")) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (arguments.error) return usageError(*arguments.error);
  if (command == "serve") return serve(std::move(arguments));
  if (command == "init") return init(std::move(arguments));
  if (command == "add-day") return addDayCommand(std::move(arguments));
  if (command == "export-web") return exportWebCommand(std::move(arguments));
  return usageError("unknown command " + command);
}
