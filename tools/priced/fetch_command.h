// The fetch command of tarnwick-priced: the closing prices of a whole exchange fetched
// from a market-data provider for one day, or for every market day the folder lacks, each
// made into a day file through the checks of add-day. Nothing is written for a day
// unless all of it arrived and passed them.
#pragma once

#include <QUrl>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "core/store/price_store.h"
#include "core/text/calendar.h"
#include "feed/provider/instruments.h"
#include "net/provider_client.h"

namespace tarnwick::priced {

struct FetchOptions {
  std::filesystem::path days;  // the service folder
  enum class Provider { BulkEndOfDay, CsvUrl } provider = Provider::BulkEndOfDay;
  std::string exchange;                       // BulkEndOfDay: "LSE"
  std::string baseUrl = "https://eodhd.com";  // BulkEndOfDay: the provider, a mirror or a stand-in
  std::string urlTemplate;                    // CsvUrl: with {date}, {yyyymmdd} and {token}
  std::optional<std::filesystem::path> tokenFile;
  std::optional<std::filesystem::path> caFile;
  std::optional<MarketDate> date;  // default: the latest market day whose market has closed
  bool catchUp = false;            // every market day after the folder's latest day up to the date
  bool allowDelistings = false;
  bool keepSuffix = false;
  provider::InstrumentRule types;          // the instrument types kept as shares
  std::optional<std::string> instruments;  // CsvUrl: the instrument list's file or URL; none: every line kept
  bool check = false;                      // only ask for the instrument list, to check the settings
  friend bool operator==(const FetchOptions&, const FetchOptions&) = default;
};

// What the command takes from where it runs, so that the tests can stand in for it.
struct FetchContext {
  // The latest market day whose London market has closed (latestClosedMarketDay).
  CalendarDate latestClosed;
  std::optional<std::string> environmentToken;  // TARNWICK_FETCH_TOKEN
  std::function<net::ProviderReply(const QUrl&)> fetch;
};

// The most days one run fetches.
constexpr int MostDaysAtOnce = 255;

// Runs the command. Exit status: 0 when days were added, 1 on a failure (the days added
// before it stay), 3 when nothing new was there (the day not yet published, a holiday,
// the folder up to date). With `check`, it only fetches the instrument list: 0 when it
// came, 1 otherwise; nothing is written.
int runFetch(const FetchOptions& options, const FetchContext& context, std::ostream& out, std::ostream& err);

}  // namespace tarnwick::priced
