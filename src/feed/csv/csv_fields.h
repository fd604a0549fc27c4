// The one splitter of CSV lines that every reader of outside prices shares: a day's price
// list, a history file's header and its rows, a provider's reply.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::priced {

// The fields of one line as views into it, blanks around them dropped (a tab is a blank
// unless it is the separator). A field that starts with a quote runs to the closing quote,
// "" standing for one quote; its view lies inside the quotes, and one holding a doubled
// quote is unescaped into storage of its own. Reading line after line then copies next to
// nothing. The views stay valid until the next split.
class CsvFields {
 public:
  // False for an unclosed quote or text after a closing quote.
  bool split(std::string_view line, char separator = ',');
  std::size_t size() const { return views_.size(); }
  std::string_view operator[](std::size_t index) const { return views_[index]; }
  // True when every field is empty, as in the ",,," rows spreadsheets leave at the end.
  bool allEmpty() const;

 private:
  bool splitQuoted(std::string_view line, std::size_t& i, char separator);

  std::vector<std::string_view> views_;
  std::deque<std::string> unescaped_;  // a deque keeps its strings where they are as it grows
};

// The first field of a header line that is `lowerCaseName` but for the case of its ASCII
// letters ("Code" for "code"); nullopt when none is.
std::optional<std::size_t> columnNamed(const CsvFields& header, std::string_view lowerCaseName);

// The separators a file of prices may use, in the order they are tried on a header.
inline constexpr char Separators[] = {',', ';', '\t', '|'};

// The separator's name for a message: "," or "tab".
std::string separatorName(char separator);

}  // namespace tarnwick::priced
