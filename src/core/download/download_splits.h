// The splits and consolidations a download carried into the store: those of the market
// days it merged, applied in date order as part of the same change, so that a day merged
// once has its splits applied once.
#pragma once

#include <string>
#include <vector>

#include "core/store/share_splits.h"

namespace tarnwick {

struct DownloadSplits {
  bool checked = false;  // false when the service's record of splits could not be read
  std::string problem;   // why not
  // The splits whose prices were adjusted, in date order: the holdings follow them.
  std::vector<RecordedSplit> applied;
  // A line for each split of a stored share, applied or not (Windows-1252).
  std::vector<std::string> lines;
};

// Applies to `store` the recorded splits dated after `latestBefore` (the latest day before
// the download) up to its latest day.
DownloadSplits applyDownloadSplits(PriceStore& store, MarketDate latestBefore, std::vector<RecordedSplit> recorded);

// The lines a download's box and tarnwick-update add for its splits: nothing when there
// were none, "Splits were not checked: ..." when the record did not read.
std::vector<std::string> downloadSplitsLines(const DownloadSplits& splits);

}  // namespace tarnwick
