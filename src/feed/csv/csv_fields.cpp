/*
 * Splits one line into views kept in views_, copying only quoted fields that hold a doubled quote
 * into unescaped_. Both are cleared at the start of each split, which is why earlier views die
 * with it.
 */
#include "feed/csv/csv_fields.h"

#include <algorithm>

#include "core/text/ascii.h"

namespace tarnwick::priced {
namespace {

// A tab is a blank only when it is not the separator, so empty tab-separated fields are not
// swallowed.
bool isBlank(char c, char separator) { return c == ' ' || (c == '\t' && separator != '\t'); }

std::string_view trimmed(std::string_view text, char separator) {
  while (!text.empty() && isBlank(text.front(), separator)) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back(), separator)) text.remove_suffix(1);
  return text;
}

}  // namespace

bool CsvFields::split(std::string_view line, char separator) {
  views_.clear();
  unescaped_.clear();
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && isBlank(line[i], separator)) ++i;
    if (i < line.size() && line[i] == '"') {
      if (!splitQuoted(line, i, separator)) return false;
    } else {
      const std::size_t end = std::min(line.find(separator, i), line.size());
      views_.push_back(trimmed(line.substr(i, end - i), separator));
      i = end;
    }
    // A separator at the very end leaves i equal to the size and runs one more pass. So "a," gives
    // two fields, the second empty, and an empty line gives one empty field.
    if (i >= line.size()) return true;
    ++i;  // the separator
  }
}

bool CsvFields::allEmpty() const {
  return std::all_of(views_.begin(), views_.end(), [](std::string_view field) { return field.empty(); });
}

// The quoted field at `i`, leaving `i` at the separator after it or the end of the line.
bool CsvFields::splitQuoted(std::string_view line, std::size_t& i, char separator) {
  const std::size_t start = ++i;
  bool doubled = false;
  while (true) {
    const std::size_t quote = line.find('"', i);
    if (quote == std::string_view::npos) return false;
    if (quote + 1 < line.size() && line[quote + 1] == '"') {
      doubled = true;
      i = quote + 2;
      continue;
    }
    i = quote;
    break;
  }
  std::string_view field = line.substr(start, i - start);
  if (doubled) {
    std::string& text = unescaped_.emplace_back();
    for (std::size_t at = 0; at < field.size(); ++at) {
      text.push_back(field[at]);
      // Skips the second quote of each pair. The search above stops only at a lone quote, so every
      // quote inside the field comes doubled.
      if (field[at] == '"') ++at;
    }
    field = text;
  }
  views_.push_back(field);
  ++i;  // the closing quote
  while (i < line.size() && isBlank(line[i], separator)) ++i;
  // Only blanks may come between the closing quote and the separator or the line's end, so "a"x
  // fails here.
  return i >= line.size() || line[i] == separator;
}

std::optional<std::size_t> columnNamed(const CsvFields& header, std::string_view lowerCaseName) {
  for (std::size_t column = 0; column < header.size(); ++column)
    if (equalsIgnoringCase(header[column], lowerCaseName)) return column;
  return std::nullopt;
}

std::string separatorName(char separator) { return separator == '\t' ? std::string("tab") : std::string(1, separator); }

}  // namespace tarnwick::priced
