#include "support/store_fixture.h"

#include <cstddef>
#include <cstdint>

#include "core/store/price_text.h"
#include "support/numbered_share.h"

namespace tarnwick {

PriceStore testStore(int shares, int delisted, const StoreHistory& history, const std::vector<std::string>& names) {
  PriceStore store;
  for (int day = 0; day < DayCount; ++day)
    store.DayDates[day] = makeMarketDate({history.firstYear + day / history.daysAYear,
                                          1 + day % history.daysAYear / history.daysAMonth,
                                          1 + day % history.daysAMonth});
  for (int slot = 0; slot < shares; ++slot) {
    store.addShare(std::size_t(slot) < names.size() ? names[std::size_t(slot)] : numberedShare(slot));
    auto row = store.row(slot);
    for (int day = 0; day < DayCount; ++day)
      row[day] = SharePrice(history.firstPrice + history.slotStep * slot + day % history.cycle);
  }
  store.DelistedCount = std::uint16_t(delisted);
  return store;
}

}  // namespace tarnwick
