/*
 * Tests deleting a delisted share from a price store and copying one share's price history into
 * another share's row. Both tests use fixture stores whose first rows hold the delisted shares.
 */
#include "core/store/delisted_maintenance.h"

#include <gtest/gtest.h>

#include "support/store_fixture.h"

namespace tarnwick {
namespace {

TEST(DeleteDelisted, RemovesOnlyADelistedSlotAndKeepsListedPositions) {
  PriceStore store = testStore(4, 2);  // S0, S1 delisted; S2, S3 listed
  // Taken as a copy because the deletion shifts the rows below it: the listed share S3 moves from
  // row 3 to row 2 together with its prices.
  const auto listedRow = std::vector<SharePrice>(store.row(3).begin(), store.row(3).end());
  EXPECT_FALSE(deleteDelisted(store, padName("S2")));  // listed
  EXPECT_FALSE(deleteDelisted(store, padName("NONE")));
  EXPECT_EQ(store.ShareCount(), 4);
  EXPECT_TRUE(deleteDelisted(store, padName("S1")));
  EXPECT_EQ(store.ShareCount(), 3);
  EXPECT_EQ(store.DelistedCount, 1);
  // Listed positions are counted from the first row after the delisted ones. With S0, S2 and S3
  // left and one share delisted, index 2 is S3.
  EXPECT_EQ(shareName(store, store.DelistedCount + 1), padName("S3"));  // still position 1
  EXPECT_TRUE(std::equal(listedRow.begin(), listedRow.end(), store.row(2).begin()));
}

TEST(CombineHistory, CopiesUpToTheSourcesLastPriceAndKeepsTheTargetsLaterPrices) {
  PriceStore store = testStore(2, 1);
  auto source = store.row(0), target = store.row(1);
  std::fill(source.begin() + 301, source.end(), 0);  // last price in column 300
  source[150] = 0;
  std::fill(target.begin(), target.begin() + 305, 0);  // priced from column 305 on
  const SharePrice targetColumn0 = target[0] = 77;
  ASSERT_TRUE(combineHistory(store, 0, 1));
  EXPECT_EQ(target[0], targetColumn0) << "column 0 is not copied";
  EXPECT_EQ(target[1], source[1]);
  EXPECT_EQ(target[150], 0) << "a day without a price is copied as well";
  EXPECT_EQ(target[300], source[300]);
  // Columns 301 to 304 were zero in the target and stay zero, since nothing beyond the source's
  // last price is copied.
  EXPECT_EQ(target[303], 0);
  EXPECT_EQ(target[305], 100 * 2 + 305 % 7);
}

TEST(CombineHistory, CopiesNothingFromASourceWithoutLaterPrices) {
  PriceStore store = testStore(2, 1);
  std::fill(store.row(0).begin() + 1, store.row(0).end(), 0);
  const PriceStore before = store;
  EXPECT_FALSE(combineHistory(store, 0, 1));
  // A refused copy leaves the whole store equal to the snapshot taken before.
  EXPECT_EQ(store, before);
}

}  // namespace
}  // namespace tarnwick
