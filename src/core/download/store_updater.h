// Applies a download to a price store: moves the window on, merges each day after
// checking it, and puts the store back as it was when the download began whenever the
// exchange asks for that.
#pragma once

#include <span>

#include "core/download/day_price_file.h"
#include "core/download/download_splits.h"

namespace tarnwick {

class StoreUpdater {
 public:
  // The window works on a copy of its store, so that nothing it shows changes before the
  // download has ended well; tarnwick-update on the store it has just read.
  explicit StoreUpdater(PriceStore& store) : store_(store) {}

  void makeRoomForDays(int days);
  // Merges a day into column previousDay + 1 under the given date; false, with the store
  // unchanged, when the day's data is damaged or does not fit the store.
  bool mergeDay(MarketDate date, int previousDay, std::span<const std::uint8_t> body);
  // Puts the store back as it was when the download began, so that no half-merged day
  // ever stays.
  void restorePrices();
  MarketDate latestDay() const { return store_.DayDates[DayCount - 1]; }
  // Whether the download has merged any day yet.
  bool mergedDays() const { return latestDay() != before_.DayDates[DayCount - 1]; }
  // Applies the splits of the merged days from the service's record of them, once the
  // last day is in; or notes that the record could not be read, and why.
  void applySplits(std::vector<RecordedSplit> recorded);
  void splitsNotChecked(std::string problem);
  const DownloadSplits& splits() const { return splits_; }
  // Every name the merges delisted or removed, in order, since the download began.
  const MergeReport& report() const { return report_; }

 private:
  PriceStore& store_;
  PriceStore before_ = store_;
  MergeReport report_;
  DownloadSplits splits_;
};

}  // namespace tarnwick
