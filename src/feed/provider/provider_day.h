// One day's closing prices of a whole exchange as a market-data provider sends them: a
// CSV with a Date column, a Close column and a Code (or Symbol, Ticker, Name) column, in
// pence, read by the history reader. A row of another date is not the day's; a price
// about a hundred times, or a hundredth of, the share's price the day before has slipped
// into the other unit and is put back.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/price_store.h"
#include "feed/csv/price_csv.h"

namespace tarnwick::provider {

// A price put back into its share's unit, in quarter pence: as sent and as kept.
struct PutBack {
  std::string name;  // Windows-1252
  std::uint64_t sentQuarters = 0, keptQuarters = 0;
};

struct ProviderDay {
  enum class Kind {
    Prices,    // the day's prices are in `csv`, to be checked like an add-day CSV
    NoRows,    // the reply holds no row of the day asked for
    NotCsv,    // a web page or something else that is no CSV of prices
    Refused,   // the CSV does not read: problems in `csv.errors`
  } kind = Kind::Refused;
  priced::CsvResult csv;
  std::vector<PutBack> putBack;
  std::string problem;  // for NotCsv and a header that does not read
};

// Reads the provider's reply for `date`; `previous` holds each share's price on the day
// before (Windows-1252 canonical name → price), for the unit check.
ProviderDay readProviderDay(std::string_view body, MarketDate date, const priced::DayNames& names,
                            const std::map<std::string, SharePrice, std::less<>>& previous);

}  // namespace tarnwick::provider
