// tarnwick-priced: the price service Tarnwick downloads its prices from, and the tools
// that feed it one market day at a time.

#include <signal.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <variant>

#include "core/store/generation_file.h"
#include "core/store/prices_file.h"
#include "core/text/market_calendar.h"
#include "feed/service/service_folder.h"
#include "tools/priced/priced_arguments.h"
#include "tools/priced/priced_messages.h"
#include "version/version.h"

namespace {

using namespace tarnwick;
using namespace tarnwick::priced;

// The lambdas of one std::visit, one per command.
template <class... Run>
struct Overloaded : Run... {
  using Run::operator()...;
};

// Puts the message on standard error and gives exit status 1, so callers can write return
// failure(...).
int failure(const std::string& message) {
  reportProblem(std::cerr, message);
  return 1;
}

// Non-null only while run() executes, so a signal before or after it finds null and does nothing.
// It is atomic so that the handler can read it while the main thread sets it.
std::atomic<PriceService*> runningService{nullptr};

// Installed for SIGTERM and SIGINT. It only asks the service to stop, and serve carries on once
// run() returns.
extern "C" void stopOnSignal(int) {
  if (PriceService* service = runningService.load()) service->stop();
}

// Writes one line to standard error, prefixed with the UTC time as YYYY-MM-DDTHH:MM:SSZ. gmtime_r
// fills a local tm instead of a shared static one.
void logLine(const std::string& line) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::fprintf(stderr, "%s %s\n", stamp, line.c_str());
}

int serve(const ServeOptions& options) {
  std::optional<PriceService> service;
  try {
    // An exception from the constructor becomes exit status 1 carrying its message, before
    // anything is printed on standard output.
    service.emplace(options, logLine);
  } catch (const std::exception& error) {
    return failure(error.what());
  }
  // Flushed at once so that a parent reading standard output through a pipe sees the ports. This
  // matters when port 0 let the system choose them.
  std::printf("%s\n", service->listeningLine().c_str());
  std::fflush(stdout);

  // Published before the handlers are installed, so a signal arriving after sigaction always finds
  // the service.
  runningService = &*service;
  struct sigaction action {};
  action.sa_handler = stopOnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // With SIGPIPE ignored, writing to a client that has hung up fails with an error instead of
  // ending the process.
  signal(SIGPIPE, SIG_IGN);

  service->run();
  // Cleared after run() returns, so a late signal does not reach a service that is about to be
  // destroyed.
  runningService = nullptr;
  logLine("stopped");
  return 0;
}

int init(const InitOptions& options) {
  // Reads the prices file whole and decodes it before initService runs. A file that cannot be read
  // or decoded returns 1 before the folder is touched.
  const auto bytes = readWholeFile(options.prices);
  if (!bytes) return failure("cannot read " + options.prices.string());
  const auto store = decodePricesFile(*bytes);
  if (!store) return failure(options.prices.string() + " is not a prices file");
  const Outcome outcome = initService(options.days, *store, options.force);
  if (!outcome.ok) {
    reportProblems(std::cerr, outcome.errors);
    return 1;
  }
  // The count printed is all shares less the delisted ones, dated with the store's last day.
  std::printf("%s: %d listed shares as of %s\n", (options.days / ListingFileName).string().c_str(),
              store->ShareCount() - store->DelistedCount, isoDateText(store->DayDates.back()).c_str());
  return 0;
}

// The fetch runs Qt's network on this thread's event loop.
int fetch(const FetchOptions& options, int argc, char** argv) {
  // The application object has to exist for Qt's network requests on this thread. It lives until
  // runFetch returns.
  QCoreApplication app(argc, argv);
  net::ProviderRequestSettings settings;
  if (options.caFile) settings.caFile = QString::fromStdString(options.caFile->string());
  const char* token = std::getenv("TARNWICK_FETCH_TOKEN");
  // The clock is cut to whole seconds before it picks the latest market day that has closed.
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  FetchContext context{latestClosedMarketDay(now), token ? std::optional<std::string>(token) : std::nullopt,
                       [&settings](const QUrl& url) { return net::fetchFromProvider(url, settings); }};
  return runFetch(options, context, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* Program = "tarnwick-priced";
  // --version is answered before any parsing, so it works whatever else is on the line.
  if (tarnwick::answerVersion(argc, argv, Program)) return 0;
  const PricedArguments parsed = readPricedArguments({argv + 1, argv + argc});
  // A value here means help was shown or a usage error was reported, and that value is the exit
  // status. Otherwise parsed.options holds exactly one command.
  if (const auto status = cli::answerHelpOrUsageError(parsed, {Program, pricedUsage()}, std::cout, std::cerr))
    return *status;
  // Each command's options type picks its runner. add-day also gets the local date, so that it can
  // refuse days after today.
  return std::visit(
      Overloaded{[](const ServeOptions& options) { return serve(options); },
                 [](const InitOptions& options) { return init(options); },
                 [](const AddDayOptions& options) { return runAddDay(options, localToday(), std::cout, std::cerr); },
                 [](const ExportWebOptions& options) { return runExportWeb(options, std::cout, std::cerr); },
                 [argc, argv](const FetchOptions& options) { return fetch(options, argc, argv); }},
      parsed.options);
}
