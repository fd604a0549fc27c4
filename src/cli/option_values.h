// The values of options as every program reads them and refuses them, in the same words:
// whole numbers within a range, ISO dates within a range, HOST:PORT, folders. Each reader
// throws a UsageError naming the option and the value given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "cli/host_and_port.h"
#include "cli/usage.h"
#include "core/text/calendar.h"

namespace tarnwick::cli {

// "\"value\"", as a message shows what was given.
std::string quoted(std::string_view value);

// Plain decimal digits, nothing else (no sign, no blanks, no point), of a number that
// fits in 64 bits; nullopt for anything else.
std::optional<std::uint64_t> wholeNumber(std::string_view text);

// A whole number from `min` to `max`; else "OPTION wants WHAT from MIN to MAX, not
// "VALUE"", WHAT saying what the number is ("a whole number of seconds", "a port").
int wholeNumberValue(std::string_view option, std::string_view value, int min, int max,
                     std::string_view what = "a whole number");
// Any whole number that fits in 64 bits; else "OPTION wants a whole number, not "VALUE"".
std::uint64_t wholeNumberValue(std::string_view option, std::string_view value);

// A date written YYYY-MM-DD; else "OPTION wants a date as YYYY-MM-DD, not "VALUE"".
CalendarDate isoDateValue(std::string_view option, std::string_view value);
// ... from `first` to `last`; else "OPTION wants a date from FIRST to LAST, not "VALUE"".
CalendarDate isoDateValue(std::string_view option, std::string_view value, const CalendarDate& first,
                          const CalendarDate& last);

// HOST:PORT; else "OPTION wants HOST:PORT, not "VALUE": " and why not.
HostAndPort hostAndPortValue(std::string_view option, std::string_view value);

// A folder's name; "OPTION wants a folder" when it is empty.
std::filesystem::path folderValue(std::string_view option, std::string_view value);
// A file's name; "OPTION wants a file" when it is empty.
std::filesystem::path fileValue(std::string_view option, std::string_view value);

}  // namespace tarnwick::cli
