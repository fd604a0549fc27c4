/*
 * Checks the text forms of prices and dates. A SharePrice keeps whole pence in its low 14 bits and
 * a count of quarters in its top two bits, as the Q1 to Q3 constants show. These tests turn such
 * prices into pence and into text with a one-byte quarter symbol, then back again through
 * parsePrice and parseKeepablePrice. The date tests cover two packed forms, market dates counted
 * from 2000 and purchase dates counted from 1950, each stored as year times 512 plus month times
 * 32 plus day.
 */
#include "core/store/price_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarnwick {
namespace {

// One-byte symbols for one, two and three quarters, as priceText writes them and parsePrice reads
// them.
const std::string Quarter(1, char(188));
const std::string Half(1, char(189));
const std::string ThreeQuarters(1, char(190));

// The top two bits set to 1, 2 and 3, each adding that many quarters to the whole pence in the low
// 14 bits.
constexpr SharePrice Q1 = 16384, Q2 = 32768, Q3 = 49152;

TEST(PriceValue, IsWholePlusQuarters) {
  struct Case {
    SharePrice price;
    float pence;
  };
  const Case cases[] = {
      {0, 0.0f}, {Q2 + 12, 12.5f}, {Q1, 0.25f}, {Q3 + 16383, 16383.75f}, {16383, 16383.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    // Exact float equality holds here because each value is a whole number plus a multiple of
    // 0.25, which a float stores without loss at these sizes.
    EXPECT_EQ(priceValue(c.price), c.pence);
  }
}

TEST(PriceText, ShowsWholePenceAndQuarterSymbol) {
  struct Case {
    SharePrice price;
    std::string text;
  };
  // Zero shows as a dash, and a price with no whole pence shows just its symbol.
  const Case cases[] = {
      {0, "-"},
      {Q1, Quarter},
      {Q3 + 7, "7" + ThreeQuarters},
      {16383, "16383"},
      {123, "123"},
      {Q2 + 123, "123" + Half},
      {Q1 + 1, "1" + Quarter},
      {1, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    EXPECT_EQ(priceText(c.price), c.text);
  }
}

TEST(PenceText, RoundsToNearestQuarterTiesToEven) {
  struct Case {
    float pence;
    std::string text;
  };
  // penceText works in quarters. It multiplies by four, rounds half to even, then splits the
  // result into whole pence and a symbol; any negative value gives 0, and zero shows as 0 rather
  // than a dash.
  const Case cases[] = {
      {0.875f, "1"},   // 3.5 quarters round up to 4
      {0.625f, Half},  // 2.5 quarters round down to 2
      {2.125f, "2"},   // 0.5 quarters round down to 0
      {0.375f, Half},  // 1.5 quarters round up to 2
      {2.375f, "2" + Half}, {123.5f, "123" + Half},
      {0.25f, Quarter},     {0.75f, ThreeQuarters},
      {0.1f, "0"},          {0.0f, "0"},
      {1.0f, "1"},          {2.9f, "3"},
      {99.875f, "100"},     {16383.75f, "16383" + ThreeQuarters},
      {0.13f, Quarter},  // just above the tie
      {-3.0f, "0"},         {-0.9f, "0"},
      {-2.9f, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pence);
    EXPECT_EQ(penceText(c.pence), c.text);
  }
}

TEST(PenceText, AgreesWithPriceTextOnEveryQuarterValue) {
  // Starts at 1 because priceText shows zero as a dash while penceText shows 0.
  for (int price = 1; price <= 0xFFFF; ++price) {
    const auto p = SharePrice(price);
    ASSERT_EQ(penceText(priceValue(p)), priceText(p)) << price;
  }
}

TEST(ParsePrice, ReadsWholeNumberThenQuarterSymbol) {
  struct Case {
    const char* label;
    std::string text;
    SharePrice price;
  };
  // parsePrice skips leading blanks, reads an optional sign and digits, then takes a symbol only
  // if it comes straight after; anything else ends the read. The result is kept to 16 bits, so
  // 16385 becomes Q1 + 1 and -5 becomes 65536 - 5.
  const Case cases[] = {
      {"whole number", "123", 123},
      {"with half", "123" + Half, SharePrice(Q2 + 123)},
      {"half alone", Half, Q2},
      {"three quarters alone", ThreeQuarters, Q3},
      {"decimal point is no fraction", "12.75", 12},
      {"unit letter", "12p", 12},
      {"dash", "-", 0},
      {"two leading blanks", "  42", 42},
      {"one trailing blank", "42 ", 42},
      {"symbol after a blank is ignored", "12 " + Half, 12},
      {"text after the symbol is ignored", "7" + ThreeQuarters + "xyz", SharePrice(Q3 + 7)},
      {"symbol before digits", Quarter + "7", Q1},
      {"blanks then symbol", "  " + Quarter, Q1},
      {"plus sign", "+7", 7},
      {"negative kept to 16 bits", "-5", SharePrice(65531)},
      {"sign then symbol", "-" + Half, Q2},
      {"largest whole pence", "16383", 16383},
      {"whole pence spill into the fraction", "16385", SharePrice(Q1 + 1)},
      {"kept to 16 bits", "65537", 1},
      {"letter first", "x12", 0},
      {"empty text", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(parsePrice(c.text), c.price);
  }
}

TEST(ParsePrice, ReadsBackEveryPriceText) {
  // Covers all 65536 values, including zero's dash and the prices with no whole pence, which show
  // only a symbol.
  for (int price = 0; price <= 0xFFFF; ++price) {
    const auto p = SharePrice(price);
    ASSERT_EQ(parsePrice(priceText(p)), p) << priceText(p);
  }
}

// A price to be kept refuses whole pence that would wrap round into another price, and
// reads every other text as parsePrice does.
TEST(ParseKeepablePrice, RefusesWholePenceBeyondFourteenBits) {
  struct Case {
    const char* label;
    std::string text;
    std::optional<SharePrice> price;
  };
  // Refuses whole pence above 16383, negatives, and numbers too large for 32 bits. A sign with no
  // digits, or text with no digits at all, still reads as parsePrice reads it.
  const Case cases[] = {
      {"largest whole pence", "16383" + ThreeQuarters, SharePrice(Q3 + 16383)},
      {"one past the largest", "16384", std::nullopt},
      {"far past, with a fraction", "20000" + Half, std::nullopt},
      {"beyond 32 bits", "99999999999", std::nullopt},
      {"negative", "-5", std::nullopt},
      {"sign then symbol", "-" + Half, Q2},
      {"unit letter", "12p", 12},
      {"no digits", "abc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(parseKeepablePrice(c.text), c.price);
  }
}

// A change in quarter pence and in per cent of the price before, as a price list shows it.
TEST(PriceChange, ShowsQuarterPenceAndPerCentToTwoPlaces) {
  struct Case {
    int before, after;  // quarter pence
    std::string pence, percent;
  };
  // The pence text shows after minus before in quarters, and the percentage is that change over
  // the price before. For example, 405 to 400 is -5 quarters, shown as -1 and a quarter, and 5/405
  // is 1.2345 per cent, shown as -1.23.
  const Case cases[] = {
      {400, 401, "+" + Quarter, "+0.25"},
      {405, 400, "-1" + Quarter, "-1.23"},
      {400, 400, "0", "0.00"},
      {1, 65535, "+16383" + Half, "+6553400.00"},
      {30000, 29999, "-" + Quarter, "-0.00"},  // a fall too small for two places keeps its sign
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pence);
    EXPECT_EQ(priceChangeText(c.after - c.before), c.pence);
    EXPECT_EQ(percentChangeText(c.before, c.after), c.percent);
  }
}

TEST(TwoDigits, PadsSingleDigits) {
  struct Case {
    std::uint16_t n;
    const char* text;
  };
  // Only 0 to 9 gain a leading zero; longer numbers are shown as they are.
  const Case cases[] = {{0, "00"}, {4, "04"}, {9, "09"}, {10, "10"}, {12, "12"}, {107, "107"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(twoDigits(c.n), c.text);
  }
}

TEST(MarketDate, EncodesAndShowsDayMonthShortYear) {
  struct Case {
    CalendarDate date;
    MarketDate encoded;
    const char* text;
  };
  // Market dates count years from 2000, so 7/3/04 is 4*512 + 3*32 + 7 = 2151. The text shows the
  // year offset, which runs past two digits for 2127.
  const Case cases[] = {
      {{2004, 3, 7}, 4 * 512 + 3 * 32 + 7, "7/3/04"},
      {{2000, 1, 1}, 1 * 32 + 1, "1/1/00"},
      {{2019, 12, 31}, 19 * 512 + 12 * 32 + 31, "31/12/19"},
      {{2127, 12, 31}, 127 * 512 + 12 * 32 + 31, "31/12/127"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(makeMarketDate(c.date), c.encoded);
    EXPECT_EQ(marketDateParts(c.encoded), c.date);
    EXPECT_EQ(marketDateText(c.encoded), c.text);
  }
}

TEST(PurchaseDate, EncodesFrom1950AndShowsFourDigitYear) {
  // Purchase dates count years from 1950 and show all four digits; the value 0 means no date and
  // shows as a dash.
  EXPECT_EQ(makePurchaseDate({2004, 12, 31}), 54 * 512 + 12 * 32 + 31);
  EXPECT_EQ(purchaseDateParts(54 * 512 + 3 * 32 + 7), (CalendarDate{2004, 3, 7}));
  EXPECT_EQ(purchaseDateText(54 * 512 + 3 * 32 + 7), "7/3/2004");
  EXPECT_EQ(purchaseDateText(1 * 32 + 1), "1/1/1950");
  EXPECT_EQ(purchaseDateText(0), "-");
}

TEST(ParsePurchaseDate, AcceptsDayMonthYearForms) {
  struct Case {
    const char* text;
    std::optional<PurchaseDate> date;
  };
  auto date = [](int y, int m, int d) { return std::optional(makePurchaseDate({y, m, d})); };
  // A lone dash, even with blanks around it, gives 0. Otherwise the text must be day/month/year,
  // with a one- or two-digit day and month and a two- or four-digit year; two-digit years 50 to 99
  // mean 19xx and 00 to 49 mean 20xx. The date must exist and fall between 1950 and 2077.
  const Case cases[] = {
      {"-", 0},
      {" - ", 0},
      {"31/12/2004", PurchaseDate(54 * 512 + 12 * 32 + 31)},
      {"7/3/2004", date(2004, 3, 7)},
      {"07/03/2004", date(2004, 3, 7)},
      {"  7/3/2004 ", date(2004, 3, 7)},
      {"7/3/04", date(2004, 3, 7)},
      {"7/3/50", date(1950, 3, 7)},
      {"7/3/99", date(1999, 3, 7)},
      {"7/3/00", date(2000, 3, 7)},
      {"7/3/49", date(2049, 3, 7)},
      {"1/1/1950", PurchaseDate(33)},
      {"31/12/2077", date(2077, 12, 31)},
      {"29/2/2000", date(2000, 2, 29)},  // divisible by 400: leap
      {"29/2/2004", date(2004, 2, 29)},
      {"29/2/2001", std::nullopt},
      {"30/2/2004", std::nullopt},
      {"31/4/2004", std::nullopt},
      {"0/1/2004", std::nullopt},
      {"1/0/2004", std::nullopt},
      {"1/13/2004", std::nullopt},
      {"32/1/2004", std::nullopt},
      {"31/12/1949", std::nullopt},
      {"1/1/2078", std::nullopt},
      {"7/3/204", std::nullopt},
      {"7/3/02004", std::nullopt},
      {"007/3/2004", std::nullopt},
      {"7/3", std::nullopt},
      {"7/3/2004/1", std::nullopt},
      {"7/3/2004x", std::nullopt},
      {"7 /3/2004", std::nullopt},
      {"7-3-2004", std::nullopt},
      {"-7/3/2004", std::nullopt},
      {"", std::nullopt},
      {"--", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parsePurchaseDate(c.text), c.date);
  }
}

TEST(ParsePurchaseDate, ReadsBackEveryDateItShows) {
  int checked = 0;
  for (int year = 1950; year <= 2077; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) {
        const PurchaseDate encoded = makePurchaseDate({year, month, day});
        const std::optional<PurchaseDate> parsed = parsePurchaseDate(purchaseDateText(encoded));
        // Impossible dates such as 31 April are still packed and shown, but the parser refuses
        // them, so they are skipped.
        if (!parsed) continue;  // 31 April and the like
        ASSERT_EQ(*parsed, encoded) << purchaseDateText(encoded);
        ++checked;
      }
    }
  }
  // 128 years of 365 days give 46720, plus 32 leap days from 1952 to 2076, with 2000 among them.
  EXPECT_EQ(checked, 46752);  // days from 1 January 1950 to 31 December 2077
}

}  // namespace
}  // namespace tarnwick
