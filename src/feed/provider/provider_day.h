// One day's closing prices of a whole exchange as a market-data provider sends them: a
// CSV with a Date column, a Close column and a Code (or Symbol, Ticker, Name) column,
// read by the history reader. A row of another date is not the day's. With the exchange's
// instrument list, only the instruments the rule keeps are shares, in pence (a price in
// pounds converted); with the day's splits, a share that split is taken as read, and a
// jump nothing explains is held at the day before's price until the next day confirms it
// (a split read from the prices) or takes it back (a slip).
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/price_store.h"
#include "feed/csv/price_csv.h"
#include "feed/provider/instruments.h"
#include "feed/provider/splits.h"

namespace tarnwick::provider {

// How the lines of a reply are judged beside their prices.
struct DayRules {
  const Instruments* instruments = nullptr;  // nullptr: every line is a share quoted in pence
  InstrumentRule rule;
  // The shares of the market (Windows-1252, canonical), which stay shares whatever the
  // list now calls them.
  std::set<std::string, std::less<>> market;
  std::map<std::string, SplitRatio, std::less<>> splits;  // the day's reported splits, by code
  // The jumps held the evening before, by stored name (Windows-1252, canonical): the price
  // as then read, in quarter pence.
  std::map<std::string, std::uint64_t, std::less<>> held;
};

// A line left out: its code and why ("etf in GBX", "common in USD").
struct LeftOutLine {
  std::string code;
  std::string group;
};

// A price between 30 and 300 times, or a 30th and a 300th of, the day before's with no
// split reported: the share keeps the day before's price until the next day tells.
struct HeldJump {
  std::string name;  // Windows-1252, canonical
  std::uint64_t readQuarters = 0, keptQuarters = 0;
};

struct ProviderDay {
  enum class Kind {
    Prices,   // the day's prices are in `csv`, to be checked like an add-day CSV
    NoRows,   // the reply holds no row of the day asked for
    NotCsv,   // a web page or something else that is no CSV of prices
    Refused,  // the CSV does not read: problems in `csv.errors`
  } kind = Kind::Refused;
  priced::CsvResult csv;
  std::string problem;  // for NotCsv and a header that does not read
  std::vector<LeftOutLine> leftOut;
  std::vector<std::string> unknownCodes;  // codes the instrument list does not hold
  std::vector<LeftOutLine> keptOther;     // shares of the market that the list calls something else
  std::vector<HeldJump> held;
  std::vector<RecordedSplit> splits;   // reported, or read from a held jump this day confirms
  std::vector<std::string> confirmed;  // of those, the shares whose split was read from the prices
  std::vector<std::string> slips;      // held jumps that did not last: the held day stands
};

// Reads the provider's reply for `date`; `previous` holds each share's price on the day
// before (Windows-1252 canonical name → price), for the check of jumps.
ProviderDay readProviderDay(std::string_view body, MarketDate date, const priced::DayNames& names,
                            const std::map<std::string, SharePrice, std::less<>>& previous, const DayRules& rules = {});

}  // namespace tarnwick::provider
