// Looking after shares that may have left the market: deleting them, and carrying a
// delisted share's history over to a share that came back under a new name.
#pragma once

#include <string>

#include "core/store/price_store.h"

namespace tarnwick {

// Deletes the delisted share of that name; false (and nothing changes) when no delisted
// slot holds the name. Listed shares keep their positions counted from DelistedCount.
bool deleteDelisted(PriceStore& store, const std::string& name);

// Copies the source's prices into the target's row, from the source's latest priced day
// column down to column 1; the target keeps its own prices after that day. False, copying
// nothing, when the source has no price in columns 1 onwards.
bool combineHistory(PriceStore& store, int source, int target);

}  // namespace tarnwick
