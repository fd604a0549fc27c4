// The market days a download brought: how many, and the first and the last, as the window
// and tarnwick-update both report them.
#pragma once

#include <string>

#include "core/store/price_store.h"

namespace tarnwick {

struct ArrivedDays {
  int count = 0;
  MarketDate first = 0;  // 0 when none arrived
  MarketDate last = 0;
};

// The days of `store` after `latestBefore`, the latest stored day before the download.
ArrivedDays arrivedDays(const PriceStore& store, MarketDate latestBefore);

// The window's report in its date style: "3 market days arrived: 15/12/26 to 17/12/26",
// "1 market day arrived: 17/12/26", or NoNewDayMessage when none did.
std::string arrivedDaysText(const ArrivedDays& days);

// A download that ended well with no file for any of the days asked for.
extern const char* const NoNewDayMessage;  // "No new market day was available; ..."

}  // namespace tarnwick
