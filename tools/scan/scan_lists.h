// Runs one list of tarnwick-scan over the prices file and writes it out.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/price_store.h"
#include "tools/scan/scan_options.h"

namespace tarnwick::scan {

// One entry of a list: the text its list box shows, the share's name slot, and for the
// risers and fallers the signed change in whole per cent.
struct ListEntry {
  std::string shown;
  std::string name;
  int change = 0;
};

// The entries of the command's list, in the order the window's list box shows them.
std::vector<ListEntry> listEntries(const PriceStore& store, const ScanOptions& options);

// The output lines (without line ends) in the chosen format, still in Windows-1252.
std::vector<std::string> formatEntries(const std::vector<ListEntry>& entries, const ScanOptions& options);

// One CSV field: quoted, with doubled quotes, when it holds a comma, a quote or a line end.
std::string csvField(std::string_view text);

// Loads "tarnwick.dat" from the folder, else "tarnwick.bak", as the program's start does.
std::optional<PriceStore> loadStore(const std::filesystem::path& folder);

// The whole run after the arguments are read; returns the exit status.
int runScan(const ScanOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tarnwick::scan
