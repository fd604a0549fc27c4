// Splits and consolidations as the provider reports a day's ("Code,Ex,Date,Split", the
// split written new/old: "1.000000/10.000000" for a 1-for-10 consolidation), and as read
// from a jump in a share's price that the next day confirmed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/share_splits.h"

namespace tarnwick::provider {

// "1.000000/10.000000" or "3/2", reduced; nullopt for anything else or a ratio of 1.
std::optional<SplitRatio> readSplitRatio(std::string_view text);

// The day's splits by code (as the reply gives it): the rows of other days are not the
// day's. nullopt, with the reason, when the text is no such list.
std::optional<std::map<std::string, SplitRatio, std::less<>>> readProviderSplits(std::string_view csv, MarketDate date,
                                                                                 std::string& problem);

// The ratio of a price that moved from `before` to `after` by a split: the factor rounded
// to a whole number, to a round one (a multiple of 5, 10, 25 or 50) when within 5% of it.
SplitRatio ratioOfJump(double before, double after);

}  // namespace tarnwick::provider
