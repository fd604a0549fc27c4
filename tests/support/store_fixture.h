// The made-up price store the tests start from, shared by the tests of every layer.
#pragma once

#include <string>
#include <vector>

#include "core/store/price_store.h"

namespace tarnwick {

// How the dates and prices of a made-up store run. Tests read exact prices and dates from
// them (the files written, the window's graph and price row), so each history stays as it was.
struct StoreHistory {
  // Day d falls on day 1 + d % daysAMonth of month 1 + d % daysAYear / daysAMonth of year
  // firstYear + d / daysAYear.
  int firstYear, daysAYear, daysAMonth;
  // Slot s is priced firstPrice + slotStep * s + d % cycle on day d.
  int firstPrice, slotStep, cycle;
};

// From 2020, in years of 240 days; slot s at 100 (s + 1) plus up to 6. The default, which
// the core and tool tests take.
constexpr StoreHistory HistoryFrom2020{2020, 240, 20, 100, 100, 7};
// From 2024, in years of 250 days; slot s at 20 + 37 s plus up to 10. The window tests' store.
constexpr StoreHistory HistoryFrom2024{2024, 250, 21, 20, 37, 11};

// A store of `shares` slots named by `names` (S0, S1, ... past the names given), the first
// `delisted` of them delisted, every slot priced on every day with prices that differ per slot.
PriceStore testStore(int shares, int delisted, const StoreHistory& history = HistoryFrom2020,
                     const std::vector<std::string>& names = {});

// The market days of shortHistory(): the store's last columns.
constexpr int ShortHistoryDays = 20;

// A store built from a history shorter than the store's day columns, the earliest columns
// with no date and no prices: two listed shares over the last ShortHistoryDays weekday
// columns ending Friday 11 December 2026, RISER from 100p up by 1p a day, FLAT at 50p.
PriceStore shortHistory();

}  // namespace tarnwick
