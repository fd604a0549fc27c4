/*
 * Compares the store's latest market day with today's date to tell whether a download can be
 * skipped.
 */
#include "core/download/up_to_date.h"

#include <tuple>

#include "core/store/price_text.h"

namespace tarnwick {

bool pricesUpToDate(MarketDate latest, const CalendarDate& today) {
  const CalendarDate stored = marketDateParts(latest);
  if (!isCalendarDate(stored.year, stored.month, stored.day)) return false;
  // Compared field by field, year first, so a stored day equal to today counts as up to date.
  return std::tie(today.year, today.month, today.day) <= std::tie(stored.year, stored.month, stored.day);
}

}  // namespace tarnwick
