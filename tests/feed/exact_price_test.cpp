// One price field of a history file read exactly and rounded once: every form the files
// write a price in, the fields that are no price, the ones refused and why, and the
// rounding to the quarter penny at its edges (exact halves, digits past the eighteenth,
// the ceiling of the prices file).

#include "feed/history/exact_price.h"

#include <gtest/gtest.h>

#include <string>

#include "core/store/price_text.h"
#include "feed/csv/price_csv.h"

namespace tarnwick::history {
namespace {

using Kind = PriceField::Kind;

// The field's price in quarter pence: a price marked in pounds is a hundred times its digits.
std::uint64_t penceQuarters(const PriceField& field) {
  return quarterPence(field.mark == PriceMark::Pounds ? field.value.timesHundred() : field.value);
}

TEST(ExactPrice, ReadsEveryFormOfAPrice) {
  struct Case {
    const char* text;
    DecimalMark decimal;
    std::uint64_t quarters;  // of the price in pence
    PriceMark mark = PriceMark::None;
    int decimals = 0;
    bool pennyFraction = false;
  };
  constexpr auto Point = DecimalMark::Point, Comma = DecimalMark::Comma;
  const Case cases[] = {
      // Plain, with the blanks a spreadsheet pads a field with.
      {"640", Point, 2560},
      {" \t640.5 ", Point, 2562, PriceMark::None, 1},
      {"640.50", Point, 2562, PriceMark::None, 1},  // a trailing zero is no decimal
      {".5", Point, 2, PriceMark::None, 1},
      {"5.", Point, 20},
      {"000000000000000000000640.25", Point, 2561, PriceMark::None, 2},  // leading zeros take no digit
      // Thousands separated by the other mark, in groups of three.
      {"3,165.01", Point, 12660, PriceMark::None, 2},
      {"1,234,567", Point, 4938268},
      {"3165,01", Comma, 12660, PriceMark::None, 2},
      {"3.165,01", Comma, 12660, PriceMark::None, 2},
      {"6,7243", Comma, 27, PriceMark::None, 4},
      // A site's pence as a single-precision float printed in full.
      {"569.799988", Point, 2279, PriceMark::None, 6},
      // Exact halves between quarters go to the even quarter.
      {"123.125", Point, 492, PriceMark::None, 3},
      {"123.375", Point, 494, PriceMark::None, 3},
      // Digits past the eighteenth still decide a half, and are not lost to a double.
      {"0.1250000000000000000001", Point, 1, PriceMark::None, 22},
      {"0.12500000000000000000", Point, 0, PriceMark::None, 3},
      {"0.37499999999999999999", Point, 1, PriceMark::None, 20},
      // Pounds, whatever the file's unit: UTF-8 or Windows-1252 sign, blanks after it.
      {"\xC2\xA3"
       "1.23",
       Point, 492, PriceMark::Pounds, 2},
      {"\xA3"
       "1.23",
       Point, 492, PriceMark::Pounds, 2},
      {"\xC2\xA3 1,234.5", Point, 493800, PriceMark::Pounds, 1},
      {"\xC2\xA3"
       "0.123456",
       Point, 49, PriceMark::Pounds, 6},  // 12.3456p, rounded once
      // Pence.
      {"123p", Point, 492, PriceMark::Pence},
      {"123P", Point, 492, PriceMark::Pence},
      {"12.5p", Point, 50, PriceMark::Pence, 1},
      {"617 p", Point, 2468, PriceMark::Pence},
      // The fractions of a penny that price lists print, in pence.
      {"45\xC2\xBD", Point, 182, PriceMark::None, 0, true},
      {"45\xBD", Point, 182, PriceMark::None, 0, true},
      {"45 \xC2\xBE", Point, 183, PriceMark::None, 0, true},
      {"3 1/4", Point, 13, PriceMark::None, 0, true},
      {"\xC2\xBD", Point, 2, PriceMark::None, 0, true},
      {"45\xC2\xBDp", Point, 182, PriceMark::Pence, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PriceField field = readPriceField(c.text, c.decimal);
    ASSERT_EQ(field.kind, Kind::Price) << field.problem;
    EXPECT_EQ(penceQuarters(field), c.quarters);
    EXPECT_EQ(field.mark, c.mark);
    EXPECT_EQ(field.decimals, c.decimals);
    EXPECT_EQ(field.pennyFraction, c.pennyFraction);
  }
}

TEST(ExactPrice, TellsNoPriceFromARefusedOneAndSaysWhy) {
  struct Case {
    const char* text;
    Kind kind;
    const char* problem = "";  // how a refused field's problem starts, after its text in quotes
    DecimalMark decimal = DecimalMark::Point;
  };
  const Case cases[] = {
      // No price: the day has none.
      {"", Kind::None},
      {"   ", Kind::None},
      {"-", Kind::None},
      {"null", Kind::None},
      {"NULL", Kind::None},
      {"n/a", Kind::None},
      {"N/A", Kind::None},
      {"#N/A", Kind::None},
      // Negative, with or without a unit.
      {"-1", Kind::Refused, "is negative"},
      {"-0.5", Kind::Refused, "is negative"},
      {"\xC2\xA3-1.20", Kind::Refused, "is negative"},
      {"-12p", Kind::Refused, "is negative"},
      // Other currencies, by sign or by code.
      {"$12.50", Kind::Refused, "is in another currency"},
      {"12.50 USD", Kind::Refused, "is in another currency"},
      {"\xE2\x82\xAC"
       "13",
       Kind::Refused, "is in another currency"},
      {"\x80"
       "13",
       Kind::Refused, "is in another currency"},
      // Not a number: never read as some other price.
      {"1x", Kind::Refused, "is not a number"},
      {"abc", Kind::Refused, "is not a number"},
      {"p", Kind::Refused, "is not a number"},
      {".", Kind::Refused, "is not a number"},
      {"+5", Kind::Refused, "is not a number"},
      {"1e3", Kind::Refused, "is not a number"},
      {"1.2.3", Kind::Refused, "is not a number"},
      {"1 234", Kind::Refused, "is not a number"},      // thousands by blanks
      {"1,23", Kind::Refused, "is not a number"},       // groups of three only
      {"12,34,567", Kind::Refused, "is not a number"},  // or of two, as in lakhs
      {",123", Kind::Refused, "is not a number"},       // a separator with nothing before it
      {"1,2345", Kind::Refused, "is not a number"},     // a group of four
      {"3,165.01", Kind::Refused, "is not a number", DecimalMark::Comma},
      {"11/2", Kind::Refused, "is not a number"},  // not 1 1/2
      {"12.5\xC2\xBD", Kind::Refused, "is not a number"},
      {"\xC2\xA3"
       "45\xC2\xBD",
       Kind::Refused, "is not a number"},  // pounds have no fractions of a penny
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PriceField field = readPriceField(c.text, c.decimal);
    EXPECT_EQ(field.kind, c.kind);
    if (c.kind == Kind::Refused)
      EXPECT_TRUE(field.problem.starts_with("\"" + std::string(priced::trimBlanks(c.text)) + "\" " + c.problem))
          << field.problem;
    else
      EXPECT_EQ(field.problem, "");
  }
}

TEST(ExactPrice, RoundsOnceToTheQuarterPennyUpToTheCeilingOfThePricesFile) {
  struct Case {
    const char* text;
    std::uint64_t quarters;
    const char* stored;  // quarterPenceText of the stored price, "" when the file cannot hold it
  };
  const Case cases[] = {
      {"0.1", 0, "0p"},  // rounds to no price
      {"0.125", 0, "0p"},
      {"0.126", 1, "0\xC2\xBCp"},
      {"999.9", 4000, "1,000p"},
      {"16383.75", 65535, "16,383\xC2\xBEp"},
      {"16383.87", 65535, "16,383\xC2\xBEp"},
      {"16383.875", 65536, ""},  // the half goes up to the even quarter, past the ceiling
      {"16384", 65536, ""},
      {"16616", 66464, ""},
      {"1234567.5", 4938270, ""},
      {"123456789012345678901234", std::uint64_t(1) << 62, ""},  // saturates
      {"0.000000000000000000000000000000000000001", 0, "0p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PriceField field = readPriceField(c.text);
    ASSERT_EQ(field.kind, Kind::Price);
    EXPECT_EQ(quarterPence(field.value), c.quarters);
    const auto stored = storedPrice(field.value);
    EXPECT_EQ(stored.has_value(), *c.stored != '\0');
    if (stored) {
      EXPECT_EQ(quarterPenceText(quarterCount(*stored)), c.stored);
    }
  }
  // A price moved into the other unit is rounded from its digits, not from a rounded price.
  EXPECT_EQ(quarterPence(readPriceField("6.171").value.timesHundred()), 2468u);  // 617.1p
  EXPECT_EQ(quarterPence(readPriceField("48754").value.hundredth()), 1950u);     // 487.54p
  EXPECT_EQ(quarterPence(readPriceField("0.0049").value.timesHundred()), 2u);    // 0.49p
  EXPECT_EQ(beyondTheFileText("GAW", 66464), "GAW reaches 16,616p; the prices file holds prices up to 16,383\xC2\xBEp");
  EXPECT_EQ(quarterPenceText(4 * std::uint64_t(1234567) + 2), "1,234,567\xC2\xBDp");
}

TEST(ExactPrice, TellsTheDecimalMarkAPriceShows) {
  // With the cases of the history reader's own test: how a price with a unit, or with
  // several separators, or with digits before its mark that cannot be grouped, shows its mark.
  const std::pair<const char*, DecimalMarkShown> cases[] = {
      {"1,234,567", DecimalMarkShown::Point},  // more than one comma can only group
      {"1,234,567.89", DecimalMarkShown::Point},
      {"1234,567", DecimalMarkShown::Comma},  // four digits before it: no group
      {"12,3456", DecimalMarkShown::Comma},
      {"12,345", DecimalMarkShown::Open},
      {"\xC2\xA3"
       "1,234",
       DecimalMarkShown::Open},
      {"1,234p", DecimalMarkShown::Open},
      {"45\xC2\xBD", DecimalMarkShown::Nothing},
      {"", DecimalMarkShown::Nothing},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(decimalMarkShownBy(text), shown) << text;
}

}  // namespace
}  // namespace tarnwick::history
