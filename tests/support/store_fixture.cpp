/*
 * Builds the made-up stores from their formulas. testStore dates every day column from the
 * history's calendar, prices every slot on every day, then marks the first `delisted` slots as
 * delisted. shortHistory fills only the last ShortHistoryDays columns, walking back over weekdays,
 * and leaves the earlier columns untouched.
 */
#include "support/store_fixture.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "core/store/price_text.h"
#include "support/numbered_share.h"

namespace tarnwick {
namespace {

// With ShortHistoryDays at 20, this is the column 20 before the end.
constexpr int First = DayCount - ShortHistoryDays;  // the first column of shortHistory()

}  // namespace

PriceStore testStore(int shares, int delisted, const StoreHistory& history, const std::vector<std::string>& names) {
  PriceStore store;
  // With HistoryFrom2020 {2020, 240, 20}, day 245 falls in year 2020 + 1 = 2021, month 1 + 5 / 20
  // = 1, day 1 + 245 % 20 = 6.
  for (int day = 0; day < DayCount; ++day)
    store.DayDates[day] = makeMarketDate({history.firstYear + day / history.daysAYear,
                                          1 + day % history.daysAYear / history.daysAMonth,
                                          1 + day % history.daysAMonth});
  for (int slot = 0; slot < shares; ++slot) {
    store.addShare(std::size_t(slot) < names.size() ? names[std::size_t(slot)] : numberedShare(slot));
    auto row = store.row(slot);
    // With HistoryFrom2020, slot 2 on day 10 is 100 + 100 * 2 + 10 % 7 = 303.
    for (int day = 0; day < DayCount; ++day)
      row[day] = SharePrice(history.firstPrice + history.slotStep * slot + day % history.cycle);
  }
  // Set after the shares are added, so the delisted region is the first `delisted` slots.
  store.DelistedCount = std::uint16_t(delisted);
  return store;
}

PriceStore shortHistory() {
  using namespace std::chrono;
  PriceStore store;
  sys_days date = year(2026) / December / 11;
  // Walks from the latest column back, so the last column gets the Friday. The do-while skips
  // weekends, so a Monday column's predecessor gets the Friday before.
  for (int day = DayCount - 1; day >= First; --day) {
    const year_month_day ymd(date);
    store.DayDates[std::size_t(day)] =
        makeMarketDate({int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))});
    do date -= days(1);
    while (weekday(date) == Saturday || weekday(date) == Sunday);
  }
  store.addShare("RISER");
  store.addShare("FLAT");
  for (int day = First; day < DayCount; ++day) {
    // RISER runs from 100 in column First to 119 in the last column.
    store.row(0)[day] = SharePrice(100 + day - First);
    store.row(1)[day] = 50;
  }
  return store;
}

}  // namespace tarnwick
