/*
 * Counts the newest day columns of a store whose dates lie after the last day held before a
 * download, and words that count as the window's report.
 */
#include "core/download/arrived_days.h"

#include "core/store/price_text.h"

namespace tarnwick {

const char* const NoNewDayMessage = "No new market day was available; your prices have not been changed.";

ArrivedDays arrivedDays(const PriceStore& store, MarketDate latestBefore) {
  int count = 0;
  while (count < DayCount && store.DayDates[DayCount - 1 - count] > latestBefore) ++count;
  if (count == 0) return {};
  return {count, store.DayDates[DayCount - count], store.DayDates[DayCount - 1]};
}

std::string arrivedDaysText(const ArrivedDays& days) {
  if (days.count == 0) return NoNewDayMessage;
  if (days.count == 1) return "1 market day arrived: " + marketDateText(days.last);
  return std::to_string(days.count) + " market days arrived: " + marketDateText(days.first) + " to " +
         marketDateText(days.last);
}

}  // namespace tarnwick
