/*
 * Checks how the share store handles its slots. Names are padded or cut to a fixed width, slots
 * are added and found, deleting a slot removes its name and price row together, and the
 * penny-share test reads only some columns. Each test builds its store through storeWith, which
 * gives every slot its own price pattern, so later checks can tell which original slot a row came
 * from after anything has moved.
 */
#include "core/store/price_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick {
namespace {

// A store whose slot i is named by `names[i]` and whose row i holds a price
// pattern unique to that slot, so any mix-up of rows and names shows.
PriceStore storeWith(const std::vector<std::string>& names) {
  PriceStore store;
  for (const std::string& name : names) {
    const int slot = store.addShare(name);
    auto prices = store.row(slot);
    // Slot 1 gets 2000 on day 0 and 2001 on day 1, so a single price names both its slot and its
    // day.
    for (int day = 0; day < DayCount; ++day) prices[day] = SharePrice(1000 * (slot + 1) + day);
  }
  return store;
}

// Must stay in step with the formula in storeWith; tests pass the slot a row held before any
// deletion, not the slot it holds now.
SharePrice expectedPrice(int originalSlot, int day) { return SharePrice(1000 * (originalSlot + 1) + day); }

TEST(PadName, PadsOrCutsToTheSlotWidth) {
  struct Case {
    const char* label;
    std::string name;
    std::string padded;
  };
  const Case cases[] = {
      {"short name padded with blanks", "BP", "BP       "},     {"empty name is all blanks", "", "         "},
      {"exact width unchanged", "ABCDEFGHI", "ABCDEFGHI"},      {"long name cut", "AllShareAvg", "AllShareA"},
      {"trailing blanks kept then padded", "BP ", "BP       "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The slot width is nine. Shorter names gain blanks, longer ones keep their first nine
    // characters, and blanks already at the end count toward the nine.
    EXPECT_EQ(padName(c.name), c.padded);
  }
}

TEST(AddShare, AppendsANamedSlotWithNoPrices) {
  PriceStore store = storeWith({"AAA", "BBB"});
  const int slot = store.addShare("NEWCO");
  // The new slot's index is the number of slots before the call, here two.
  EXPECT_EQ(slot, 2);
  EXPECT_EQ(store.ShareCount(), 3);
  EXPECT_EQ(shareName(store, 2), "NEWCO    ");
  // The price matrix holds DayCount prices per slot, so adding a share grows it by one whole row
  // of zeros; the last price of row 1 shows the earlier rows stay where they were.
  EXPECT_EQ(store.PriceMatrix.size(), std::size_t(3 * DayCount));
  for (SharePrice p : store.row(2)) ASSERT_EQ(p, 0);
  EXPECT_EQ(store.row(1)[DayCount - 1], expectedPrice(1, DayCount - 1));
}

TEST(FindShare, FindsTheFirstWholeSlotThatMatchesOrSaysNone) {
  // Slots 1 and 2 together hold "ABCDEFGHIJKLMNOPQR"; a name spanning them is no slot.
  const PriceStore store = storeWith({"ZERO", "ABCDEFGHI", "JKLMNOPQR", "THREE", "FOUR", "TWIN", "TWIN", "LAST"});
  struct Case {
    const char* label;
    std::string name;
    std::optional<int> slot;
  };
  const Case cases[] = {
      {"slot 0", "ZERO     ", 0},
      {"slot 5 found by its padded text", "TWIN     ", 5},
      {"first of two equal names wins", shareName(store, 6), 5},
      {"last slot", "LAST     ", 7},
      {"full-width name", "JKLMNOPQR", 2},
      {"market average pseudo-share", "AllShareAvg", std::nullopt},
      {"unpadded name is another length", "LAST", std::nullopt},
      {"text across a slot boundary", "DEFGHIJKL", std::nullopt},
      {"case matters", "last     ", std::nullopt},
      {"missing name", "NOSUCH   ", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Only whole nine-character slots are compared, so a query must already be padded; text that
    // spans two slots, a shorter unpadded name or a change of case finds nothing.
    EXPECT_EQ(findShare(store, c.name), c.slot);
  }
}

TEST(ShareName, KeepsThePadding) {
  const PriceStore store = storeWith({"A", "BB CC", "ABCDEFGHI"});
  EXPECT_EQ(shareName(store, 0), "A        ");
  EXPECT_EQ(shareName(store, 1), "BB CC    ");
  EXPECT_EQ(shareName(store, 2), "ABCDEFGHI");
}

TEST(DeleteShare, MovesLaterNamesAndRowsDownTogether) {
  const std::vector<std::string> names = {"ZERO", "ONE", "TWO", "THREE"};
  for (int deleted = 0; deleted < int(names.size()); ++deleted) {
    SCOPED_TRACE("deleting slot " + std::to_string(deleted));
    PriceStore store = storeWith(names);
    store.DelistedCount = 2;
    store.DayDates[7] = 1234;
    // A copy taken before the call, so fields that deleteShare must leave alone can be compared
    // afterwards.
    const PriceStore before = store;

    deleteShare(store, deleted);

    ASSERT_EQ(store.ShareCount(), 3);
    ASSERT_EQ(store.PriceMatrix.size(), std::size_t(3 * DayCount));
    for (int slot = 0; slot < 3; ++slot) {
      // Slots below the deleted one keep their place, and each slot from it onward now holds what
      // was one higher: deleting slot 1 puts old slots 0, 2 and 3 into 0, 1 and 2.
      const int original = slot < deleted ? slot : slot + 1;
      EXPECT_EQ(shareName(store, slot), padName(names[original])) << "slot " << slot;
      for (int day : {0, 1, DayCount / 2, DayCount - 1}) {
        EXPECT_EQ(store.row(slot)[day], expectedPrice(original, day)) << "slot " << slot << " day " << day;
      }
    }
    EXPECT_EQ(store.DelistedCount, before.DelistedCount);
    EXPECT_EQ(store.DayDates, before.DayDates);
  }
}

TEST(DeleteShare, LastRemainingSlotLeavesAnEmptyStore) {
  PriceStore store = storeWith({"ONLY"});
  deleteShare(store, 0);
  EXPECT_EQ(store.ShareCount(), 0);
  // Removing the only slot leaves no stray name text or prices behind.
  EXPECT_TRUE(store.NameBlock.empty());
  EXPECT_TRUE(store.PriceMatrix.empty());
}

TEST(IsPennyShare, LooksAtColumnsOneToLatestOnly) {
  struct Case {
    const char* label;
    int column;        // -1: leave every column at the base price
    SharePrice base;   // price on every column
    SharePrice spike;  // price put on `column`
    bool penny;
  };
  const Case cases[] = {
      {"no prices at all", -1, 0, 0, true},
      {"50 throughout", -1, 50, 0, true},
      {"50 and three quarters counts as 50", -1, SharePrice(50 | 0xC000), 0, true},
      {"a pure fraction counts as 0", -1, SharePrice(0xC000), 0, true},
      {"51 on column 0 is not examined", 0, 50, 51, true},
      {"51 on column 1", 1, 50, 51, false},
      {"51 on a middle column", DayCount / 2, 0, 51, false},
      {"51 on the latest column", DayCount - 1, 50, 51, false},
      {"largest price on column 0 only", 0, 10, 16383, true},
      {"51 throughout", -1, 51, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Slot 0 is a dear share, so a test of the wrong slot shows.
    PriceStore store = storeWith({"DEAR", "TESTED"});
    auto prices = store.row(1);
    for (SharePrice& p : prices) p = c.base;
    if (c.column >= 0) prices[c.column] = c.spike;
    // Only columns 1 to DayCount-1 are examined and quarter bits are ignored, so the share is
    // penny when every whole-pence value there is 50 or below; 51 anywhere in that range clears
    // it.
    EXPECT_EQ(isPennyShare(store, 1), c.penny);
    // Slot 0 carries storeWith's prices of 1000 and up, so it is never penny.
    EXPECT_FALSE(isPennyShare(store, 0));
  }
}

}  // namespace
}  // namespace tarnwick
