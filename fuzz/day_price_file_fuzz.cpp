// A day's prices from the price service merged into a small store, as a download does:
// the window moved on, then the body checked and merged into a day column.
//
// Input: one byte of choices, then the body. The choices pick the store, how far the
// window moves first, the column merged into, and whether the rest is a body as sent
// (estimate and zlib stream) or the day's inflated data, which is then deflated here so
// that the reading of the counts, names and prices gets explored too.
//
// A refused day leaves the store as it was; a merged one leaves a well-formed store whose
// listed shares carry the day's prices in the new column, new shares last, and every
// share that left the store named in the report.

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "core/download/day_price_file.h"
#include "core/download/store_updater.h"
#include "fuzz_support.h"
#include "core/store/prices_file.h"

using namespace tarnwick;

namespace {

constexpr int WindowMoves[4] = {0, 1, 3, DayCount};
constexpr int PreviousDays[8] = {DayCount - 2, DayCount - 2, DayCount - 3, DayCount - 4, 0, 250, -1, DayCount - 1};
const MarketDate NewDate = makeMarketDate({2005, 3, 7});

// The estimate (the data's length) and the zlib stream, as the service writes a body.
std::vector<std::uint8_t> bodyOf(std::span<const std::uint8_t> data) {
  uLongf size = compressBound(uLong(data.size()));
  std::vector<std::uint8_t> body(2 + size);
  body[0] = std::uint8_t(data.size() & 0xFF);
  body[1] = std::uint8_t(data.size() >> 8 & 0xFF);
  if (compress2(body.data() + 2, &size, data.data(), uLong(data.size()), 6) != Z_OK) return {};
  body.resize(2 + size);
  return body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputReader in(data, size);
  const std::uint8_t choices = in.byte();
  const bool inflatedData = choices & 1;
  const int shape = choices >> 1 & 3;
  const int moveBy = WindowMoves[choices >> 3 & 3];
  const int previousDay = PreviousDays[choices >> 5 & 7];
  const std::vector<std::uint8_t> body =
      inflatedData ? bodyOf(in.rest()) : std::vector<std::uint8_t>(in.rest().begin(), in.rest().end());

  PriceStore store = fuzz::sampleStore(shape);
  StoreUpdater updater(store);

  // Moving the window on: every column moves left by the same number of days.
  const PriceStore original = store;
  updater.makeRoomForDays(moveBy);
  fuzz::checkStoreShape(store);
  FUZZ_CHECK(store.NameBlock == original.NameBlock && store.DelistedCount == original.DelistedCount);
  for (int day = 0; day < DayCount; ++day) {
    const bool moved = day < DayCount - moveBy;
    if (moved) FUZZ_CHECK(store.DayDates[day] == original.DayDates[day + moveBy]);
    for (int slot = 0; slot < store.ShareCount(); ++slot)
      FUZZ_CHECK(store.row(slot)[day] == (moved ? original.row(slot)[day + moveBy] : 0));
  }

  const PriceStore before = store;
  const int listedBefore = before.ShareCount() - before.DelistedCount;
  const auto content = parseDayPriceFile(body, listedBefore);
  if (content) {
    // What the service would send for the same day reads back as the same day.
    FUZZ_CHECK(parseDayPriceFile(encodeDayPriceFile(*content), listedBefore) == content);
    FUZZ_CHECK(content->prices.size() ==
               std::size_t(listedBefore) - content->delistings.size() + content->newShares.size());
  }
  const bool fits = content && fitsStore(*content, before);
  const bool merged = updater.mergeDay(NewDate, previousDay, body);
  FUZZ_CHECK(merged == (fits && previousDay >= 0 && previousDay <= DayCount - 2));
  if (!merged) {
    FUZZ_CHECK(store == before);
    return 0;
  }

  fuzz::checkStoreShape(store);
  const int newDay = previousDay + 1;
  const MergeReport& report = updater.report();
  const std::size_t removed = report.removed.size();
  const std::size_t added = content->newShares.size(), delisted = content->delistings.size();
  FUZZ_CHECK(std::size_t(store.ShareCount()) + removed == std::size_t(before.ShareCount()) + added);
  FUZZ_CHECK(std::size_t(store.DelistedCount) + removed == std::size_t(before.DelistedCount) + delisted);
  FUZZ_CHECK(report.delisted.size() <= delisted);
  FUZZ_CHECK(store.ShareCount() - store.DelistedCount == int(content->prices.size()));

  // The dates: only the new column's changed.
  for (int day = 0; day < DayCount; ++day)
    FUZZ_CHECK(store.DayDates[day] == (day == newDay ? NewDate : before.DayDates[day]));
  // The listed shares in order, with the day's prices; the new ones last under their names.
  for (std::size_t j = 0; j < content->prices.size(); ++j)
    FUZZ_CHECK(store.row(store.DelistedCount + int(j))[newDay] == content->prices[j]);
  for (std::size_t t = 0; t < added; ++t)
    FUZZ_CHECK(shareName(store, store.ShareCount() - int(added) + int(t)) == padName(content->newShares[t]));
  // The merged store saves and loads as itself.
  FUZZ_CHECK(decodePricesFile(encodePricesFile(store)) == store);
  return 0;
}
