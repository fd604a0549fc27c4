// tarnwick-scan alerts: the alerts the rules fire on the stored days, as CSV, without
// writing the log.
#pragma once

#include <ostream>

#include "core/store/price_store.h"
#include "tools/scan/scan_options.h"

namespace tarnwick::scan {

// 0, or 1 with the reason on `err` when the rules cannot be read.
int printAlerts(const PriceStore& store, const ScanOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tarnwick::scan
