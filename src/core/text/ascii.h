// The ASCII character tests and case folding that the readers of outside text share:
// the letters and digits of dates, prices, column names and file extensions, whatever
// the locale.
#pragma once

#include <string_view>

namespace tarnwick {

constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// True when `text` is `lowerCase` but for the case of its ASCII letters.
constexpr bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) {
  if (text.size() != lowerCase.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (asciiLower(text[i]) != lowerCase[i]) return false;
  return true;
}

// True when `text` ends with `lowerCaseEnd` but for the case of its ASCII letters.
constexpr bool endsWithIgnoringCase(std::string_view text, std::string_view lowerCaseEnd) {
  return text.size() >= lowerCaseEnd.size() &&
         equalsIgnoringCase(text.substr(text.size() - lowerCaseEnd.size()), lowerCaseEnd);
}

}  // namespace tarnwick
