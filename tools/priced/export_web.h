// The export-web command of tarnwick-priced: the web host's tree written as files, for
// any static web server (or CDN) to serve in place of `serve`'s web host. The tree holds
// "blank.htm" and "Prices/yymmdd.dat", each byte for byte the body `serve` sends for it.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/download/exchange.h"

namespace tarnwick::priced {

struct ExportWebOptions {
  std::filesystem::path days;     // the service folder
  std::filesystem::path webRoot;  // the tree to write
  ServerLocation location;        // what blank.htm names

  friend bool operator==(const ExportWebOptions&, const ExportWebOptions&) = default;
};

struct ExportWebResult {
  bool ok = false;
  int added = 0;      // day files the tree did not have
  int replaced = 0;   // day files the tree held with other bytes
  int unchanged = 0;  // day files the tree already held as they are
  std::vector<std::string> errors;
};

// Writes blank.htm and a copy of each day file of the folder under Prices/, each whole
// (a temporary file, then a rename), so that a web server never serves half a file; a file
// the tree already holds with the same bytes is left untouched. Files of the tree that the
// folder lacks are left alone.
//
// The day files are taken oldest first up to the first one that `serve` would refuse (it
// cannot be read, or its size is outside what the format allows): that one and every later
// one are left out and the export fails. A client that found a later day on the web host
// but not that one would skip it for good; missing from the tree, the day and the ones
// after it are asked for again on the next update.
ExportWebResult exportWeb(const ExportWebOptions& options);

// Runs the command: "exported 3 new day files, 120 unchanged, to WEBROOT" to `out`,
// problems to `err`. Returns the exit status: 0 exported, 1 failed.
int runExportWeb(const ExportWebOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tarnwick::priced
