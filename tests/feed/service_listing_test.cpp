// Days worked out against the service's listing, judged by what the program makes of
// them, and the listing itself.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/download/day_price_file.h"
#include "feed/service/service_folder.h"
#include "support/service_fixture.h"

namespace tarnwick::priced {
namespace {

// What matters of a day file is what the program makes of it: after the merge its listed
// shares stand in the order of the new listing, each with its own price, and the revised
// shares show their new prices on the day before.
TEST(PricedDay, TheProgramsMergeLeavesItsSharesInTheListingsOrderWithTheirPrices) {
  // Six listed shares in slots 0 to 5; a case's delistings are slot numbers in this listing, so
  // {1, 3} names B and D.
  const std::vector<std::string> listing = {"A", "B", "C", "D", "E", "F"};
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, SharePrice>> prices;
    std::vector<std::pair<std::string, SharePrice>> revisions;
    std::vector<std::string> delistedInStore;  // what the program holds beyond the listing
    // The listing slots expected to leave, compared exactly with what the built day file carries.
    std::vector<std::uint16_t> delistings;
    // The same names are expected from the builder and from the store after the merge, so both
    // must agree on where each remaining share lands.
    std::vector<std::string> listingAfter;
  };
  // A listed share with no price leaves and a priced name not in the listing joins at the end. A
  // price of zero still keeps a share listed: F stays in the two-leave case. Prices carrying Half
  // or Quarter must come back unchanged.
  const Case cases[] = {
      {"nothing changes, prices in any order",
       {{"F", 6}, {"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}}, {}, {}, {}, {"A", "B", "C", "D", "E", "F"}},
      {"the first share leaves", {{"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}, {"F", 6}}, {}, {"OLD"}, {0},
       {"B", "C", "D", "E", "F"}},
      {"one share leaves and swaps with the first", {{"A", 1}, {"B", 2}, {"D", 4}, {"E", 5}, {"F", 6}}, {}, {}, {2},
       {"B", "A", "D", "E", "F"}},
      {"two leave: the second swap moves the first swap's share",
       {{"A", 1}, {"C", 3}, {"E", 5}, {"F", 0}}, {}, {"X", "Y"}, {1, 3}, {"C", "A", "E", "F"}},
      {"the last shares leave", {{"A", 1}, {"B", 2}, {"C", 3}}, {}, {}, {3, 4, 5}, {"A", "B", "C"}},
      {"new shares join in the order given",
       {{"ZED", 9}, {"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}, {"F", 6}, {"NEW", Half}}, {}, {}, {},
       {"A", "B", "C", "D", "E", "F", "ZED", "NEW"}},
      {"a share leaves and one joins under the name of a share delisted long ago",
       {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"F", 6}, {"OLD", 7}}, {}, {"OLD", "X"}, {4},
       {"B", "C", "D", "A", "F", "OLD"}},
      {"revisions of the day before, one of a share that leaves today",
       {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}}, {{"F", 61}, {"B", SharePrice(22 | Quarter)}}, {}, {5},
       {"B", "C", "D", "E", "A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BuildResult built = buildDay(listing, pricesFor(c.prices), pricesFor(c.revisions));
    // ASSERT ends the whole test if a day is refused, before built.day is used; errors.front()
    // shows why.
    ASSERT_TRUE(built.day) << built.errors.front();
    EXPECT_EQ(built.day->content.delistings, c.delistings);
    EXPECT_EQ(built.day->listing, c.listingAfter);

    // The store before the merge holds the listed shares plus the case's delisted names. A joining
    // name that matches one of those, such as OLD, must still end up listed at the end.
    const PriceStore before = storeWith(c.delistedInStore, listing);
    // The day goes through encodeDayPriceFile, so the check is on the bytes the program reads, not
    // on the builder's in-memory result.
    const PriceStore after = mergedInto(before, encodeDayPriceFile(built.day->content));
    EXPECT_EQ(listedNames(after), c.listingAfter);
    for (const auto& [name, price] : c.prices) {
      // Names are looked up padded as stored. value() assumes every priced share, joiners
      // included, is found.
      const int slot = findShare(after, padName(name)).value();
      // DayCount - 1 is the newest day column, and today's price must land there in the share's
      // own row, whatever slot it moved to.
      EXPECT_EQ(after.row(slot)[DayCount - 1], price) << name;
    }
    // Revisions land one column earlier, on the day before. F's revision is checked although F
    // leaves today, so its row must still be found after the merge.
    for (const auto& [name, price] : c.revisions)
      EXPECT_EQ(after.row(findShare(after, padName(name)).value())[DayCount - 2], price) << name;
  }
}

TEST(PricedDay, RefusesDaysThatCannotBeMadeAgainstTheListing) {
  const std::vector<std::string> listing = {"A", "B", "C"};
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, SharePrice>> prices, revisions;
    std::string error;
  };
  // LONGNAME1X and LONGNAME1Y collide once names are cut to nine characters. N is priced today but
  // is not in the listing, so it cannot be revised. B may be revised only once, even with no price
  // today.
  const Case cases[] = {
      {"no prices", {}, {}, "no prices at all"},
      {"a share twice", {{"A", 1}, {"A", 2}}, {}, "A has two prices"},
      {"a share twice once cut", {{"LONGNAME1X", 1}, {"LONGNAME1Y", 2}}, {}, "LONGNAME1 has two prices"},
      {"a revision of a share not listed the day before", {{"A", 1}, {"N", 1}}, {{"N", 5}},
       "the revision names N, which was not listed"},
      {"a share revised twice", {{"A", 1}}, {{"B", 5}, {"B", 6}}, "B is revised twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BuildResult built = buildDay(listing, pricesFor(c.prices), pricesFor(c.revisions));
    EXPECT_FALSE(built.day);
    // ASSERT keeps errors.front() from running on an empty vector.
    ASSERT_FALSE(built.errors.empty());
    EXPECT_NE(built.errors.front().find(c.error), std::string::npos) << built.errors.front();
  }
}

TEST(PricedListing, RoundTripsAndRefusesWhatIsNotAListing) {
  // The names carry bytes above 0x7F and a leading space, and each must survive encoding and
  // decoding unchanged.
  const Listing listing{date(2025, 6, 13), {"ABBOTT", "CAF\xC9", "\x80" "CO", " LEAD"}};
  std::string error;
  const std::string text = encodeListing(listing);
  // The text is a header line, a latest line holding the date as YYYY-MM-DD, then one name per
  // line, each ended by a newline; the high bytes come out as multi-byte sequences.
  EXPECT_EQ(text, "tarnwick-priced listing\nlatest 2025-06-13\nABBOTT\nCAF\xC3\x89\n\xE2\x82\xAC" "CO\n LEAD\n");
  EXPECT_EQ(decodeListing(text, error), listing);
  // CRLF line ends are accepted and the empty line between A and B is skipped.
  EXPECT_EQ(decodeListing("tarnwick-priced listing\r\nlatest 2025-06-13\r\nA\r\n\r\nB\r\n", error),
            (Listing{date(2025, 6, 13), {"A", "B"}}));

  const std::pair<const char*, const char*> bad[] = {
      {"", "cut short"},
      {"something else\nlatest 2025-06-13\n", "not a listing"},
      {"tarnwick-priced listing\nlatest 2025-02-30\n", "latest YYYY-MM-DD"},
      {"tarnwick-priced listing\nlatest 1999-12-31\n", "latest YYYY-MM-DD"},
      {"tarnwick-priced listing\nlatest 2100-01-01\n", "latest YYYY-MM-DD"},
      {"tarnwick-priced listing\nlatest 2025-06-13\nA\nB\nA\n", "line 5: A is listed twice"},
      {"tarnwick-priced listing\nlatest 2025-06-13\n\xFF\n", "line 3: not a share name"},
      {"tarnwick-priced listing\nlatest 2025-06-13\nA\x1B" "B\r\r\n", "line 3: not a share name"},
  };
  for (const auto& [text, reason] : bad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(decodeListing(text, error));
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
}

TEST(PricedListing, ComesFromTheListedSharesOfAPricesFile) {
  // GONE is held as delisted and must be left out; only the listed names, in slot order, make the
  // listing.
  const PriceStore store = storeWith({"GONE"}, {"A", "LONGNAME9", "C"});
  std::string error;
  const auto listing = listingOfStore(store, error);
  ASSERT_TRUE(listing) << error;
  EXPECT_EQ(listing->names, (std::vector<std::string>{"A", "LONGNAME9", "C"}));
  // latest is the last of the store's day dates.
  EXPECT_EQ(listing->latest, store.DayDates.back());

  EXPECT_FALSE(listingOfStore(storeWith({}, {"A", "B", "A"}), error));
  EXPECT_NE(error.find("A is listed twice"), std::string::npos);
  EXPECT_FALSE(listingOfStore(storeWith({}, {"A", ""}), error));
  EXPECT_NE(error.find("no name"), std::string::npos);
  // A name with a line break would split into two lines of the listing.
  EXPECT_FALSE(listingOfStore(storeWith({}, {"A", "B\nC"}), error));
  EXPECT_NE(error.find("slot 1 holds a control character"), std::string::npos) << error;
}

}  // namespace
}  // namespace tarnwick::priced
