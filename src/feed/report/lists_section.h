// The report's lists of the day, as the window's sheets show them with the same settings:
// the top risers and fallers of the latest day (the Risers/Fallers sheet on its "Day"
// period), the averages' Above and Below lists (the Averages sheet), and the shares near
// their highs and lows (the Highs/Lows sheet). Each list is the core's own; the report
// only words it.
#pragma once

#include <string>
#include <vector>

#include "core/settings/form_settings.h"
#include "core/store/price_store.h"

namespace tarnwick::report {

// The most risers and the most fallers the report names.
inline constexpr int MoversShown = 10;
// The most names a list of the averages or of the highs and lows shows; the rest are
// counted.
inline constexpr std::size_t ListNamesShown = 40;

// The sections, from the penny test of every slot (see pennyFlags).
std::string listsSections(const PriceStore& store, const FormSettings& settings, const std::vector<bool>& pennies);

}  // namespace tarnwick::report
