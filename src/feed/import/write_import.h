// Writing an imported market: the folder's new "tarnwick.dat", and, when asked for, a
// price-service folder started from it so that the following days can be served.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/store/price_store.h"
#include "feed/import/market_history.h"

namespace tarnwick::importer {

struct ImportTarget {
  std::filesystem::path folder;                        // of "tarnwick.dat"; created when missing
  std::optional<std::filesystem::path> serviceFolder;  // a price-service folder to start, if any
  bool force = false;  // replace an existing "tarnwick.dat" (which is kept as the backup) and listing
};

struct WriteOutcome {
  bool ok = false;
  std::vector<std::string> errors;
  std::filesystem::path pricesFile;
};

// Refused, with nothing written, when the folder holds a "tarnwick.dat" and `force` is not
// set, or when the service folder refuses the store (see initService). The service's
// listing is written first, so that a refusal there leaves the prices as they were; the
// prices file is then written whole, the previous one kept as "tarnwick.bak".
WriteOutcome writeImportedPrices(const PriceStore& store, const ImportTarget& target);

// What was written, the first line in one piece: "312 shares listed, 4 delisted, 500
// market days from 2024-12-02 to 2026-12-15, written to /path/tarnwick.dat", with what was
// left out; then a line for each repair and each share left out.
std::vector<std::string> summaryLines(const ImportSummary& summary, const std::filesystem::path& pricesFile,
                                      const std::optional<std::filesystem::path>& serviceFolder);

// The lines of summaryLines after the first, each naming its first 20 shares, files or
// days: shares stored as delisted with their last day, shares left out, market days on
// bank holidays, gaps filled per share,
// files read as pounds, files that are no price history, names shortened, unit slips put
// back, shares beyond the file left out; none when there is nothing to say.
std::vector<std::string> repairLines(const ImportSummary& summary);

}  // namespace tarnwick::importer
