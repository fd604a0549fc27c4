// Whether a download has anything to fetch, as the window's Update button and
// tarnwick-update both decide it before they ask the price service.
#pragma once

#include "core/store/price_store.h"
#include "core/text/calendar.h"

namespace tarnwick {

// True when the latest stored market day is today or later, so no newer day can have
// prices yet. A latest day that is not a real date (a store without one) is never up to date.
bool pricesUpToDate(MarketDate latest, const CalendarDate& today);

}  // namespace tarnwick
