// tarnwick-priced: the prices it reads, the day files it makes against its listing, the
// add-day command, the bytes of its replies, and the service itself on the loopback address.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "tools/priced/add_day_command.h"
#include "support/temp_folder.h"
#include "core/download/day_price_file.h"
#include "core/download/exchange.h"
#include "feed/demo/market_generator.h"
#include "feed/csv/price_csv.h"
#include "feed/service/price_service.h"
#include "feed/service/service_folder.h"
#include "core/store/generation_file.h"
#include "support/loopback_service.h"
#include "support/numbered_share.h"

namespace tarnwick::priced {
namespace {

namespace fs = std::filesystem;

// SharePrice keeps whole pence in the low 14 bits (0..16383) and a count of quarters in the two
// bits above. So 123 | Half is 123 + 2 * 16384 = 32891, meaning 123½p.
constexpr SharePrice Quarter = 1 << 14, Half = 2 << 14, ThreeQuarters = 3 << 14;

MarketDate date(int year, int month, int day) { return makeMarketDate({year, month, day}); }

// Copies the characters as bytes, so texts compare directly with file bodies.
std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Delisted shares hold the first DelistedCount slots and listed ones follow them, so the listing
// in slot order starts at DelistedCount. Names pass through canonicalName before they are compared
// with a listing.
std::vector<std::string> listedNames(const PriceStore& store) {
  std::vector<std::string> names;
  for (int slot = store.DelistedCount; slot < store.ShareCount(); ++slot)
    names.push_back(canonicalName(shareName(store, slot)));
  return names;
}

// --- Prices and names as the CSV gives them --------------------------------------

TEST(PricedCsv, ReadsPricesToTheQuarterAndRefusesEverythingElse) {
  // Each case pairs a text with the price parsePenceText must give, or nullopt where it must
  // refuse.
  struct Case {
    const char* text;
    std::optional<SharePrice> price;
  };
  // Whole pence may carry one quarter, written as a UTF-8 or Windows-1252 fraction sign, as .25,
  // .5, .75 or .0, or as a fraction after a space. "16383.75" is the largest and "16384" already
  // too large. Empty text and "-" read as 0. Signs, separators, units and anything that needs
  // rounding are refused.
  const Case cases[] = {
      {"123", 123},
      {"  123 ", 123},
      {"123\xC2\xBD", SharePrice(123 | Half)},  // UTF-8 ½
      {"123 \xC2\xBD", SharePrice(123 | Half)},
      {"12\xC2\xBC", SharePrice(12 | Quarter)},
      {"\xC2\xBE", ThreeQuarters},
      {"7\xBE", SharePrice(7 | ThreeQuarters)},  // Windows-1252 ¾
      {"123.5", SharePrice(123 | Half)},
      {"123.50", SharePrice(123 | Half)},
      {"0.75", ThreeQuarters},
      {".25", Quarter},
      {"99.0", 99},
      {"5 1/2", SharePrice(5 | Half)},
      {"3/4", ThreeQuarters},
      {"16383.75", SharePrice(16383 | ThreeQuarters)},
      {"", 0},
      {"-", 0},
      {"0", 0},
      {"16384", std::nullopt},
      {"99999999999", std::nullopt},
      {"123.4", std::nullopt},
      {"123.125", std::nullopt},
      {"123.", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"12.5\xC2\xBD", std::nullopt},
      {"11/2", std::nullopt},  // not 1 1/2
      {"12p", std::nullopt},
      {"1,234", std::nullopt},
      {"abc", std::nullopt},
      {".", std::nullopt},
  };
  for (const Case& c : cases) {
    // Names the failing text, since all cases share one check.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parsePenceText(c.text), c.price);
  }
}

// readPrice rounds to the nearest quarter, with ties going to the even count. For example,
// "123.375" is 493.5 quarters and rounds to 494, that is 123½p.
TEST(PricedCsv, DecimalPricesRoundToTheNearestQuarterHalvesToEven) {
  struct Case {
    const char* text;
    PriceUnit unit;
    std::optional<SharePrice> price;
  };
  // Pounds become pence before rounding: "0.00375" is 0.375p, or 1.5 quarters, which rounds to the
  // even 2, that is ½p. "16383.875" pence is 65535.5 quarters and rounds to 65536 = 16384p, which
  // is refused. "NULL", "-" and empty text read as 0 in either unit, and fraction signs are
  // refused in pounds.
  const Case cases[] = {
      {"123.45", PriceUnit::Pence, SharePrice(123 | Half)},           // 493.8 quarters
      {"123.125", PriceUnit::Pence, SharePrice(123 | 0)},            // 492.5 -> 492, even
      {"123.375", PriceUnit::Pence, SharePrice(123 | Half)},         // 493.5 -> 494, even
      {"123.3750001", PriceUnit::Pence, SharePrice(123 | Half)},
      {"0.125", PriceUnit::Pence, SharePrice(0)},                    // rounds to nothing
      {"0.1250001", PriceUnit::Pence, Quarter},
      {"45\xC2\xBD", PriceUnit::Pence, SharePrice(45 | Half)},
      {"1.2345", PriceUnit::Pounds, SharePrice(123 | Half)},          // 123.45p
      {"12", PriceUnit::Pounds, SharePrice(1200)},
      {"0.00125", PriceUnit::Pounds, SharePrice(0)},                 // 0.125p -> 0, even
      {"0.00375", PriceUnit::Pounds, Half},                          // 0.375p -> 0.5p
      {"163.8374", PriceUnit::Pounds, SharePrice(16383 | ThreeQuarters)},
      {"163.84", PriceUnit::Pounds, std::nullopt},
      {"16383.875", PriceUnit::Pence, std::nullopt},                 // rounds up to 16384
      {"000000000000000000000000000000000000000012.5", PriceUnit::Pence, SharePrice(12 | Half)},
      {"0.0000000000000000000000000000000000000000000000000444", PriceUnit::Pence, SharePrice(0)},
      {"0.009", PriceUnit::Pence, SharePrice(0)},
      {"0.1250000000000000000000000000000000000001", PriceUnit::Pence, Quarter},  // just above a half
      {"1234567890123456789012345678901", PriceUnit::Pence, std::nullopt},
      {"NULL", PriceUnit::Pounds, SharePrice(0)},
      {"-", PriceUnit::Pounds, SharePrice(0)},
      {"", PriceUnit::Pence, SharePrice(0)},
      {"-1.5", PriceUnit::Pence, std::nullopt},
      {"1e3", PriceUnit::Pence, std::nullopt},
      {"1.2.3", PriceUnit::Pence, std::nullopt},
      {".", PriceUnit::Pounds, std::nullopt},
      {"\xC2\xBD", PriceUnit::Pounds, std::nullopt},  // fractions are pence only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PriceReading reading = readPrice(c.text, c.unit);
    EXPECT_EQ(reading.price, c.price);
    // problem is empty exactly when a price was read.
    EXPECT_EQ(reading.problem.empty(), c.price.has_value());
  }
  // A price that is too large is refused with a message naming the 14-bit limit.
  EXPECT_NE(readPrice("16384", PriceUnit::Pence).problem.find("14 bits"), std::string::npos);
}

// Each convertible name must come back unchanged from windows1252ToUtf8. The refusals are a
// character Windows-1252 lacks, a cut sequence, a stray continuation byte and an overlong form.
TEST(PricedCsv, NamesTravelBetweenUtf8AndWindows1252) {
  struct Case {
    const char* utf8;
    std::optional<std::string> cp1252;
  };
  const Case cases[] = {
      {"ABC", "ABC"},
      {"CAF\xC3\x89", "CAF\xC9"},     // É
      {"\xE2\x82\xAC" "CO", "\x80" "CO"},  // €, one of the bytes 0x80..0x9F
      {"A\xE2\x80\x94" "B", "A\x97" "B"},   // em dash
      {"\xE6\x97\xA5", std::nullopt},  // a character Windows-1252 lacks
      {"\xC3", std::nullopt},          // cut short
      {"\x80", std::nullopt},          // a stray continuation byte
      {"\xC1\x81", std::nullopt},      // an overlong form
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(utf8ToWindows1252(c.utf8), c.cp1252);
    // Only a name that converted can be checked on the way back.
    if (c.cp1252) {
      EXPECT_EQ(windows1252ToUtf8(*c.cp1252), c.utf8);
    }
  }
}

TEST(PricedCsv, ReadsAWholeFileWithHeaderCommentsQuotesAndLongNames) {
  const std::string text =
      "\xEF\xBB\xBF"
      "name,price\r\n"
      "# a comment\r\n"
      "ABBOTT,123\r\n"
      "\r\n"
      "\"SMITH, J\",45\xC2\xBD\n"
      "\"SAY \"\"HI\"\"\",1.25\n"
      "VERYLONGNAME PLC,700\n"
      "  SPACED  , 12 \n"
      "NOPRICE,\n"
      "CAF\xC3\x89,-\n";
  const CsvResult csv = parsePriceCsv(text);
  // front() is only reached when the assertion fails, so errors is not empty there.
  ASSERT_TRUE(csv.errors.empty()) << csv.errors.front();
  // Quotes are dropped, and a doubled quote reads as one. Unquoted fields are trimmed, and names
  // are cut to nine characters and stored in Windows-1252. An empty price or "-" gives 0, and
  // "1.25" is 1 | Quarter.
  const std::vector<std::tuple<std::string, SharePrice, int>> expected = {
      {"ABBOTT", 123, 3},        {"SMITH, J", SharePrice(45 | Half), 5}, {"SAY \"HI\"", SharePrice(1 | Quarter), 6},
      {"VERYLONGN", 700, 7},     {"SPACED", 12, 8},                       {"NOPRICE", 0, 9},
      {"CAF\xC9", 0, 10}};
  ASSERT_EQ(csv.entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(csv.entries[i].name, std::get<0>(expected[i]));
    EXPECT_EQ(csv.entries[i].price, std::get<1>(expected[i]));
    EXPECT_EQ(csv.entries[i].line, std::get<2>(expected[i]));
  }
}

TEST(PricedCsv, ReportsEachBadLineByNumber) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // the start of the first error
  };
  const Case cases[] = {
      {"one field", "A,1\nB\n", "line 2: expected name,price"},
      {"three fields", "A,1,2\n", "line 1: expected name,price"},
      {"bad price", "A,1\nB,1x\n", "line 2: \"1x\" is not a number"},
      {"negative price", "A,1\nB,-0.5\n", "line 2: \"-0.5\" is negative"},
      {"header not first", "A,1\nname,price\n", "line 2: \"price\" is not a number"},
      {"same name", "A,1\nB,2\nA,3\n", "line 3: A is given twice (first on line 1)"},
      {"same once cut", "LONGNAME1X,1\nLONGNAME1Y,2\n", "line 2: LONGNAME1 is given twice (first on line 1), names being cut"},
      {"same but for trailing blanks", "\"AB \",1\nAB,2\n", "line 2: AB is given twice"},
      {"unclosed quote", "\"A,1\n", "line 1: a quoted field is not closed"},
      {"text after quote", "\"A\"x,1\n", "line 1: a quoted field is not closed"},
      {"no name", ",5\n", "line 1: no share name"},
      {"control character", "A\tB,5\n", "line 1: the name holds a control character"},
      {"not Windows-1252", "\xE6\x97\xA5,5\n", "line 1: the name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CsvResult csv = parsePriceCsv(c.text);
    ASSERT_FALSE(csv.errors.empty());
    // Only the start of the first error is fixed.
    EXPECT_EQ(csv.errors.front().substr(0, c.error.size()), c.error);
  }
}

// --- Days against the listing ----------------------------------------------------

std::vector<PriceEntry> pricesFor(const std::vector<std::pair<std::string, SharePrice>>& pairs) {
  std::vector<PriceEntry> entries;
  for (const auto& [name, price] : pairs) entries.push_back({name, price, 0});
  return entries;
}

// A store whose delisted region holds `delisted` and whose listed shares are `listed`,
// every share with prices on all but the latest day.
PriceStore storeWith(const std::vector<std::string>& delisted, const std::vector<std::string>& listed) {
  // The columns get consecutive calendar days from 2 January 2023, so the last column holds the
  // latest date.
  PriceStore store;
  for (int day = 0; day < DayCount; ++day) {
    const std::chrono::year_month_day calendar{std::chrono::sys_days(std::chrono::year(2023) / 1 / 2) +
                                               std::chrono::days(day)};
    store.DayDates[day] =
        date(int(calendar.year()), int(unsigned(calendar.month())), int(unsigned(calendar.day())));
  }
  int slot = 0;
  for (const auto* names : {&delisted, &listed})
    for (const std::string& name : *names) {
      store.addShare(name);
      auto row = store.row(slot);
      // Each slot's history is 100 + slot on every column but the last. That tells slots apart
      // later: OLD in slot 0 carries 100.
      for (int day = 0; day < DayCount - 1; ++day) row[day] = SharePrice(100 + slot);
      ++slot;
    }
  // Delisted names were added first, so their count marks where the listed slots begin.
  store.DelistedCount = std::uint16_t(delisted.size());
  return store;
}

// The program's side: the day file as sent, merged into a store that holds `listing`.
PriceStore mergedInto(PriceStore store, const std::vector<std::uint8_t>& body) {
  // Makes one new column at the end and gives it the next day. The body is parsed against the
  // count of listed shares. Revisions go to column DayCount - 2, the day before.
  makeRoomForDays(store, 1);
  store.DayDates[DayCount - 1] = MarketDate(store.DayDates[DayCount - 2] + 1);  // any later date will do
  const auto content = parseDayPriceFile(body, store.ShareCount() - store.DelistedCount);
  EXPECT_TRUE(content);
  // Without content there is nothing to merge; the failed expectation is already recorded.
  if (!content) return store;
  EXPECT_TRUE(fitsStore(*content, store));
  processPriceFile(store, *content, DayCount - 2);
  return store;
}

// What matters of a day file is what the program makes of it: after the merge its listed
// shares stand in the order of the new listing, each with its own price, and the revised
// shares show their new prices on the day before.
TEST(PricedDay, TheProgramsMergeLeavesItsSharesInTheListingsOrderWithTheirPrices) {
  // Each delisting is an index into the listing before the day. As the expected listings show, the
  // leaving share swaps with the first listed slot, which then joins the delisted region.
  const std::vector<std::string> listing = {"A", "B", "C", "D", "E", "F"};
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, SharePrice>> prices;
    std::vector<std::pair<std::string, SharePrice>> revisions;
    std::vector<std::string> delistedInStore;  // what the program holds beyond the listing
    std::vector<std::uint16_t> delistings;
    std::vector<std::string> listingAfter;
  };
  // For the two-leave case, with A B C D E F: B (1) swaps with A, leaving B | A C D E F. D (3)
  // then swaps with A, the first listed, leaving B D | C A E F. The listing after is C A E F.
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
    // buildDay gives both the day's content and the listing that follows it.
    const BuildResult built = buildDay(listing, pricesFor(c.prices), pricesFor(c.revisions));
    ASSERT_TRUE(built.day) << built.errors.front();
    EXPECT_EQ(built.day->content.delistings, c.delistings);
    EXPECT_EQ(built.day->listing, c.listingAfter);

    const PriceStore before = storeWith(c.delistedInStore, listing);
    // The content goes through encodeDayPriceFile, so the bytes as sent are what is merged.
    const PriceStore after = mergedInto(before, encodeDayPriceFile(built.day->content));
    EXPECT_EQ(listedNames(after), c.listingAfter);
    for (const auto& [name, price] : c.prices) {
      // Shares are found by the padded name, and today's price sits in the last column.
      const int slot = findShare(after, padName(name)).value();
      EXPECT_EQ(after.row(slot)[DayCount - 1], price) << name;
    }
    // Revised prices land in the column of the day before.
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
  // Refusals: a day with no prices, a name priced twice (also once names are cut to nine
  // characters), a revision of N, which only joins today, and a share revised twice.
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
    ASSERT_FALSE(built.errors.empty());
    // Errors are matched by substring, since the messages carry more than the fixed text.
    EXPECT_NE(built.errors.front().find(c.error), std::string::npos) << built.errors.front();
  }
}

TEST(PricedListing, RoundTripsAndRefusesWhatIsNotAListing) {
  const Listing listing{date(2025, 6, 13), {"ABBOTT", "CAF\xC9", "\x80" "CO", " LEAD"}};
  std::string error;
  // The encoding is a fixed header line, a "latest" line with the ISO date, then one name per line
  // in UTF-8. A leading blank of a name is kept.
  const std::string text = encodeListing(listing);
  EXPECT_EQ(text, "tarnwick-priced listing\nlatest 2025-06-13\nABBOTT\nCAF\xC3\x89\n\xE2\x82\xAC" "CO\n LEAD\n");
  EXPECT_EQ(decodeListing(text, error), listing);
  // Decoding also accepts CRLF endings and skips blank lines.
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
  const PriceStore store = storeWith({"GONE"}, {"A", "LONGNAME9", "C"});
  std::string error;
  // Only the listed slots make the listing, so GONE is left out, and latest is the date of the
  // last column.
  const auto listing = listingOfStore(store, error);
  ASSERT_TRUE(listing) << error;
  EXPECT_EQ(listing->names, (std::vector<std::string>{"A", "LONGNAME9", "C"}));
  EXPECT_EQ(listing->latest, store.DayDates.back());

  EXPECT_FALSE(listingOfStore(storeWith({}, {"A", "B", "A"}), error));
  EXPECT_NE(error.find("A is listed twice"), std::string::npos);
  // An empty name is refused.
  EXPECT_FALSE(listingOfStore(storeWith({}, {"A", ""}), error));
  EXPECT_NE(error.find("no name"), std::string::npos);
  // A name with a line break would split into two lines of the listing.
  EXPECT_FALSE(listingOfStore(storeWith({}, {"A", "B\nC"}), error));
  // The slot is counted over the whole store; with no delisted shares, "B\nC" is at slot 1.
  EXPECT_NE(error.find("slot 1 holds a control character"), std::string::npos) << error;
}

// --- The service's folder ----------------------------------------------------------

std::vector<std::uint8_t> fileBytes(const fs::path& path) { return readWholeFile(path).value_or(std::vector<std::uint8_t>{}); }

TEST(PricedFolder, InitThenDayAfterDayKeepsTheListingInStepWithTheProgram) {
  TempFolder folder;
  PriceStore store = storeWith({"OLD"}, {"A", "B", "C"});
  // The listing written by init takes its latest date from the last column, here Friday 13 June
  // 2025.
  store.DayDates[DayCount - 1] = date(2025, 6, 13);
  ASSERT_TRUE(initService(folder.path(), store, false).ok);
  // A second init on the same folder is refused.
  const auto refused = initService(folder.path(), store, false);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.errors.front().find("already has a listing"), std::string::npos);

  struct Step {
    MarketDate date;
    std::vector<std::pair<std::string, SharePrice>> prices, revisions;
    std::string error;  // empty: the day is added
  };
  // Steps one and three repeat the latest date and are refused. Step two drops B, priced only as a
  // revision of the day before, and adds D. Step four revises B, which left on the 16th. Step five
  // prices D at 0, revises D and brings back OLD.
  const Step steps[] = {
      {date(2025, 6, 13), {{"A", 1}}, {}, "must come after 2025-06-13"},
      {date(2025, 6, 16), {{"A", 10}, {"C", 30}, {"D", 40}}, {{"B", 21}}, ""},
      {date(2025, 6, 16), {{"A", 11}}, {}, "must come after 2025-06-16"},
      {date(2025, 6, 17), {{"C", 31}, {"A", 11}, {"D", 41}}, {{"B", 22}}, "the revision names B"},
      {date(2025, 6, 17), {{"C", 31}, {"A", 11}, {"D", 0}, {"OLD", 51}}, {{"D", 42}}, ""},
  };
  // program plays the downloading side, starting from the store the folder was initialised with.
  PriceStore program = store;
  for (const Step& step : steps) {
    SCOPED_TRACE(isoDateText(step.date) + " " + step.error);
    const fs::path file = folder.path() / dayFileName(step.date);
    const auto filesBefore = folderEntries(folder.path());
    // A refused step must leave both the folder's entries and the listing bytes as they were.
    const auto listingBefore = fileBytes(folder.path() / ListingFileName);
    const AddedDay added = addDay(folder.path(), step.date, pricesFor(step.prices), pricesFor(step.revisions));
    if (!step.error.empty()) {
      ASSERT_FALSE(added.outcome.ok);
      EXPECT_NE(added.outcome.errors.front().find(step.error), std::string::npos) << added.outcome.errors.front();
      EXPECT_EQ(folderEntries(folder.path()), filesBefore);
      EXPECT_EQ(fileBytes(folder.path() / ListingFileName), listingBefore);
      continue;
    }
    ASSERT_TRUE(added.outcome.ok) << added.outcome.errors.front();
    EXPECT_EQ(added.file, file);
    // Each accepted file is merged in order, so after every step the listing must name exactly the
    // program's listed shares.
    program = mergedInto(program, fileBytes(file));
    std::string error;
    const auto listing = readListing(folder.path(), error);
    ASSERT_TRUE(listing) << error;
    EXPECT_EQ(listing->latest, step.date);
    EXPECT_EQ(listing->names, listedNames(program));
  }
  EXPECT_EQ(listedNames(program), (std::vector<std::string>{"A", "C", "D", "OLD"}));
  EXPECT_EQ(program.DelistedCount, 1);  // B left; OLD took over its old history
  // OLD came back into slot 0, where storeWith gave it 100 + 0, so its first column still holds
  // 100.
  EXPECT_EQ(program.row(findShare(program, padName("OLD")).value())[0], 100);
  // No temporary or refused files remain.
  EXPECT_EQ(folderEntries(folder.path()), (std::set<std::string>{"listing.txt", "250616.dat", "250617.dat"}));
}

TEST(PricedFolder, RefusesWithoutAListingAndADayTooBigForTheFormat) {
  TempFolder folder;
  // With no listing, the error points to the init command.
  const AddedDay orphan = addDay(folder.path(), date(2025, 6, 16), pricesFor({{"A", 1}}), {});
  EXPECT_FALSE(orphan.outcome.ok);
  EXPECT_NE(orphan.outcome.errors.front().find("tarnwick-priced init"), std::string::npos);

  // Prices that do not compress: 2 bytes a share cannot shrink much below 2 bytes.
  std::vector<std::string> names;
  // 6000 shares at two bytes each far exceed the 8192-byte limit on a day file.
  std::vector<std::pair<std::string, SharePrice>> prices;
  std::mt19937 random(7);
  for (int i = 0; i < 6000; ++i) {
    names.push_back(numberedShare(i));
    // Whole pence run from 1 to 16383, and random quarter bits are set above them.
    prices.push_back({names.back(), SharePrice((1 + random() % 16383) | (random() % 4) << 14)});
  }
  std::string error;
  ASSERT_TRUE(writeFileAtomically(folder.path() / ListingFileName, encodeListing({date(2025, 6, 13), names}), error));
  const AddedDay big = addDay(folder.path(), date(2025, 6, 16), pricesFor(prices), {});
  EXPECT_FALSE(big.outcome.ok);
  EXPECT_NE(big.outcome.errors.front().find("at most 8192"), std::string::npos);
  // The refused day leaves only the listing.
  EXPECT_EQ(folderEntries(folder.path()), std::set<std::string>{"listing.txt"});
}

// --- The add-day command -------------------------------------------------------------

TEST(PricedAddDay, RefusesMoreThanATenthOfTheListedSharesOrMoreThanFiftyLeaving) {
  // Each case is a count of shares leaving, a count listed, and the reason expected, if any.
  struct Case {
    std::size_t leaving, listed;
    std::optional<std::string> reason;
  };
  // A tenth is passed when leaving × 10 exceeds listed: 1 of 10 is allowed, but 1 of 9 and 2 of 19
  // are not. More than 50 is refused however long the listing. 73 of 512 breaks both limits, and
  // the expected reason is the tenth.
  const Case cases[] = {
      {0, 0, std::nullopt},
      {0, 5, std::nullopt},
      {1, 10, std::nullopt},          // exactly a tenth
      {1, 9, "more than a tenth"},    // one of fewer than ten is already too many
      {2, 20, std::nullopt},
      {2, 19, "more than a tenth"},
      {50, 500, std::nullopt},        // both limits reached, neither passed
      {50, 499, "more than a tenth"},
      {51, 510, "more than 50"},      // within a tenth, but more than 50
      {50, 100000, std::nullopt},
      {51, 100000, "more than 50"},
      {73, 512, "more than a tenth"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.leaving << " of " << c.listed);
    EXPECT_EQ(tooManyLeaving(c.leaving, c.listed), c.reason);
  }
}

struct CommandRun {
  // -1 marks a run whose status was never set.
  int status = -1;
  std::string out, err;
};

// A service folder whose listing holds `names` as of Friday 2025-06-13, and a folder
// for the CSV files a command reads.
class AddDayFolder {
 public:
  // The listing is written before any command runs. A failure is recorded, but the folder is still
  // built.
  explicit AddDayFolder(std::vector<std::string> names) {
    std::string error;
    EXPECT_TRUE(writeFileAtomically(days() / ListingFileName, encodeListing({date(2025, 6, 13), std::move(names)}),
                                    error))
        << error;
  }
  fs::path days() const { return days_.path(); }
  // The CSV files go to a second temporary folder, so the days folder holds only the listing and
  // day files.
  fs::path csv(const std::string& name, std::string_view text) const {
    const fs::path file = inputs_.path() / name;
    writeBytes(file, bytesOf(text));
    return file;
  }
  // Monday 2025-06-16, the next market day, from the prices in pence.
  AddDayOptions nextDay(std::string_view prices) const {
    AddDayOptions options;
    options.days = days();
    options.date = date(2025, 6, 16);
    options.prices = csv("prices.csv", prices);
    // The same name is written each time, so a later call replaces the earlier prices file.
    return options;
  }
  std::vector<std::uint8_t> listingBytes() const { return fileBytes(days() / ListingFileName); }

 private:
  TempFolder days_, inputs_;
};

CommandRun addDayRun(const AddDayOptions& options) {
  std::ostringstream out, err;
  CommandRun run;
  // Both streams are captured, so a test can check what the command printed on each.
  run.status = runAddDay(options, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

std::vector<std::string> twentyShares() {
  std::vector<std::string> names;
  // S0 to S19, twenty names that each fit within nine characters.
  for (int i = 0; i < 20; ++i) names.push_back(std::string("S").append(std::to_string(i)));
  return names;
}

// Prices for the twenty shares but those given.
std::string pricesWithout(std::set<std::string> leaving, std::string_view more = "") {
  // Each remaining share is priced at 100, and `more` is appended as given.
  std::string text = "name,price\n";
  for (const std::string& name : twentyShares())
    if (!leaving.count(name)) text += name + ",100\n";
  return text + std::string(more);
}

TEST(PricedAddDay, ADayTakingTooManySharesOffIsRefusedUnlessAllowed) {
  AddDayFolder folder(twentyShares());
  const auto listing = folder.listingBytes();
  // Three of twenty leave: 3 × 10 = 30 > 20, so more than a tenth.
  AddDayOptions options = folder.nextDay(pricesWithout({"S3", "S7", "S11"}));

  const CommandRun refused = addDayRun(options);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "tarnwick-priced: the day would take 3 of 20 listed shares off the market (more than a tenth); "
            "check PRICES.csv or give --allow-delistings\n");
  EXPECT_EQ(refused.out, "");
  // The refused run writes no day file and leaves the listing bytes unchanged.
  EXPECT_EQ(folderEntries(folder.days()), std::set<std::string>{"listing.txt"});
  EXPECT_EQ(folder.listingBytes(), listing);

  options.allowDelistings = true;
  const CommandRun allowed = addDayRun(options);
  EXPECT_EQ(allowed.status, 0) << allowed.err;
  // 20 - 3 = 17 remain, and the delisted names appear in listing order.
  EXPECT_NE(allowed.out.find("17 listed shares"), std::string::npos) << allowed.out;
  EXPECT_NE(allowed.out.find("3 delisted: S3, S7, S11"), std::string::npos) << allowed.out;
  EXPECT_EQ(folderEntries(folder.days()), (std::set<std::string>{"listing.txt", "250616.dat"}));

  // Two of twenty is a tenth: no need to ask.
  AddDayFolder within(twentyShares());
  // 2 × 10 = 20 does not exceed 20, so no flag is needed.
  EXPECT_EQ(addDayRun(within.nextDay(pricesWithout({"S0", "S19"}))).status, 0);
}

TEST(PricedAddDay, DryRunNamesTheSharesLeavingAndJoiningAndWritesNothing) {
  AddDayFolder folder(twentyShares());
  const auto listing = folder.listingBytes();
  // S4 leaves, CAFÉ joins at 12½ and NEW joins with no price, so 20 - 1 + 2 = 21 after. S4 may
  // still be revised, since it was listed the day before.
  AddDayOptions options = folder.nextDay(pricesWithout({"S4"}, "CAF\xC3\x89,12.5\nNEW,-\n"));
  options.revisions = folder.csv("revisions.csv", "S4,99.75\n");
  options.dryRun = true;

  const CommandRun run = addDayRun(options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The report prints names in UTF-8 and prices with fraction signs, and shows "-" for a share
  // without a price. The revision 99.75 is shown as 99¾.
  for (const char* line :
       {"Date: 2025-06-16 (Monday)\n", "Listed shares: 20 before the day, 21 after\n",
        "Leaving the market (1):\n  S4\n", "New shares (2):\n  CAF\xC3\x89\n  NEW\n",
        "Revised prices of the day before (1):\n  S4            99\xC2\xBE\n",
        "Prices (21, 1 without a price):\n  S0            100\n",
        "  CAF\xC3\x89          12\xC2\xBD\n  NEW             -\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin\n" << run.out;
  EXPECT_EQ(folderEntries(folder.days()), std::set<std::string>{"listing.txt"});
  // A dry run leaves the folder and the listing untouched.
  EXPECT_EQ(folder.listingBytes(), listing);

  // A dry run ends as the day would: refused, still with the report to check.
  options.prices = folder.csv("prices.csv", pricesWithout({"S1", "S2", "S3"}));
  // Three of twenty leaving is refused, yet the report of who leaves is still printed.
  const CommandRun refused = addDayRun(options);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("Leaving the market (3):\n  S1\n  S2\n  S3\n"), std::string::npos) << refused.out;
  EXPECT_NE(refused.err.find("3 of 20 listed shares"), std::string::npos) << refused.err;
  EXPECT_EQ(folderEntries(folder.days()), std::set<std::string>{"listing.txt"});
}

// In pounds: 1.2345 is 123.45p, or 493.8 quarters, giving 123½. 12 is 1200. 0.00375 is 0.375p, or
// 1.5 quarters, which rounds to the even 2 = ½. The revision 0.995 is 99.5p.
TEST(PricedAddDay, PoundsAreReadForThePricesAndTheRevisions) {
  AddDayFolder folder({"A", "B", "C"});
  AddDayOptions options = folder.nextDay("A,1.2345\nB,12\nC,0.00375\n");
  options.revisions = folder.csv("revisions.csv", "B,0.995\n");
  options.unit = PriceUnit::Pounds;
  const CommandRun run = addDayRun(options);
  ASSERT_EQ(run.status, 0) << run.err;

  const auto content = parseDayPriceFile(fileBytes(folder.days() / "250616.dat"), 3);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->prices, (std::vector<SharePrice>{SharePrice(123 | Half), 1200, Half}));
  // A revision names its share by position in the listing; B is position 1.
  EXPECT_EQ(content->revisions, (std::vector<DayContent::Revision>{{1, SharePrice(99 | Half)}}));

  // The same text read as pence is a different day.
  options.unit = PriceUnit::Pence;
  options.date = date(2025, 6, 17);
  options.revisions.reset();
  // In pence, 1.2345 is 4.938 quarters and rounds to 5 = 1 | Quarter, and 0.00375 is 0.015
  // quarters, which rounds to 0.
  ASSERT_EQ(addDayRun(options).status, 0);
  EXPECT_EQ(parseDayPriceFile(fileBytes(folder.days() / "250617.dat"), 3)->prices,
            (std::vector<SharePrice>{SharePrice(1 | Quarter), 12, SharePrice(0)}));
}

// --- The bytes of the replies -------------------------------------------------------

TEST(PricedReplies, PriceReplyCarriesStatusCountAndRecords) {
  const std::vector<DayRecord> none;
  // With no days, the reply is status 1 and a count of 0.
  EXPECT_EQ(priceReply(none), (std::vector<std::uint8_t>{1, 0}));
  const std::vector<DayRecord> two = {{date(2025, 6, 16), {0xAA, 0xBB, 0xCC}}, {date(2025, 6, 17), {0xDD, 0xEE}}};
  // Status 0 and count 2, then for each day a two-byte little-endian length, the six-character
  // YYMMDD name and the body. The length counts itself: 2 + 6 + 3 = 11 and 2 + 6 + 2 = 10.
  std::vector<std::uint8_t> expected = {0, 2, 11, 0};
  for (const char c : std::string("250616")) expected.push_back(std::uint8_t(c));
  expected.insert(expected.end(), {0xAA, 0xBB, 0xCC, 10, 0});
  for (const char c : std::string("250617")) expected.push_back(std::uint8_t(c));
  expected.insert(expected.end(), {0xDD, 0xEE});
  EXPECT_EQ(priceReply(two), expected);
}

TEST(PricedReplies, PriceRequestIsAMarketDate) {
  struct Case {
    std::uint8_t low, high;
    std::optional<MarketDate> date;
  };
  // The two bytes form a little-endian value: day in the low five bits, month in the next four,
  // years after 2000 above them. 0x0021 = 1 * 32 + 1 is 2000-01-01, 0x0020 has day 0, 0x0001 has
  // month 0, and 0x01A1 = 13 * 32 + 1 has month 13.
  const Case cases[] = {
      {0xCD, 0x32, date(2025, 6, 13)},  // 25 * 512 + 6 * 32 + 13
      {0x21, 0x00, date(2000, 1, 1)},
      {0x00, 0x00, std::nullopt},
      {0x20, 0x00, std::nullopt},  // day 0
      {0x01, 0x00, std::nullopt},  // month 0
      {0xA1, 0x01, std::nullopt},  // month 13
  };
  for (const Case& c : cases) {
    // The trace shows the request as one 16-bit value.
    SCOPED_TRACE(int(c.low) | int(c.high) << 8);
    const std::uint8_t bytes[2] = {c.low, c.high};
    EXPECT_EQ(parsePriceRequest(std::span<const std::uint8_t, 2>(bytes)), c.date);
  }
}

TEST(PricedReplies, DaysAfterADateComeOldestFirstAtMost255AndStopAtABrokenFile) {
  TempFolder folder;
  // 300 days of 2024, one file each, holding its own name.
  std::vector<MarketDate> dates;
  // Twenty-eight days a month stops the loop in November with 300 dates, every one a real date.
  for (int month = 1; month <= 12 && dates.size() < 300; ++month)
    for (int day = 1; day <= 28 && dates.size() < 300; ++day) dates.push_back(date(2024, month, day));
  // Each file holds its own name, so a body proves which file was read.
  for (const MarketDate d : dates) writeBytes(folder.path() / dayFileName(d), bytesOf(dayFileName(d)));
  // Stray files must be skipped: a wrong extension, an impossible date, seven digits, a temporary
  // suffix and the listing.
  for (const char* stray : {"notes.txt", "240230.dat", "2401011.dat", "240101.dat.tmp", "listing.txt"})
    writeBytes(folder.path() / stray, {1, 2, 3});

  const auto all = daysAfter(folder.path(), date(2023, 12, 29));
  // All 300 days are after the date, but one reply carries at most MaxDaysPerReply, oldest first.
  ASSERT_EQ(all.size(), MaxDaysPerReply);
  EXPECT_EQ(all.front().date, dates.front());
  EXPECT_EQ(all.back().date, dates[MaxDaysPerReply - 1]);
  for (const DayRecord& record : all) ASSERT_EQ(record.body, bytesOf(dayFileName(record.date)));

  EXPECT_EQ(daysAfter(folder.path(), dates.back()).size(), 0u);
  // After the third-to-last date, only the last two days follow.
  const auto lastTwo = daysAfter(folder.path(), dates[dates.size() - 3]);
  ASSERT_EQ(lastTwo.size(), 2u);
  EXPECT_EQ(lastTwo[0].date, dates[dates.size() - 2]);

  // The second-to-last file now has MaxDayFileBytes + 1 bytes.
  writeBytes(folder.path() / dayFileName(dates[dates.size() - 2]), std::vector<std::uint8_t>(MaxDayFileBytes + 1));
  std::string problem;
  // From the fourth-to-last date, only the next day comes back: the scan stops at the oversized
  // file, and the last day after it is left out too. The problem names the size, 8193.
  EXPECT_EQ(daysAfter(folder.path(), dates[dates.size() - 4], &problem).size(), 1u);
  EXPECT_NE(problem.find("8193 bytes"), std::string::npos) << problem;
}

TEST(PricedReplies, WebRequestsAreReadFromTheRequestLine) {
  using Kind = WebRequest::Kind;
  struct Case {
    const char* head;
    Kind kind;
    MarketDate date;
  };
  // Only GET with HTTP/1.0 or 1.1 and a path starting with "/" is a request at all. Among those,
  // only /blank.htm (a query is ignored) and /Prices/ with a valid YYMMDD date are served. A bad
  // date, "..", lowercase "prices" or the root is NotFound.
  const Case cases[] = {
      {"GET /blank.htm HTTP/1.0\r\nHost: example\r\n\r\n", Kind::Blank, 0},
      {"GET /blank.htm?x=1 HTTP/1.1\r\n\r\n", Kind::Blank, 0},
      {"GET /Prices/050307.dat HTTP/1.0\r\nHost: example\r\n\r\n", Kind::DayFile, date(2005, 3, 7)},
      {"GET /Prices/050230.dat HTTP/1.0\r\n\r\n", Kind::NotFound, 0},
      {"GET /Prices/../listing.txt HTTP/1.0\r\n\r\n", Kind::NotFound, 0},
      {"GET /prices/050307.dat HTTP/1.0\r\n\r\n", Kind::NotFound, 0},
      {"GET / HTTP/1.0\r\n\r\n", Kind::NotFound, 0},
      {"POST /blank.htm HTTP/1.0\r\n\r\n", Kind::BadRequest, 0},
      {"GET /blank.htm\r\n\r\n", Kind::BadRequest, 0},
      {"GET /blank.htm HTTP/2\r\n\r\n", Kind::BadRequest, 0},
      {"GET blank.htm HTTP/1.0\r\n\r\n", Kind::BadRequest, 0},
      {"\x16\x03\x01 binary", Kind::BadRequest, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    const WebRequest request = parseWebRequest(c.head);
    EXPECT_EQ(request.kind, c.kind);
    if (c.kind == Kind::DayFile) {
      // Only a day file request carries a date worth checking.
      EXPECT_EQ(request.date, c.date);
    }
  }

  // There is no length until the blank line arrives. The length includes the terminator but not
  // what follows: "GET / HTTP/1.0" is 14 characters, plus 4 makes 18, or plus 2 bare LFs makes 16.
  EXPECT_EQ(requestHeadLength("GET / HTTP/1.0\r\nHost: x\r\n"), std::nullopt);
  EXPECT_EQ(requestHeadLength("GET / HTTP/1.0\r\n\r\nextra"), 18u);
  EXPECT_EQ(requestHeadLength("GET / HTTP/1.0\n\n"), 16u);
}

// The program takes the four characters after "Length: " as the length, and treats any
// reply that mentions "Not Found" as a missing day.
TEST(PricedReplies, HttpRepliesSuitTheProgramsReading) {
  struct Case {
    std::string reply;
    std::string lengthText;
    std::size_t bodyLength;
  };
  // 8192 bytes, the largest day file, still fits the four length digits.
  const std::vector<std::uint8_t> small(37, 0x55), large(8192, 0x66);
  // The blank body is six bytes, so its length reads "0006".
  const Case cases[] = {
      {dayFileReply(small), "0037", 37},
      {dayFileReply(large), "8192", 8192},
      {blankReply({"10.0.0.1", 2048}), "0006", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lengthText);
    EXPECT_TRUE(c.reply.starts_with("HTTP/1.0 200 OK\r\n"));
    const auto at = c.reply.find("Length: ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(c.reply.substr(at + 8, 4), c.lengthText);
    const auto headEnd = c.reply.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos);
    EXPECT_EQ(c.reply.size() - headEnd - 4, c.bodyLength);
    // The head of a good reply must never contain "Not Found", or the reader would take it for a
    // missing day.
    EXPECT_EQ(c.reply.substr(0, headEnd).find("Not Found"), std::string::npos);
  }
  const std::string blank = blankReply({"10.0.0.1", 2048});
  // The blank reply ends in these six bytes for the location given.
  EXPECT_EQ(blank.substr(blank.size() - 6), std::string("\xFF\xF7\xF5\xFF\xFF\xFE", 6));
  EXPECT_TRUE(notFoundReply().starts_with("HTTP/1.0 404 Not Found\r\n"));
  EXPECT_TRUE(badRequestReply().starts_with("HTTP/1.0 400 Bad Request\r\n"));
}

// --- The service on the loopback address ------------------------------------------

ServeOptions withIdleTimeout(ServeOptions options, std::chrono::milliseconds idle) {
  // The options are taken by value and the changed copy is returned, so a fresh loopbackOptions
  // result can be changed inline.
  options.idleTimeout = idle;
  return options;
}

// Every call of a client here may take at most five seconds.
struct Client : LoopbackConnection {
  // Five seconds is longer than the idle timeout below, so a stalled client is closed before its
  // own call gives up.
  explicit Client(std::uint16_t port) : LoopbackConnection(port, std::chrono::seconds(5)) {}
};

TEST(PricedService, ServesPriceRequestsAndTheWebHostToManyClientsAtOnce) {
  TempFolder folder;
  const std::vector<std::uint8_t> day1 = {0x10, 0x00, 0x78, 0x9C}, day2(5000, 0x42);
  writeBytes(folder.path() / "250616.dat", day1);
  writeBytes(folder.path() / "250617.dat", day2);

  // A 1.5-second idle timeout lets the stalled clients be dropped within the test.
  RunningService running(withIdleTimeout(loopbackOptions(folder.path()), std::chrono::milliseconds(1500)));
  PriceService& service = running.service();
  ASSERT_NE(service.pricePort(), 0);
  ASSERT_NE(service.webPort(), 0);
  // The ports are read back from the service, and the line must name both on the loopback address.
  EXPECT_EQ(service.listeningLine(), "listening price-server 127.0.0.1:" + std::to_string(service.pricePort()) +
                                         " web 127.0.0.1:" + std::to_string(service.webPort()));

  // Clients that stall or leave early hold up nobody.
  Client stalledPrice(service.pricePort()), stalledWeb(service.webPort());
  // Half a price request and a web head without its blank line: both connections stay open while
  // the others are served.
  ASSERT_TRUE(stalledPrice.send(std::string(1, '\xCD')));
  ASSERT_TRUE(stalledWeb.send("GET /blank.htm HTTP/1.0\r\n"));
  for (const std::uint16_t port : {service.pricePort(), service.webPort()}) {
    // The client goes out of scope right after sending, closing before any reply.
    Client leaver(port);  // asks, and is gone before the reply
    ASSERT_TRUE(leaver.send(port == service.webPort() ? "GET /Prices/250617.dat HTTP/1.0\r\n\r\n" : "\xCD\x32"));
  }

  {
    Client client(service.pricePort());
    ASSERT_TRUE(client.connected());
    // 0x32CD = 13005 = 25 * 512 + 6 * 32 + 13, so both later day files come back, oldest first.
    ASSERT_TRUE(client.send(std::string("\xCD\x32", 2)));  // after 13 June 2025
    const auto reply = client.readToEnd();
    ASSERT_TRUE(reply);
    std::vector<DayRecord> expected = {{date(2025, 6, 16), day1}, {date(2025, 6, 17), day2}};
    EXPECT_EQ(bytesOf(*reply), priceReply(expected));
  }
  {
    Client client(service.pricePort());
    // 0x32D1 is 17 June 2025, and no later day exists, so the reply is status 1 with a count of 0.
    ASSERT_TRUE(client.send(std::string("\xD1\x32", 2)));  // after 17 June 2025
    EXPECT_EQ(client.readToEnd(), std::string("\x01\x00", 2));
  }
  {
    Client client(service.webPort());
    // One byte at a time, as a slow line would deliver it.
    for (const char c : std::string("GET /blank.htm HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n"))
      ASSERT_TRUE(client.send(std::string(1, c)));
    // The service must gather the head byte by byte until the blank line.
    const auto reply = client.readToEnd();
    ASSERT_TRUE(reply);
    ASSERT_GE(reply->size(), 6u);
    // The last six bytes encode the location, here the loopback address and the price port.
    const auto tail = bytesOf(reply->substr(reply->size() - 6));
    EXPECT_EQ(decodeServerLocation(std::span<const std::uint8_t, 6>(tail.data(), 6)),
              (ServerLocation{"127.0.0.1", service.pricePort()}));
  }
  {
    Client client(service.webPort());
    ASSERT_TRUE(client.send("GET /Prices/250617.dat HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n"));
    const auto reply = client.readToEnd();
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, dayFileReply(day2));
  }
  const std::pair<const char*, const char*> others[] = {
      {"GET /Prices/250618.dat HTTP/1.0\r\n\r\n", "HTTP/1.0 404 Not Found\r\n"},
      {"BREW /pot HTTP/1.0\r\n\r\n", "HTTP/1.0 400 Bad Request\r\n"},
  };
  for (const auto& [request, status] : others) {
    Client client(service.webPort());
    ASSERT_TRUE(client.send(request));
    const auto reply = client.readToEnd();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->starts_with(status)) << *reply;
  }
  {
    Client client(service.webPort());
    // A head longer than MaxRequestHeadBytes that never ends gets 400.
    ASSERT_TRUE(client.send(std::string(MaxRequestHeadBytes + 10, 'x')));
    const auto reply = client.readToEnd();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->starts_with("HTTP/1.0 400 Bad Request\r\n"));
  }
  {
    Client client(service.pricePort());
    // Two zero bytes are not a valid date.
    ASSERT_TRUE(client.send(std::string("\x00\x00", 2)));  // no date: closed without a word
    EXPECT_EQ(client.readToEnd(), "");
  }

  // The stalled clients are dropped once they have been idle too long.
  EXPECT_EQ(stalledPrice.readToEnd(), "");
  // Both stalled connections read as empty once their idle time runs out.
  EXPECT_EQ(stalledWeb.readToEnd(), "");

  // Each expectation looks for a fragment in any logged line; dates are written as YYMMDD.
  const auto log = running.log();
  auto logged = [&log](std::string_view text) {
    return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(logged("after 250613: 2 days 250616..250617"));
  EXPECT_TRUE(logged("after 250617: no days (status 1)"));
  EXPECT_TRUE(logged("\"GET /Prices/250618.dat HTTP/1.0\" 404"));
  EXPECT_TRUE(logged("sent no complete request in time"));
}

TEST(PricedService, BlankNamesTheGivenLocationAndStopEndsTheLoop) {
  TempFolder folder;
  ServeOptions options = loopbackOptions(folder.path());
  // This location must appear in the blank reply in place of the one the service would otherwise
  // give.
  options.location = ServerLocation{"10.0.0.1", 2048};
  PriceService service(options, [](const std::string&) {});
  // run() blocks, so it gets a thread of its own and stop() is called from this one.
  std::thread thread([&service] { service.run(); });
  {
    Client client(service.webPort());
    ASSERT_TRUE(client.send("GET /blank.htm HTTP/1.0\r\n\r\n"));
    const auto reply = client.readToEnd();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->ends_with(std::string("\xFF\xF7\xF5\xFF\xFF\xFE", 6)));
  }
  const auto started = std::chrono::steady_clock::now();
  service.stop();
  thread.join();
  // stop() must end run() within two seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));

  options = loopbackOptions(folder.path() / "missing");
  // Construction throws std::runtime_error for a missing folder and for the bind value
  // "localhost".
  EXPECT_THROW(PriceService(options, [](const std::string&) {}), std::runtime_error);
  options = loopbackOptions(folder.path());
  options.bind = "localhost";
  EXPECT_THROW(PriceService(options, [](const std::string&) {}), std::runtime_error);
}

// --- The demo market's service -------------------------------------------------------

// The day files the demo writes, merged as a download merges them, bring the demo's
// prices file to the store of the market's last day.
TEST(PricedDemo, DayFilesBringThePricesFileUpToTheLastMarketDay) {
  const demo::DemoMarket market =
      demo::generateMarket({.seed = 11, .today = {2025, 6, 18}, .shareCount = 600, .missingDays = 40});
  TempFolder folder;
  // An empty list of messages means the folder was written.
  ASSERT_EQ(demo::writeServiceFolder(folder.path(), market), std::vector<std::string>{});

  // The store at storeEnd is the program's state before the days it has yet to fetch.
  PriceStore store = demo::storeUpTo(market, market.storeEnd);
  const std::vector<DayRecord> days = daysAfter(folder.path(), store.DayDates.back());
  // These are the days the program still lacks; the market was generated with 40 missing days.
  ASSERT_EQ(days.size(), 40u);
  const int n = int(days.size());
  makeRoomForDays(store, n);
  int delistings = 0, newShares = 0, revisions = 0;
  for (int i = 0; i < n; ++i) {
    // After room is made for n days, day i fills column DayCount - n + i, and its revisions go to
    // the column before.
    const int column = DayCount - n + i;
    store.DayDates[column] = days[i].date;
    // Each body is parsed against the listed count as the previous day left it, so the days must
    // be merged in order.
    const auto content = parseDayPriceFile(days[i].body, store.ShareCount() - store.DelistedCount);
    ASSERT_TRUE(content) << i;
    ASSERT_TRUE(fitsStore(*content, store)) << i;
    delistings += int(content->delistings.size());
    newShares += int(content->newShares.size());
    revisions += int(content->revisions.size());
    processPriceFile(store, *content, column - 1);
  }
  // Each kind of change appears at least once, so the final comparison covers all of them.
  EXPECT_GT(delistings, 0);
  EXPECT_GT(newShares, 0);
  EXPECT_GT(revisions, 0);
  const int lastDay = int(market.days.size()) - 1;
  // The merged store must equal the one the demo builds directly for its last day.
  EXPECT_EQ(store, demo::storeUpTo(market, lastDay));

  std::string error;
  const auto listing = readListing(folder.path(), error);
  ASSERT_TRUE(listing) << error;
  EXPECT_EQ(listing->latest, market.days.back());
  // The listing must match the store's listed shares after the last day.
  EXPECT_EQ(listing->names, listedNames(store));

  // A second run replaces the first.
  writeBytes(folder.path() / "250101.dat", {1, 2, 3});
  ASSERT_EQ(demo::writeServiceFolder(folder.path(), market), std::vector<std::string>{});
  // The second run removes the stray 250101.dat, so only the 40 day files remain.
  EXPECT_EQ(listDayFiles(folder.path()).size(), 40u);
}

}  // namespace
}  // namespace tarnwick::priced
