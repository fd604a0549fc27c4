/*
 * Builds the small sample price stores that fuzz targets merge input into or check against, and
 * reports broken invariants by aborting. sampleStore sets the day dates first, then adds shares
 * for the chosen shape and fills each row through fillRow. In shapes 2 and 3 the delisted shares
 * are added before DelistedCount is set, so they take the first slots. checkStoreShape checks the
 * counts and sizes that any store must keep.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "core/store/prices_file.h"

namespace tarnwick::fuzz {

void fail(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
  // Flushed before abort, because abort ends the process without flushing streams.
  std::fflush(stderr);
  std::abort();
}

namespace {

// The DayCount weekdays up to SampleLatestDay, oldest first.
std::vector<MarketDate> sampleDates() {
  std::vector<MarketDate> dates(DayCount);
  CalendarDate day = SampleLatestDay;
  // Walks from the newest column back, skipping weekend days; stepping back after each use keeps
  // dates distinct.
  for (int column = DayCount - 1; column >= 0; --column) {
    while (!isWeekday(day)) day = previousCalendarDay(day);
    dates[std::size_t(column)] = makeMarketDate(day);
    day = previousCalendarDay(day);
  }
  return dates;
}

// A share priced on every day from `first` to `last` (columns), with a gap now and then
// and a quarter penny on some days.
void fillRow(PriceStore& store, int slot, int first, int last, int base) {
  auto row = store.row(slot);
  for (int day = first; day <= last; ++day) {
    // The gap: for slot 1, columns 46, 93 and so on are left unset.
    if ((day + slot) % 47 == 0) continue;
    // Only columns divisible by 5 get quarters: column 15 gives 3, column 20 gives 0.
    const int quarters = day % 5 == 0 ? (day / 5) % 4 : 0;
    row[std::size_t(day)] = makePrice(std::uint32_t(base + day % 13), std::uint32_t(quarters));
  }
}

}  // namespace

PriceStore sampleStore(int shape) {
  PriceStore store;
  store.DayDates = sampleDates();
  switch (shape) {
    case 1:
      fillRow(store, store.addShare("ALPHA"), 0, DayCount - 1, 120);
      fillRow(store, store.addShare("BRAVO"), 0, DayCount - 1, 35);  // a penny share
      fillRow(store, store.addShare("CHARLIE"), 300, DayCount - 1, 980);
      // Only the last column of this share is set.
      store.row(store.addShare("DELTA"))[DayCount - 1] = 250;
      break;
    case 2:
      fillRow(store, store.addShare("ECHO"), 0, 200, 410);
      fillRow(store, store.addShare("FOXTROT"), 50, 420, 77);
      fillRow(store, store.addShare("ECHO"), 250, 480, 415);
      store.DelistedCount = 3;
      fillRow(store, store.addShare("ALPHA"), 0, DayCount - 1, 120);
      fillRow(store, store.addShare("BRAVO"), 0, DayCount - 1, 35);
      fillRow(store, store.addShare("ECHO"), 490, DayCount - 1, 420);
      fillRow(store, store.addShare("LONGNAME9"), 10, DayCount - 1, 16000);
      fillRow(store, store.addShare("CAF\xC9"), 0, DayCount - 1, 5);
      store.row(store.addShare("DELTA"))[DayCount - 1] = 250;
      break;
    case 3:
      fillRow(store, store.addShare("ECHO"), 0, 200, 410);
      fillRow(store, store.addShare("FOXTROT"), 50, 420, 77);
      store.DelistedCount = 2;
      break;
    default:
      break;
  }
  return store;
}

void checkStoreShape(const PriceStore& store) {
  FUZZ_CHECK(store.NameBlock.size() % NameWidth == 0);
  FUZZ_CHECK(store.ShareCount() <= 0xFFFF);
  FUZZ_CHECK(store.DelistedCount <= store.ShareCount());
  // One row of DayCount prices per slot.
  FUZZ_CHECK(store.PriceMatrix.size() == std::size_t(store.ShareCount()) * DayCount);
  FUZZ_CHECK(store.DayDates.size() == std::size_t(DayCount));
}

}  // namespace tarnwick::fuzz
