/*
 * Keeps only the recorded splits of the days this download merged, applies them oldest first, and
 * collects a line for each one that touched a stored share; a record that could not be read gives
 * a single explanatory line instead.
 */
#include "core/download/download_splits.h"

#include <algorithm>

namespace tarnwick {

DownloadSplits applyDownloadSplits(PriceStore& store, MarketDate latestBefore, std::vector<RecordedSplit> recorded) {
  DownloadSplits splits;
  splits.checked = true;
  const MarketDate latest = store.DayDates[DayCount - 1];
  // Keeps dates in (latestBefore, latest] only, so a day stored before the download never has its
  // split applied a second time.
  std::erase_if(recorded,
                [&](const RecordedSplit& split) { return split.date <= latestBefore || split.date > latest; });
  std::stable_sort(recorded.begin(), recorded.end(),
                   [](const RecordedSplit& a, const RecordedSplit& b) { return a.date < b.date; });
  for (const RecordedSplit& split : recorded) {
    const PriceSplit result = adjustPricesForSplit(store, split);
    if (result.effect == PriceSplit::Effect::NoSuchShare) continue;  // a share this market does not hold
    splits.lines.push_back(priceSplitText(split, result));
    if (result.effect == PriceSplit::Effect::Adjusted) splits.applied.push_back(split);
  }
  return splits;
}

std::vector<std::string> downloadSplitsLines(const DownloadSplits& splits) {
  if (!splits.checked)
    return {"Splits and consolidations were not checked: " + splits.problem +
            ". Use Adjust for a Split... on a share that had one."};
  return splits.lines;
}

}  // namespace tarnwick
