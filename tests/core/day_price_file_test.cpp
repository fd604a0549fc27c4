/*
 * Tests the day price file, a body made of a two-byte little-endian size estimate followed by a
 * zlib stream of the day's data. It checks encoding a DayContent and parsing it back against the
 * number of listed shares, as well as the inflated-size cap and the malformed bodies the parser
 * refuses. It also covers fitsStore, makeRoomForDays shifting the day window left, and
 * processPriceFile merging one day. Helpers build bodies by hand with zlib, and merge cases
 * compare the whole store with one rebuilt from a table of expected rows.
 */
#include "core/download/day_price_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

// This is the column before the newest. Once mergeOneDay shifts the window by one it holds the
// previous newest prices, and revisions write there, as the yesterday field of the expected rows
// shows.
constexpr int Yesterday = DayCount - 2;
// mergeOneDay writes this date into the new last column, and expectedStore writes the same value,
// so the stores compare equal.
constexpr MarketDate NewDate = 25 * 512 + 6 * 32 + 18;

// --- Building bodies by hand -----------------------------------------------------

// Inflated day data: 16-bit little-endian values.
std::vector<std::uint8_t> words(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (const int v : values) {
    // The low byte comes first, with v masked to 16 bits, so 300 becomes 0x2C then 0x01.
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t(v >> 8 & 0xFF));
  }
  return out;
}

// Lets a case join word data with name bytes or a stray trailing byte; the left side is taken by
// value and extended.
std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A body: the estimate and the zlib stream of `data`.
std::vector<std::uint8_t> zlibBody(const std::vector<std::uint8_t>& data, std::uint16_t estimate) {
  // compressBound gives the largest stream compress2 can produce, so the buffer after the two
  // estimate bytes is big enough. compress2 then sets size to the real length and the body is cut
  // to it.
  uLongf size = compressBound(uLong(data.size()));
  std::vector<std::uint8_t> body(2 + size);
  body[0] = std::uint8_t(estimate & 0xFF);
  body[1] = std::uint8_t(estimate >> 8);
  EXPECT_EQ(compress2(body.data() + 2, &size, data.data(), uLong(data.size()), 9), Z_OK);
  body.resize(2 + size);
  return body;
}

std::uint16_t estimateOf(const std::vector<std::uint8_t>& body) { return std::uint16_t(body[0] | body[1] << 8); }

DayContent sampleDay() {
  DayContent day;
  // With the three listed shares of the parse and fit tests, one delisting and two new shares
  // leave 3 - 1 + 2 = 4 prices.
  day.revisions = {{0, 120}, {2, SharePrice(49152 + 7)}};
  day.delistings = {1};
  day.newShares = {"NEWCO    ", "ABCDEFGHI"};
  day.prices = {101, 0, 16384, 103};  // 3 listed - 1 delisted + 2 new
  return day;
}

// --- The file --------------------------------------------------------------------

TEST(DayPriceFile, EncodesAndParsesBackWithTheInflatedSizeAsEstimate) {
  const DayContent day = sampleDay();
  const auto body = encodeDayPriceFile(day);
  // Six bytes of counts come first, then 4 bytes per revision, 2 per delisting, NameWidth per new
  // share and 2 per price: 6 + 8 + 2 + 2*NameWidth + 8.
  EXPECT_EQ(estimateOf(body), 6 + 2 * 4 + 1 * 2 + 2 * NameWidth + 4 * 2);
  EXPECT_EQ(parseDayPriceFile(body, 3), day);

  // The estimate only sizes the first buffer: too small, or left to the inflater, the
  // same day comes out.
  for (const std::uint16_t estimate : {0, 1, 60000}) {
    // Only the two estimate bytes change, covering no hint, a hint far too small and one far too
    // large.
    auto other = body;
    other[0] = std::uint8_t(estimate & 0xFF);
    other[1] = std::uint8_t(estimate >> 8);
    EXPECT_EQ(parseDayPriceFile(other, 3), day) << estimate;
  }
}

TEST(DayPriceFile, EstimateBeyondSixteenBitsIsLeftToTheInflater) {
  DayContent day;
  day.prices.assign(40000, 250);  // 80,006 bytes inflated, a few hundred deflated
  const auto body = encodeDayPriceFile(day);
  // 80,006 does not fit in 16 bits, and the encoder writes 0 in that case, leaving the size to the
  // inflater.
  EXPECT_EQ(estimateOf(body), 0);
  EXPECT_EQ(parseDayPriceFile(body, 40000), day);
}

TEST(DayPriceFile, InflatedSizeUpToTheCapIsAcceptedAndBeyondIsNot) {
  // All-zero inflated data reads as three zero counts followed by zero prices, so
  // MaxInflatedDayBytes bytes hold (MaxInflatedDayBytes - 6) / 2 prices.
  const int fillingTheCap = int(MaxInflatedDayBytes - 6) / 2;
  const auto atCap = zlibBody(std::vector<std::uint8_t>(MaxInflatedDayBytes, 0), 0);
  // The deflated body must stay within MaxDayFileBytes, so any refusal comes from the inflated
  // size and not from the length of the body.
  ASSERT_LE(atCap.size(), MaxDayFileBytes);
  const auto parsed = parseDayPriceFile(atCap, fillingTheCap);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->prices.size(), std::size_t(fillingTheCap));

  // Two more bytes are exactly one more price, and the listed count is raised to match, so only
  // the cap can cause the refusal.
  const auto pastCap = zlibBody(std::vector<std::uint8_t>(MaxInflatedDayBytes + 2, 0), 0);
  ASSERT_LE(pastCap.size(), MaxDayFileBytes);
  EXPECT_FALSE(parseDayPriceFile(pastCap, fillingTheCap + 1));
}

TEST(DayPriceFile, RefusesBodiesThatAreNotExactlyOneDay) {
  const auto good = encodeDayPriceFile(sampleDay());
  auto truncated = good;
  truncated.resize(good.size() - 3);
  auto trailing = good;
  trailing.push_back(0);
  auto badChecksum = good;
  // Flipping one bit of the last byte breaks the Adler-32 checksum that ends a zlib stream.
  badChecksum.back() ^= 1;

  // Prices nobody can compress, so the body is larger than any record may be.
  DayContent huge;
  std::uint32_t seed = 7;
  // The top 16 bits of a linear congruential sequence give prices that deflate cannot shrink much,
  // so 5000 of them make a body past MaxDayFileBytes.
  for (int i = 0; i < 5000; ++i) huge.prices.push_back(SharePrice((seed = seed * 1664525u + 1013904223u) >> 16));
  const auto tooLong = encodeDayPriceFile(huge);
  ASSERT_GT(tooLong.size(), MaxDayFileBytes);

  struct Case {
    const char* label;
    std::vector<std::uint8_t> body;
    int listedShares;
  };
  // Hand-built bodies start with three 16-bit counts for revisions, delistings and new shares. So
  // words({0, 2, 0}) claims two delistings and supplies none, and words({0, 2, 0, 1, 0}) delists
  // two shares when only one is listed.
  const Case cases[] = {
      {"the good body, for reference", good, 3},
      {"not a zlib stream", std::vector<std::uint8_t>{22, 0, 'n', 'o', 't', ' ', 'z', 'l', 'i', 'b', '!', '!'}, 3},
      {"shorter than any stream", std::vector<std::uint8_t>(good.begin(), good.begin() + 9), 3},
      {"stream cut short", truncated, 3},
      {"bytes after the stream", trailing, 3},
      {"checksum wrong", badChecksum, 3},
      {"longer than a record may carry", tooLong, 5000},
      {"one price short (store lists one share more)", good, 4},
      {"one price left over (store lists one share fewer)", good, 2},
      {"odd byte left over", zlibBody(words({0, 0, 0, 5}) + std::vector<std::uint8_t>{1}, 0), 1},
      {"no counts at all", zlibBody(words({0, 0}), 0), 0},
      {"revision count overruns", zlibBody(words({3, 0, 1, 0, 0}), 0), 0},
      {"delisting count overruns", zlibBody(words({0, 2, 0}), 0), 0},
      {"new-share count overruns", zlibBody(words({0, 0, 2}) + bytesOf("ONLYONE  "), 0), 0},
      {"more delistings than listed shares", zlibBody(words({0, 2, 0, 1, 0}), 0), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The address test makes the reference case the only one expected to parse.
    EXPECT_EQ(parseDayPriceFile(c.body, c.listedShares).has_value(), &c == &cases[0]);
  }
}

TEST(DayPriceFile, FitsStoreOnlyWithinTheListedShares) {
  PriceStore store;
  for (const char* name : {"X", "A", "B", "C"}) store.addShare(name);
  // The delisted run sits at the front, so X is delisted and day positions 0 to 2 name A, B and C.
  // That makes revision position 2 the last valid one and 3 the first past it.
  store.DelistedCount = 1;  // 3 listed

  struct Case {
    const char* label;
    DayContent day;
    bool fits;
  };
  auto with = [](auto change) {
    DayContent day = sampleDay();
    change(day);
    return day;
  };
  const Case cases[] = {
      {"sample day", sampleDay(), true},
      {"revision of the last listed share", with([](DayContent& d) { d.revisions = {{2, 5}}; }), true},
      {"revision past the listed shares", with([](DayContent& d) { d.revisions = {{3, 5}}; }), false},
      {"delisting past the listed shares", with([](DayContent& d) { d.delistings = {3}; }), false},
      {"same share delisted twice", with([](DayContent& d) {
         // Three prices keep the count right (3 - 2 + 2), so only the repeated delisting can make
         // this case fail.
         d.delistings = {1, 1};
         d.prices.resize(3);
       }), false},
      {"two distinct delistings", with([](DayContent& d) {
         d.delistings = {1, 0};
         d.prices.resize(3);
       }), true},
      {"a price too many", with([](DayContent& d) { d.prices.push_back(1); }), false},
      {"too many shares for the prices file",
       with([](DayContent& d) {
         // The store's 4 shares plus 65532 new ones make 65536, one past what a 16-bit count
         // holds, while the prices (3 - 1 + 65532) still match.
         d.newShares.assign(0xFFFF - 3, "NEW      ");
         d.prices.resize(2 + d.newShares.size());
       }),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(fitsStore(c.day, store), c.fits);
  }
}

TEST(MakeRoomForDays, MovesDatesAndPricesLeftAndEmptiesTheNewColumns) {
  PriceStore store;
  // Dates 1000 + day and prices 1 + 1000*slot + day differ in every cell, so a shift by the wrong
  // amount shows.
  for (int day = 0; day < DayCount; ++day) store.DayDates[day] = MarketDate(1000 + day);
  for (int slot = 0; slot < 3; ++slot) {
    store.addShare(std::string(1, char('A' + slot)));
    for (int day = 0; day < DayCount; ++day) store.row(slot)[day] = SharePrice(1 + slot * 1000 + day);
  }
  const PriceStore before = store;

  makeRoomForDays(store, 3);
  for (int day = 0; day < DayCount - 3; ++day) ASSERT_EQ(store.DayDates[day], before.DayDates[day + 3]) << day;
  // The last three dates are left as they were while the prices there are cleared, and the names
  // are untouched.
  for (int day = DayCount - 3; day < DayCount; ++day) EXPECT_EQ(store.DayDates[day], before.DayDates[day]);
  for (int slot = 0; slot < 3; ++slot) {
    for (int day = 0; day < DayCount - 3; ++day) ASSERT_EQ(store.row(slot)[day], before.row(slot)[day + 3]);
    for (int day = DayCount - 3; day < DayCount; ++day) EXPECT_EQ(store.row(slot)[day], 0);
  }
  EXPECT_EQ(store.NameBlock, before.NameBlock);

  makeRoomForDays(store, DayCount);
  EXPECT_TRUE(std::all_of(store.PriceMatrix.begin(), store.PriceMatrix.end(), [](SharePrice p) { return p == 0; }));
}

// --- The merge ---------------------------------------------------------------------

// Row i of a case's store holds a pattern unique to slot i on every day, unless the
// case gives the slot only a few prices.
SharePrice historyPrice(int slot, int day) { return SharePrice(1000 * (slot + 1) + day % 97 + 1); }

// pricedDays maps a slot to how many of the newest columns hold a price, and the rest of that row
// stays 0. For example, {2, 400} prices slot 2 on its last 400 days only.
PriceStore caseStore(const std::vector<std::string>& names, int delisted, const std::map<int, int>& pricedDays) {
  PriceStore store;
  for (int day = 0; day < DayCount; ++day) store.DayDates[day] = MarketDate(9000 + day);
  for (int slot = 0; slot < int(names.size()); ++slot) {
    store.addShare(names[slot]);
    const auto few = pricedDays.find(slot);
    for (int day = 0; day < DayCount; ++day)
      if (few == pricedDays.end() || day >= DayCount - few->second) store.row(slot)[day] = historyPrice(slot, day);
  }
  store.DelistedCount = std::uint16_t(delisted);
  return store;
}

// One day through the whole road: encoded, parsed and checked against the store, the
// window moved on, the date set, merged.
MergeReport mergeOneDay(PriceStore& store, const DayContent& day) {
  // The parser is told the listed count, ShareCount minus DelistedCount, and a failed parse or fit
  // returns an empty report so the case fails on its comparisons. The window moves before the new
  // date is set, matching expectedStore.
  const auto parsed = parseDayPriceFile(encodeDayPriceFile(day), store.ShareCount() - store.DelistedCount);
  EXPECT_TRUE(parsed);
  EXPECT_TRUE(parsed && fitsStore(*parsed, store));
  if (!parsed || !fitsStore(*parsed, store)) return {};
  makeRoomForDays(store, 1);
  store.DayDates[DayCount - 1] = NewDate;
  return processPriceFile(store, *parsed, Yesterday);
}

// A day from its sections in file order: revisions, delistings, new shares, prices.
DayContent dayOf(std::vector<DayContent::Revision> revisions, std::vector<std::uint16_t> delistings,
                 const std::vector<std::string>& newShares, std::vector<SharePrice> prices) {
  // Names are padded as padName pads them, the same form padded() gives the expected report names.
  DayContent day{std::move(revisions), std::move(delistings), {}, std::move(prices)};
  for (const auto& name : newShares) day.newShares.push_back(padName(name));
  return day;
}

struct Slot {
  std::string name;
  int from;  // the slot whose history the row holds before the merge; -1 for none
  SharePrice today;
  int yesterday = -1;  // a revised price for the day before, or -1 for the stored one
};

// The expected store is rebuilt from scratch in the order of the table. Rows with from set copy
// the shifted history of that original slot and rows with -1 stay zero; then today's price and any
// revised yesterday are written.
PriceStore expectedStore(const PriceStore& original, const std::vector<Slot>& slots, int delisted) {
  PriceStore moved = original;
  makeRoomForDays(moved, 1);
  PriceStore store;
  store.DayDates = moved.DayDates;
  store.DayDates[DayCount - 1] = NewDate;
  for (const Slot& s : slots) {
    const int slot = store.addShare(s.name);
    if (s.from >= 0) std::copy(moved.row(s.from).begin(), moved.row(s.from).end(), store.row(slot).begin());
    store.row(slot)[DayCount - 1] = s.today;
    if (s.yesterday >= 0) store.row(slot)[Yesterday] = SharePrice(s.yesterday);
  }
  store.DelistedCount = std::uint16_t(delisted);
  return store;
}

std::vector<std::string> padded(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const auto& name : names) out.push_back(padName(name));
  return out;
}

TEST(ProcessPriceFile, MergesRevisionsDelistingsNewSharesAndPrices) {
  struct Case {
    const char* label;
    std::vector<std::string> names;
    int delisted;
    std::map<int, int> pricedDays;  // slot -> number of days with a price, when not all
    DayContent day;
    std::vector<Slot> after;
    int delistedAfter;
    std::vector<std::string> reportDelisted;
    std::vector<std::string> reportRemoved;
  };
  // Delisted shares sit at the front of the store and get 0 for today, and the day's prices follow
  // in slot order. A new share whose name matches a delisted one takes over that row with its
  // history, and its name appears in the removed list, as the P, Q, R case shows.
  const Case cases[] = {
      {"only prices: every listed share gets its price, the delisted none",
       {"X", "A", "B"}, 1, {},
       dayOf({}, {}, {}, {11, 12}),
       {{"X", 0, 0}, {"A", 1, 11}, {"B", 2, 12}}, 1, {}, {}},
      {"a revision replaces the day before of the share at D + p",
       {"X", "A", "B"}, 1, {},
       dayOf({{1, 777}}, {}, {}, {11, 12}),
       {{"X", 0, 0}, {"A", 1, 11}, {"B", 2, 12, 777}}, 1, {}, {}},
      {"a share leaving with 400 prices swaps to the end of the delisted run",
       {"X", "A", "B", "C"}, 1, {{2, 400}},
       dayOf({}, {1}, {}, {21, 23}),
       {{"X", 0, 0}, {"B", 2, 0}, {"A", 1, 21}, {"C", 3, 23}}, 2, {"B"}, {}},
      {"a share leaving with one price is removed, one with two stays",
       {"A", "B", "C", "E"}, 0, {{1, 1}, {3, 2}},
       dayOf({}, {1, 3}, {}, {31, 32}),
       {{"E", 3, 0}, {"C", 2, 31}, {"A", 0, 32}}, 1, {"E"}, {"B"}},
      {"positions are read after the swaps before them",
       {"A", "B", "C", "E"}, 0, {},
       dayOf({}, {2, 0}, {}, {41, 42}),
       {{"B", 1, 0}, {"C", 2, 0}, {"A", 0, 41}, {"E", 3, 42}}, 2, {"B", "C"}, {}},
      {"two new shares take over their delisted namesakes",
       {"P", "Q", "R"}, 2, {},
       dayOf({}, {}, {"Q", "P"}, {1, 2, 3}),
       {{"R", 2, 1}, {"Q", 1, 2}, {"P", 0, 3}}, 0, {}, {"Q", "P"}},
      {"a delisted share is taken over once; a second namesake starts empty",
       {"P", "R"}, 1, {},
       dayOf({}, {}, {"P", "P"}, {7, 8, 9}),
       {{"R", 1, 7}, {"P", 0, 8}, {"P", -1, 9}}, 0, {}, {"P"}},
      {"a new share matching no delisted share starts with an empty row",
       {"X", "A"}, 1, {},
       dayOf({}, {}, {"NEW"}, {5, 6}),
       {{"X", 0, 0}, {"A", 1, 5}, {"NEW", -1, 6}}, 1, {}, {}},
      {"a takeover moves the day's prices down with the shares",
       {"X", "Y", "A", "B", "C"}, 2, {},
       dayOf({}, {0}, {"Y"}, {52, 53, 54}),
       {{"X", 0, 0}, {"A", 2, 0}, {"B", 3, 52}, {"C", 4, 53}, {"Y", 1, 54}}, 2, {"A"}, {"Y"}},
      {"a share leaving today is not taken over by a namesake listed today",
       {"A", "B"}, 0, {},
       dayOf({}, {1}, {"B"}, {61, 62}),
       {{"B", 1, 0}, {"A", 0, 61}, {"B", -1, 62}}, 1, {"B"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const PriceStore original = caseStore(c.names, c.delisted, c.pricedDays);
    PriceStore store = original;
    const MergeReport report = mergeOneDay(store, c.day);
    // Comparing whole stores catches stray writes as well as missing ones.
    EXPECT_EQ(store, expectedStore(original, c.after, c.delistedAfter));
    EXPECT_EQ(report.delisted, padded(c.reportDelisted));
    EXPECT_EQ(report.removed, padded(c.reportRemoved));
  }
}

}  // namespace
}  // namespace tarnwick
