// The prices command of tarnwick-scan: every share's latest price, the day of that price
// and its change from the share's price before it, for a quick look or a spreadsheet.
#pragma once

#include <string>
#include <vector>

#include "core/store/price_store.h"
#include "tools/scan/scan_options.h"

namespace tarnwick::scan {

// A header and one line per share in scope, listed and delisted, in the order of the
// Shares list: name, date of the latest price, that price as the window shows it (123½),
// the change from the price before it in pence (+1¼, -2, 0) and in per cent to two
// places (+1.02, 0.00), and "listed" or "delisted". Text lines have aligned columns and
// "n/a" for what is missing (a share first priced on its latest day has no change); CSV
// lines leave it empty. Windows-1252, without line ends.
std::vector<std::string> priceLines(const PriceStore& store, const ScanOptions& options);

}  // namespace tarnwick::scan
