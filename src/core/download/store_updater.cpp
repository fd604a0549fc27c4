/*
 * Wraps a store with a copy taken at construction, so each merge is checked before it touches the
 * store, and a restore copies that snapshot back while clearing the report and the splits.
 */
#include "core/download/store_updater.h"

namespace tarnwick {

void StoreUpdater::makeRoomForDays(int days) { tarnwick::makeRoomForDays(store_, days); }

bool StoreUpdater::mergeDay(MarketDate date, int previousDay, std::span<const std::uint8_t> body) {
  if (previousDay < 0 || previousDay + 1 >= DayCount) return false;
  // Parsing and fitsStore both run before the date is set, so a rejected day changes nothing.
  const auto content = parseDayPriceFile(body, store_.ShareCount() - store_.DelistedCount);
  if (!content || !fitsStore(*content, store_)) return false;
  store_.DayDates[std::size_t(previousDay + 1)] = date;
  const MergeReport merged = processPriceFile(store_, *content, previousDay);
  report_.delisted.insert(report_.delisted.end(), merged.delisted.begin(), merged.delisted.end());
  report_.removed.insert(report_.removed.end(), merged.removed.begin(), merged.removed.end());
  return true;
}

void StoreUpdater::applySplits(std::vector<RecordedSplit> recorded) {
  splits_ = applyDownloadSplits(store_, before_.DayDates[DayCount - 1], std::move(recorded));
}

void StoreUpdater::splitsNotChecked(std::string problem) {
  splits_ = {};
  splits_.problem = std::move(problem);
}

void StoreUpdater::restorePrices() {
  store_ = before_;
  report_ = {};
  splits_ = {};
}

}  // namespace tarnwick
