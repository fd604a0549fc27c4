/*
 * Reads a price written as text in a history file into an exact decimal (up to 18 significant
 * digits, an exponent of ten, and a flag for nonzero digits dropped past them) and rounds it to
 * quarter pence for the store. readPriceField trims the text, accepts empty markers, reads a pound
 * sign or a trailing p, then tries readDecimal and falls back to penny-fraction text such as
 * "45½". quarterPence treats the value as pence and rounds halves to the even quarter, with a
 * nonzero dropped tail counting as above a half. decimalMarkShownBy judges from one sample which
 * decimal mark a file uses, answering Open when the text could be read either way.
 */
#include "feed/history/exact_price.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/store/price_text.h"
#include "core/text/ascii.h"
#include "feed/csv/price_csv.h"

namespace tarnwick::history {
namespace {

// Each step of take stays below 10^18, which fits in 64 bits.
constexpr int KeptDigits = 18;  // fit in 64 bits
// Any quarter count at or above 2^62 comes back from quarterPence as exactly 2^62.
constexpr std::uint64_t Saturated = std::uint64_t(1) << 62;

// "£" in UTF-8 or as the one Windows-1252 byte.
bool takePoundSign(std::string_view& text) {
  for (const std::string_view sign : {std::string_view("\xC2\xA3"), std::string_view("\xA3")})
    if (text.starts_with(sign)) {
      text.remove_prefix(sign.size());
      return true;
    }
  return false;
}

// Digits with an optional decimal mark, the whole part optionally in groups of three
// separated by the other mark ("3,165.01", or "3.165,01" with a decimal comma). False for
// anything else.
bool readDecimal(std::string_view text, DecimalMark mark, PriceField& field) {
  const char decimal = mark == DecimalMark::Comma ? ',' : '.';
  const char group = mark == DecimalMark::Comma ? '.' : ',';
  // Only the first decimal mark splits the text; a second one lands in the fraction and fails the
  // digit check.
  const std::size_t point = text.find(decimal);
  const std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  // A bare mark or empty text is refused, while "5." and ".5" are read.
  if (whole.empty() && fraction.empty()) return false;
  const std::size_t firstGroup = whole.find(group);
  if (firstGroup != std::string_view::npos) {
    // Groups of three after the first separator, and one to three digits before it.
    if (firstGroup == 0 || firstGroup > 3 || (whole.size() - firstGroup) % 4 != 0) return false;
    for (std::size_t at = firstGroup; at < whole.size(); at += 4)
      if (whole[at] != group) return false;
  }
  for (std::size_t i = 0; i < whole.size(); ++i)
    if (!isAsciiDigit(whole[i]) && !(whole[i] == group && firstGroup != std::string_view::npos)) return false;
  for (const char c : fraction)
    if (!isAsciiDigit(c)) return false;
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  field.decimals = int(fraction.size());

  ExactPrice& value = field.value;
  int kept = 0;  // significant digits taken, leading zeros not counted
  // Leading zeros leave digits at 0 and are not counted; after 18 kept digits a dropped whole
  // digit raises the exponent and a dropped fraction digit is lost, with any nonzero one setting
  // beyond.
  auto take = [&value, &kept](char c) {
    if (kept == KeptDigits) {
      value.beyond = value.beyond || c != '0';
      return false;
    }
    value.digits = value.digits * 10 + std::uint64_t(c - '0');
    if (value.digits != 0) ++kept;
    return true;
  };
  for (const char c : whole)
    if (c != group && !take(c)) ++value.exponent;
  // "0.0125": the four fraction digits are each taken and lower the exponent, giving 125 × 10^−4.
  for (const char c : fraction)
    if (take(c)) --value.exponent;
  return true;
}

// "$12.50", "€13", "12.50 USD": a price in a currency the prices file does not hold.
bool hasOtherCurrencySign(std::string_view text) {
  for (const std::string_view sign : {"$", "\xE2\x82\xAC", "\x80", "\xC2\xA5", "\xA5"})
    if (text.starts_with(sign) || text.ends_with(sign)) return true;
  const std::size_t blank = text.find_last_of(' ');
  if (blank == std::string_view::npos) return false;
  const std::string_view code = text.substr(blank + 1);
  return code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) &&
         code != "GBP" && code != "GBX";
}

}  // namespace

double ExactPrice::approximate() const {
  // Powers of ten by table: this runs for every price of a history, and pow() is slow.
  constexpr int Widest = 40;
  // The table is built once, on the first call.
  static const std::array<double, 2 * Widest + 1> powers = [] {
    std::array<double, 2 * Widest + 1> table{};
    for (int e = -Widest; e <= Widest; ++e) table[std::size_t(e + Widest)] = std::pow(10.0, e);
    return table;
  }();
  // digits 12345 with exponent −2 gives 123.45; exponents beyond ±40 are clamped to it.
  return double(digits) * powers[std::size_t(std::clamp(exponent, -Widest, Widest) + Widest)];
}

std::uint64_t quarterPence(const ExactPrice& price) {
  if (price.digits == 0) return 0;
  if (price.exponent >= 0) {
    // Any digits times 4 × 10^19 is past 2^62, so the result is saturated.
    if (price.exponent > 18) return Saturated;
    // digits is below 10^18, so 4 × digits × 10^18 fits in 128 bits.
    unsigned __int128 quarters = (unsigned __int128)price.digits * 4;
    for (int i = 0; i < price.exponent; ++i) quarters *= 10;
    return quarters >= Saturated ? Saturated : std::uint64_t(quarters);
  }
  // 4 × digits is below 4 × 10^18, which is far under half of 10^39, so the result rounds to 0.
  if (-price.exponent > 38) return 0;
  // Most prices have a few decimals: 64-bit arithmetic then, without a 128-bit division.
  constexpr int Fast = 18;
  // digits below 2^61 keeps digits × 4 below 2^63.
  if (-price.exponent <= Fast && price.digits < (std::uint64_t(1) << 61)) {
    static const std::array<std::uint64_t, Fast + 1> powers = [] {
      std::array<std::uint64_t, Fast + 1> table{};
      table[0] = 1;
      for (std::size_t i = 1; i < table.size(); ++i) table[i] = table[i - 1] * 10;
      return table;
    }();
    const std::uint64_t power = powers[std::size_t(-price.exponent)];
    const std::uint64_t scaled = price.digits * 4;
    std::uint64_t quarters = scaled / power;
    const std::uint64_t rest = scaled % power;
    // rest * 2 against power, without overflow: power is at most 10^18.
    if (rest > power - rest || (rest == power - rest && (price.beyond || quarters % 2 == 1))) ++quarters;
    return quarters;
  }
  unsigned __int128 power = 1;
  for (int i = 0; i < -price.exponent; ++i) power *= 10;
  const unsigned __int128 scaled = (unsigned __int128)price.digits * 4;
  unsigned __int128 quarters = scaled / power;
  // rest is below power, at most 10^38, so doubling it fits in 128 bits.
  const unsigned __int128 rest = scaled % power * 2;
  if (rest > power || (rest == power && (price.beyond || quarters % 2 == 1))) ++quarters;
  return quarters >= Saturated ? Saturated : std::uint64_t(quarters);
}

std::optional<SharePrice> storedPrice(const ExactPrice& price) {
  const std::uint64_t quarters = quarterPence(price);
  // Counts that priceFits rejects, the saturated 2^62 among them, give no stored price.
  if (!priceFits(quarters)) return std::nullopt;
  return priceOfQuarters(quarters);
}

std::string quarterPenceText(std::uint64_t quarters) {
  std::string whole = std::to_string(quarters / 4);
  // 12345 quarters are 3086 whole pence, written "3,086"; remainder 1 adds "¼", giving "3,086¼p".
  for (int at = int(whole.size()) - 3; at > 0; at -= 3) whole.insert(std::size_t(at), ",");
  constexpr const char* Fractions[] = {"", "\xC2\xBC", "\xC2\xBD", "\xC2\xBE"};
  return whole + Fractions[quarters % 4] + "p";
}

std::string beyondTheFileText(std::string_view name, std::uint64_t quarters) {
  return std::string(name) + " reaches " + quarterPenceText(quarters) + "; the prices file holds prices up to " +
         quarterPenceText(HighestPriceQuarters);
}

PriceField readPriceField(std::string_view text, DecimalMark mark) {
  PriceField field;
  text = priced::trimBlanks(text);
  // These empty markers return the field untouched, without a problem.
  if (text.empty() || text == "-" || equalsIgnoringCase(text, "null") || equalsIgnoringCase(text, "n/a") ||
      equalsIgnoringCase(text, "#n/a"))
    return field;

  field.kind = PriceField::Kind::Price;
  std::string_view number = text;
  if (takePoundSign(number)) {
    field.mark = PriceMark::Pounds;
  } else if (number.size() > 1 && asciiLower(number.back()) == 'p') {
    field.mark = PriceMark::Pence;
    number.remove_suffix(1);
  }
  number = priced::trimBlanks(number);
  if (readDecimal(number, mark, field)) return field;

  // The fractions of a penny that price lists print: "45½", "3 1/4".
  if (field.mark != PriceMark::Pounds)
    if (const auto pence = priced::parsePenceText(number); pence && *pence != 0) {
      // "3 1/4" is 13 quarters, stored as 325 × 10^−2 = 3.25; a pound sign or a zero price is not
      // read this way.
      field.value = {std::uint64_t(quarterCount(*pence)) * 25, -2, false};
      field.pennyFraction = true;
      return field;
    }
  field.kind = PriceField::Kind::Refused;
  field.problem = "\"" + std::string(text) + "\" " +
                  (number.starts_with('-') && number.size() > 1 ? "is negative"
                   : hasOtherCurrencySign(text) ? "is in another currency; only prices in pence and pounds are stored"
                                                : "is not a number");
  return field;
}

DecimalMarkShown decimalMarkShownBy(std::string_view text) {
  text = priced::trimBlanks(text);
  const std::size_t comma = text.rfind(','), point = text.rfind('.');
  if (comma == std::string_view::npos && point == std::string_view::npos) return DecimalMarkShown::Nothing;
  // With both marks, the later one is the decimal: "3.165,01" shows Comma.
  if (comma != std::string_view::npos && point != std::string_view::npos)
    return comma > point ? DecimalMarkShown::Comma : DecimalMarkShown::Point;
  const bool isComma = comma != std::string_view::npos;
  const char mark = isComma ? ',' : '.';
  const std::size_t last = isComma ? comma : point;
  // "1,234,567": more than one of them can only separate thousands.
  if (text.find(mark) != last) return isComma ? DecimalMarkShown::Point : DecimalMarkShown::Comma;
  std::size_t digitsAfter = 0;
  while (last + 1 + digitsAfter < text.size() && isAsciiDigit(text[last + 1 + digitsAfter])) ++digitsAfter;
  // "1,234" separates thousands or decimals; "6,7243", "6,72" and "0,123" only decimals.
  std::size_t wholeStart = last;
  while (wholeStart > 0 && isAsciiDigit(text[wholeStart - 1])) --wholeStart;
  // The whole part must be 1 to 3 digits and not start with 0, as a leading thousands group would;
  // with exactly three digits after the mark the text stays Open.
  const bool groupable = last - wholeStart >= 1 && last - wholeStart <= 3 && text[wholeStart] != '0';
  if (digitsAfter == 3 && groupable) return DecimalMarkShown::Open;
  return isComma ? DecimalMarkShown::Comma : DecimalMarkShown::Point;
}

}  // namespace tarnwick::history
