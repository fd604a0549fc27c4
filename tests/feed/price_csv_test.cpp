// The prices and names of the price service's CSV files: prices to the quarter of a
// penny, names between UTF-8 and Windows-1252, whole files and their bad lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feed/csv/price_csv.h"
#include "support/service_fixture.h"

namespace tarnwick::priced {
namespace {

// parsePenceText is the strict reader. It accepts whole pence with at most one quarter, written as
// a fraction sign, a decimal ending in .25, .5, .75 or .0, or a fraction after a space. It refuses
// any value that would need rounding instead of rounding it.
TEST(PricedCsv, ReadsPricesToTheQuarterAndRefusesEverythingElse) {
  struct Case {
    const char* text;
    std::optional<SharePrice> price;
  };
  // The edges: "16383.75" is the largest accepted price and "16384" is refused, so whole pence
  // stay below 16384. An empty text and "-" both read as 0. "11/2" is refused because a fraction
  // must follow the whole pence after a space. "12.5½" writes the half twice and is refused.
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
    // The trace names the failing text, since every case shares one expectation.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parsePenceText(c.text), c.price);
  }
}

TEST(PricedCsv, DecimalPricesRoundToTheNearestQuarterHalvesToEven) {
  struct Case {
    const char* text;
    PriceUnit unit;
    std::optional<SharePrice> price;
  };
  // Pounds become pence first: "163.8374" is 16383.74p, or 65534.96 quarters, which rounds to
  // 65535, that is 16383¾p. "16383.875" pence is 65535.5 quarters; that rounds to the even 65536,
  // which is 16384p and is refused. The long cases show that leading zeros and digits far past the
  // point are read exactly, so a tail after a tie still rounds up.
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
    // A reading carries a problem exactly when it carries no price, so a caller may test either
    // one.
    EXPECT_EQ(reading.problem.empty(), c.price.has_value());
  }
  // The refusal of a price that is too large names the 14-bit limit on whole pence.
  EXPECT_NE(readPrice("16384", PriceUnit::Pence).problem.find("14 bits"), std::string::npos);
}

// Each name that converts must convert back to the same UTF-8 bytes. The cases cover a plain name,
// a Latin letter, two signs from the 0x80..0x9F range, a character outside Windows-1252 and three
// kinds of malformed UTF-8.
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
    // A refused name has nothing to convert back.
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
  // The streamed front() is only evaluated when the assertion fails, that is, when errors holds at
  // least one line.
  ASSERT_TRUE(csv.errors.empty()) << csv.errors.front();
  // Quotes are dropped, and a doubled quote reads as one. Blanks around unquoted fields are
  // trimmed, and names are cut to nine characters ("VERYLONGN") and kept in Windows-1252. An empty
  // price or "-" gives 0, and 1.25 gives 1 | Quarter.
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
      {"no name", ",5\n", "line 1: a share has no name"},
      {"a name of blanks in quotes", "\" \",5\n", "line 1: a share has no name"},
      {"control character", "A\tB,5\n", "line 1: the name \"A\tB\" holds a control character"},
      {"not Windows-1252", "\xE6\x97\xA5,5\n", "line 1: the name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CsvResult csv = parsePriceCsv(c.text);
    ASSERT_FALSE(csv.errors.empty());
    // Only a prefix is compared, so the rest of each message may change freely.
    EXPECT_EQ(csv.errors.front().substr(0, c.error.size()), c.error);
  }
}

}  // namespace
}  // namespace tarnwick::priced
