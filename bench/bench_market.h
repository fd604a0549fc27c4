// What the benchmarks of the market's work share: the 5,000-share market they run on, and
// one full rebuild of the lists, the yardstick the alerts and the evening report are set
// beside.
#pragma once

#include "core/analysis/averages_lists.h"
#include "core/store/price_store.h"

namespace tarnwick::bench {

// A generated market of 5,000 shares and 500 days up to 2026-06-10, made once.
const PriceStore& fiveThousandShares();

// Everything one rebuild computes: the penny test, the market average, the Shares list
// and every analysis list.
void rebuildLists(const PriceStore& store, const AverageListSettings& averages, int highLowPercent);

}  // namespace tarnwick::bench
