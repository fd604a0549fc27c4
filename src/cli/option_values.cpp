/*
 * Turns the text of a command-line option into a number, date, endpoint or path, or throws
 * UsageError naming the option, what it wants and the quoted value.
 */
#include "cli/option_values.h"

#include <algorithm>
#include <charconv>
#include <tuple>

#include "core/store/price_text.h"

namespace tarnwick::cli {
namespace {

std::string wants(std::string_view option, std::string_view what, std::string_view value) {
  return std::string(option) + " wants " + std::string(what) + ", not " + quoted(value);
}

// Orders by year, then month, then day.
bool before(const CalendarDate& a, const CalendarDate& b) {
  return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

}  // namespace

std::string quoted(std::string_view value) { return "\"" + std::string(value) + "\""; }

// Only plain digits pass, so a sign, a space or an empty value is refused; from_chars then refuses
// any number above the uint64_t maximum.
std::optional<std::uint64_t> wholeNumber(std::string_view text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int wholeNumberValue(std::string_view option, std::string_view value, int min, int max, std::string_view what) {
  const auto number = wholeNumber(value);
  // The upper bound is checked in 64 bits first, so the cast to int only sees values no larger
  // than max; "5000000000" with max 100 fails there rather than wrapping.
  if (!number || *number > std::uint64_t(max) || int(*number) < min)
    throw UsageError{
        // With option "--days", what "a count", min 1, max 30 and value "0": --days wants a count
        // from 1 to 30, not "0".
        wants(option, std::string(what) + " from " + std::to_string(min) + " to " + std::to_string(max), value)};
  return int(*number);
}

std::uint64_t wholeNumberValue(std::string_view option, std::string_view value) {
  const auto number = wholeNumber(value);
  if (!number) throw UsageError{wants(option, "a whole number", value)};
  return *number;
}

CalendarDate isoDateValue(std::string_view option, std::string_view value) {
  const auto date = parseIsoDate(value);
  if (!date) throw UsageError{wants(option, "a date as YYYY-MM-DD", value)};
  return *date;
}

CalendarDate isoDateValue(std::string_view option, std::string_view value, const CalendarDate& first,
                          const CalendarDate& last) {
  const CalendarDate date = isoDateValue(option, value);
  // Both ends are allowed: a date equal to first or last passes.
  if (before(date, first) || before(last, date))
    throw UsageError{wants(option, "a date from " + isoDateText(first) + " to " + isoDateText(last), value)};
  return date;
}

HostAndPort hostAndPortValue(std::string_view option, std::string_view value) {
  std::string problem;
  const auto endpoint = readHostAndPort(value, problem);
  if (!endpoint) throw UsageError{wants(option, "HOST:PORT", value) + ": " + problem};
  return *endpoint;
}

std::filesystem::path folderValue(std::string_view option, std::string_view value) {
  // Only an empty value is refused; nothing on disk is looked at.
  if (value.empty()) throw UsageError{std::string(option) + " wants a folder"};
  return std::filesystem::path(value);
}

std::filesystem::path fileValue(std::string_view option, std::string_view value) {
  if (value.empty()) throw UsageError{std::string(option) + " wants a file"};
  return std::filesystem::path(value);
}

}  // namespace tarnwick::cli
