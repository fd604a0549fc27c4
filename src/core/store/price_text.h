// Encodings of prices and dates, and their text forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/store/price_store.h"
#include "core/store/share_price.h"
#include "core/text/calendar.h"

namespace tarnwick {

// The quarter-penny symbols 1/4, 1/2, 3/4 in Windows-1252.
constexpr char FractionSymbols[4] = {'\0', char(188), char(189), char(190)};

// Nearest integer, an exact half going to the even neighbour (2.5 -> 2, 3.5 -> 4),
// whatever the floating-point rounding mode happens to be.
double roundHalfEven(double value);
// The same for values worked out in extended precision.
long double roundHalfEven(long double value);

// "-" for no price, else the whole pence followed by a quarter symbol when there is a fraction.
std::string priceText(SharePrice price);
// A computed number of pence to the nearest quarter penny (ties to even); "0" for x < 1/8.
std::string penceText(float pence);
// Reads a typed price: leading whole number, then an optional quarter symbol.
SharePrice parsePrice(std::string_view text);
// parsePrice for a price that is to be kept: nullopt when the leading whole number is
// negative or beyond the 14 bits of whole pence (16384 and up), which parsePrice would
// turn into some other price.
std::optional<SharePrice> parseKeepablePrice(std::string_view text);
// A whole number as the standard string-to-integer conversion reads it (leading blanks,
// an optional sign, digits); nullopt when any character is left over or none is a digit.
std::optional<int> parseWholeNumber(std::string_view text);
// Decimal n with a leading "0" when n < 10.
std::string twoDigits(std::uint16_t n);
// A whole number with its sign: "+5", "-5", "0".
std::string signedText(std::int64_t n);
// A change of a price in quarter pence (at most 16383¾p either way), in the form of the
// prices: "+1¼", "-¼", "0".
std::string priceChangeText(int quarters);
// The change from `before` to `after` (before > 0) in per cent of `before`, to two places
// with its sign: "+1.02", "-0.25", and "0.00" for no change.
std::string percentChangeText(double before, double after);

MarketDate makeMarketDate(const CalendarDate& date);
CalendarDate marketDateParts(MarketDate date);
// "2004-03-07" for 7 March 2004, as scripts and spreadsheets read dates.
std::string isoDateText(const CalendarDate& date);
std::string isoDateText(MarketDate date);
// "7/3/04" for 7 March 2004.
std::string marketDateText(MarketDate date);

// The fields of a date written day/month/year ("7/3/2004", "07/03/04"): the day and month
// of one or two digits, the year of two to four, nothing around them. Whether they form
// a date is the caller's to check (see isCalendarDate), once it has read the year.
struct DayMonthYear {
  int day;
  int month;
  int year;
  std::size_t yearDigits;
};
std::optional<DayMonthYear> dayMonthYearFields(std::string_view text);

// The one text form of a purchase date: day/month/four-digit year ("7/3/2004").
// "-" stands for no date (0).
std::string purchaseDateText(PurchaseDate date);
CalendarDate purchaseDateParts(PurchaseDate date);
PurchaseDate makePurchaseDate(const CalendarDate& date);
// "-" gives 0; "d/m/yyyy" (or "d/m/yy", read as 1950-2049) a date from 1950 to 2077;
// anything else is not a date (nullopt).
std::optional<PurchaseDate> parsePurchaseDate(std::string_view text);

}  // namespace tarnwick
