// The date of a day's prices as the price service writes it: six ASCII digits yymmdd,
// the year counted from 2000. It names the web host's day files ("Prices/250613.dat")
// and heads each record of the price server's reply, so the program and the service
// read and write it through these two functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/text/calendar.h"

namespace tarnwick {

// "250613" for 13 June 2025; only the years 2000 to 2099 have this form.
std::string yymmddText(const CalendarDate& date);
// nullopt unless the text is six digits naming a real date.
std::optional<CalendarDate> parseYymmdd(std::string_view digits);

}  // namespace tarnwick
