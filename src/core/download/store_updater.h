// Applies a download to a price store: moves the window on, merges each day after
// checking it, and puts the store back as the prices file holds it when a download fails.
#pragma once

#include <filesystem>
#include <span>

#include "core/download/day_price_file.h"

namespace tarnwick {

class StoreUpdater {
 public:
  StoreUpdater(PriceStore& store, std::filesystem::path folder) : store_(store), folder_(std::move(folder)) {}

  void makeRoomForDays(int days);
  // Merges a day into column previousDay + 1 under the given date; false, with the store
  // unchanged, when the day's data is damaged or does not fit the store.
  bool mergeDay(MarketDate date, int previousDay, std::span<const std::uint8_t> body);
  // Reloads the store from "tarnwick.dat"; when that cannot be read, goes back to the store
  // as it was when the download began, so that no half-merged day ever stays.
  void restorePrices();
  MarketDate latestDay() const { return store_.DayDates[DayCount - 1]; }
  // True when the last restore read the prices file (rather than going back in memory).
  bool restoredFromFile() const { return restoredFromFile_; }
  // Every name the merges delisted or removed, in order, since the download began.
  const MergeReport& report() const { return report_; }

 private:
  PriceStore& store_;
  std::filesystem::path folder_;
  PriceStore before_ = store_;
  MergeReport report_;
  bool restoredFromFile_ = false;
};

}  // namespace tarnwick
