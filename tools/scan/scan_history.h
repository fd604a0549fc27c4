// The history command of tarnwick-scan: the data of one share's graph, or of the market
// average's, as CSV lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/price_store.h"
#include "tools/scan/scan_options.h"

namespace tarnwick::scan {

// What a NAME stands for: the market average, or a share's slot.
struct HistoryTarget {
  bool marketAverage = false;
  int slot = 0;
  friend bool operator==(const HistoryTarget&, const HistoryTarget&) = default;
};

// The share of that name, compared without regard to the case of its letters or to
// trailing blanks; a name typed in UTF-8 matches its Windows-1252 slot. An exact match wins over one that
// differs in case; among equals the first slot. "AllShareAvg" is the market average.
// nullopt when no share has the name.
std::optional<HistoryTarget> findHistoryTarget(const PriceStore& store, std::string_view name);

// The header and one line per day column the graph shows: ISO date, price, average 1,
// average 2, each number in the shortest form that reads back as the same float.
std::vector<std::string> historyLines(const PriceStore& store, const HistoryTarget& target, const ScanOptions& options);

}  // namespace tarnwick::scan
