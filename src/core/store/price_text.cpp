#include "core/store/price_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/text/ascii.h"

namespace tarnwick {

namespace {

// Decimal digits of a non-negative whole number held in a double. Every such
// value the callers pass is an integer, so the fixed form has no fraction.
std::string wholeDigits(double whole) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
  return std::string(buffer, result.ptr);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The quarter that a fraction symbol stands for; 0 for any other character.
int quarterOf(char c) {
  for (int q = 1; q <= 3; ++q) {
    if (c == FractionSymbols[q]) return q;
  }
  return 0;
}

// A whole number the way the standard string-to-integer conversion reads it:
// leading blanks, an optional sign, then decimal digits within the signed 32-bit
// range. `stop` is the index of the first character it does not accept (the
// text's length when it accepts them all); `converts` says whether the accepted
// characters form a number, that is, hold at least one digit.
struct IntegerScan {
  std::size_t stop = 0;
  bool converts = false;
  std::int64_t value = 0;
};

IntegerScan scanInteger(std::string_view text) {
  IntegerScan scan;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::int64_t limit = negative ? std::int64_t{2147483648} : std::int64_t{2147483647};
  std::int64_t magnitude = 0;
  while (i < text.size() && isAsciiDigit(text[i])) {
    const std::int64_t next = magnitude * 10 + (text[i] - '0');
    if (next > limit) break;  // the digit that would overflow is not accepted
    magnitude = next;
    scan.converts = true;
    ++i;
  }
  scan.stop = i;
  scan.value = negative ? -magnitude : magnitude;
  return scan;
}

// Reads an unsigned decimal field of minDigits to maxDigits digits.
std::optional<int> dateField(std::string_view field, std::size_t minDigits, std::size_t maxDigits) {
  if (field.size() < minDigits || field.size() > maxDigits) return std::nullopt;
  int value = 0;
  for (char c : field) {
    if (!isAsciiDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The three date fields laid out as bits 0-4 day, 5-8 month, 9-15 year offset.
std::uint16_t packDate(int yearOffset, int month, int day) {
  return static_cast<std::uint16_t>(yearOffset * 512 + month * 32 + day);
}

CalendarDate unpackDate(std::uint16_t date, int baseYear) {
  return CalendarDate{baseYear + (date >> 9), (date >> 5) & 15, date & 31};
}

}  // namespace

double roundHalfEven(double value) {
  const double below = std::floor(value);
  const double diff = value - below;
  if (diff > 0.5) return below + 1;
  if (diff < 0.5) return below;
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

long double roundHalfEven(long double value) {
  const long double below = std::floor(value);
  const long double diff = value - below;
  if (diff > 0.5L) return below + 1;
  if (diff < 0.5L) return below;
  return std::fmod(below, 2.0L) == 0 ? below : below + 1;
}

std::string priceText(SharePrice price) {
  if (price == 0) return "-";
  const std::uint32_t whole = wholePence(price);
  const std::uint32_t quarter = priceQuarter(price);
  std::string text = whole > 0 ? std::to_string(whole) : std::string();
  if (quarter > 0) text += FractionSymbols[quarter];
  return text;
}

std::string penceText(float pence) {
  // A negative amount shows as "0"; so do values that are not numbers at all.
  if (!(pence >= 0.0f) || std::isinf(pence)) return "0";
  const float whole = std::trunc(pence);
  // Both steps are exact: removing the whole part of a float loses nothing, and
  // the fraction times four is taken in double, so only the rounding decides.
  const float fraction = pence - whole;
  const double quarters = roundHalfEven(double(fraction) * 4.0);
  if (quarters >= 4) {
    // Rounds up to the next whole penny. Adding one to the whole part in double
    // keeps it exact, where pence + 1 in float could round near 2^21.
    return wholeDigits(double(whole) + 1.0);
  }
  std::string text = pence >= 1.0f ? wholeDigits(whole) : std::string();
  if (quarters > 0) text += FractionSymbols[int(quarters)];
  return text.empty() ? "0" : text;
}

SharePrice parsePrice(std::string_view text) {
  const IntegerScan scan = scanInteger(text);
  if (scan.stop == text.size() && scan.converts) {
    return static_cast<SharePrice>(scan.value);
  }
  // The number ends at the first character not accepted; that character, if it
  // is a quarter symbol, is the fraction and the rest of the text is ignored.
  // Whole pence above 16383 reach into the fraction bits when kept to 16 bits.
  const std::int64_t whole = scan.converts ? scan.value : 0;
  const int quarter = scan.stop < text.size() ? quarterOf(text[scan.stop]) : 0;
  return static_cast<SharePrice>(priceOfQuarters(std::uint64_t(quarter)) + whole);
}

std::optional<SharePrice> parseKeepablePrice(std::string_view text) {
  const IntegerScan scan = scanInteger(text);
  if (scan.converts && (scan.value < 0 || scan.value > HighestWholePence)) return std::nullopt;
  return parsePrice(text);
}

std::optional<int> parseWholeNumber(std::string_view text) {
  const IntegerScan scan = scanInteger(text);
  if (!scan.converts || scan.stop != text.size()) return std::nullopt;
  return static_cast<int>(scan.value);
}

// Both append to their prefix: "0" + std::to_string(n) draws a false -Wrestrict from GCC 12 at -O3.
std::string twoDigits(std::uint16_t n) {
  std::string text(n < 10 ? "0" : "");
  return text.append(std::to_string(n));
}

std::string signedText(std::int64_t n) {
  std::string text(n > 0 ? "+" : "");
  return text.append(std::to_string(n));
}

std::string priceChangeText(int quarters) {
  if (quarters == 0) return "0";
  std::string text(quarters > 0 ? "+" : "-");
  return text += priceText(priceOfQuarters(std::uint32_t(quarters > 0 ? quarters : -quarters)));
}

std::string percentChangeText(double before, double after) {
  if (after == before) return "0.00";
  char text[32];
  std::snprintf(text, sizeof text, "%+.2f", 100.0 * (after - before) / before);
  return text;
}

MarketDate makeMarketDate(const CalendarDate& date) { return packDate(date.year - 2000, date.month, date.day); }

CalendarDate marketDateParts(MarketDate date) { return unpackDate(date, 2000); }

std::string isoDateText(const CalendarDate& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::string isoDateText(MarketDate date) { return isoDateText(marketDateParts(date)); }

std::string marketDateText(MarketDate date) {
  return std::to_string(date & 31) + "/" + std::to_string((date >> 5) & 15) + "/" +
         twoDigits(static_cast<std::uint16_t>(date >> 9));
}

std::string purchaseDateText(PurchaseDate date) {
  if (date == 0) return "-";
  const CalendarDate parts = purchaseDateParts(date);
  return std::to_string(parts.day) + "/" + std::to_string(parts.month) + "/" + std::to_string(parts.year);
}

CalendarDate purchaseDateParts(PurchaseDate date) { return unpackDate(date, 1950); }

PurchaseDate makePurchaseDate(const CalendarDate& date) { return packDate(date.year - 1950, date.month, date.day); }

std::optional<DayMonthYear> dayMonthYearFields(std::string_view text) {
  const std::size_t firstSlash = text.find('/');
  if (firstSlash == std::string_view::npos) return std::nullopt;
  const std::size_t secondSlash = text.find('/', firstSlash + 1);
  if (secondSlash == std::string_view::npos) return std::nullopt;

  const auto day = dateField(text.substr(0, firstSlash), 1, 2);
  const auto month = dateField(text.substr(firstSlash + 1, secondSlash - firstSlash - 1), 1, 2);
  const std::string_view yearText = text.substr(secondSlash + 1);
  const auto year = dateField(yearText, 2, 4);  // a further '/' fails here as a non-digit
  if (!day || !month || !year) return std::nullopt;
  return DayMonthYear{*day, *month, *year, yearText.size()};
}

std::optional<PurchaseDate> parsePurchaseDate(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  if (text == "-") return PurchaseDate{0};

  const auto fields = dayMonthYearFields(text);
  if (!fields || fields->yearDigits == 3) return std::nullopt;
  int year = fields->year;
  // Two-digit years cover the century the purchase dates start in: 50-99 are
  // 1950-1999, 00-49 are 2000-2049.
  if (fields->yearDigits == 2) year += year >= 50 ? 1900 : 2000;

  if (year < 1950 || year > 2077) return std::nullopt;
  if (!isCalendarDate(year, fields->month, fields->day)) return std::nullopt;
  return makePurchaseDate(CalendarDate{year, fields->month, fields->day});
}

}  // namespace tarnwick
