/*
 * Turns a history file's first line into a HistoryLayout, or into a message when it cannot.
 * readHistoryHeader tries each separator in priced::Separators in turn. For each one, layoutWith
 * splits the line, reduces every field to a HeaderColumn through headerColumn and wordOf, and
 * looks the words up in the name tables. unitNamed classifies the unit written in a header and is
 * also public. headerProblem works apart from the rest: it only re-splits the line so it can
 * describe it.
 */
#include "feed/history/history_header.h"

#include <algorithm>
#include <span>

#include "core/text/ascii.h"
#include "feed/csv/csv_fields.h"
#include "feed/csv/price_csv.h"

namespace tarnwick::history {
namespace {

using namespace std::string_view_literals;

// Entries are compared after wordOf, so they are lower case with no blanks: "Trade Date" matches
// "tradedate".
constexpr std::string_view DateNames[] = {"date", "datum", "tradedate"};
// "Close" first: a file with a Close and a Price column closes at the close.
constexpr std::string_view CloseNames[] = {"close", "closeprice", "closingprice", "close/last",  "price",
                                           "last",  "lastprice",  "schluss",      "schlusskurs", "kurs"};
// Order sets priority: with both a Symbol and a Name column, the Symbol column is taken.
constexpr std::string_view NameNames[] = {"symbol", "ticker", "code", "epic", "tidm", "name"};
constexpr std::string_view CurrencyNames[] = {"currency", "ccy", "w\xC3\xA4hrung"};

// A column's header split into its name and the unit written with it.
struct HeaderColumn {
  // Only spaces, tabs, '<', '>' and '*' are dropped, so "Close/Last" becomes "close/last" and
  // matches that entry of CloseNames.
  std::string word;      // small letters, no blanks or angle brackets: "closeprice"
  std::string unitText;  // as written: "GBX"; empty when none
  UnitWord unit = UnitWord::Unknown;
};

std::string wordOf(std::string_view text) {
  std::string word;
  for (const char c : text)
    if (c != ' ' && c != '\t' && c != '<' && c != '>' && c != '*') word.push_back(asciiLower(c));
  return word;
}

// Exactly three ASCII capitals: "GBX" and "USD" pass, "gbx" and "GBp" do not.
bool isCurrencyCode(std::string_view text) {
  return text.size() == 3 && std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// For example, "Close Price (GBX)" ends with ')' and its '(' is at 12, so the unit is "GBX"
// (Pence) and the word is "closeprice".
HeaderColumn headerColumn(std::string_view text) {
  text = priced::trimBlanks(text);
  // "Close Price (GBX)", "Close [GBP]"
  for (const auto& [open, close] : {std::pair{'(', ')'}, {'[', ']'}}) {
    if (!text.ends_with(close)) continue;
    const std::size_t at = text.rfind(open);
    if (at == std::string_view::npos) continue;
    const std::string_view unit = priced::trimBlanks(text.substr(at + 1, text.size() - at - 2));
    const UnitWord named = unitNamed(unit);
    // The loop is left with break, not continue: brackets that hold no unit fall through to the
    // trailing-word check.
    if (named == UnitWord::Unknown) break;
    return {wordOf(text.substr(0, at)), std::string(unit), named};
  }
  // "Close GBX": a currency code or a unit after the name.
  if (const std::size_t blank = text.find_last_of(" \t"); blank != std::string_view::npos) {
    const std::string_view unit = text.substr(blank + 1);
    const UnitWord named = unitNamed(unit);
    // A trailing word counts only as a currency code, exactly "GBp", or a pence or pounds word.
    // "Close adj" gives Other, but "adj" is not a code, so the column's word is "closeadj".
    if (named != UnitWord::Unknown && (isCurrencyCode(unit) || unit == "GBp" || named != UnitWord::Other))
      return {wordOf(text.substr(0, blank)), std::string(unit), named};
  }
  return {wordOf(text), {}, UnitWord::Unknown};
}

// The outer loop runs over the names, so table order outranks column order: with columns "Price"
// then "Close", close is column 1. Among columns with the same word, the leftmost wins.
std::optional<std::size_t> firstColumnNamed(const std::vector<HeaderColumn>& columns,
                                            std::span<const std::string_view> names) {
  for (const std::string_view name : names)
    for (std::size_t column = 0; column < columns.size(); ++column)
      if (columns[column].word == name) return column;
  return std::nullopt;
}

// Returns nullopt when the fields do not split or when Date or Close is missing, so the caller
// goes on to the next separator.
std::optional<HistoryLayout> layoutWith(std::string_view line, char separator) {
  priced::CsvFields fields;
  if (!fields.split(line, separator)) return std::nullopt;
  std::vector<HeaderColumn> columns;
  for (std::size_t i = 0; i < fields.size(); ++i) columns.push_back(headerColumn(fields[i]));
  const auto date = firstColumnNamed(columns, DateNames);
  const auto close = firstColumnNamed(columns, CloseNames);
  if (!date || !close) return std::nullopt;
  HistoryLayout layout;
  layout.separator = separator;
  layout.fields = fields.size();
  layout.date = *date;
  layout.close = *close;
  layout.name = firstColumnNamed(columns, NameNames);
  layout.currency = firstColumnNamed(columns, CurrencyNames);
  // The field as split, not the reduced word, so messages show the header as written.
  layout.closeHeader = fields[*close];
  layout.closeUnit = columns[*close].unit;
  layout.closeUnitText = columns[*close].unitText;
  return layout;
}

}  // namespace

// The Pence test comes first, so "GBp" is pence while "GBP" and "gbp", caught case-insensitively
// below, are pounds.
UnitWord unitNamed(std::string_view text) {
  text = priced::trimBlanks(text);
  if (text.empty()) return UnitWord::Unknown;
  if (text == "GBp" || text == "GBX" || equalsIgnoringCase(text, "gbx") || equalsIgnoringCase(text, "pence") ||
      equalsIgnoringCase(text, "p") || equalsIgnoringCase(text, "penny"))
    return UnitWord::Pence;
  if (equalsIgnoringCase(text, "gbp") || text == "\xC2\xA3" || text == "\xA3" || equalsIgnoringCase(text, "pounds") ||
      equalsIgnoringCase(text, "pound") || equalsIgnoringCase(text, "sterling"))
    return UnitWord::Pounds;
  // Any other three letters count as another currency; after a blank, headerColumn accepts them
  // only in capitals.
  if (text.size() == 3 && std::all_of(text.begin(), text.end(), isAsciiLetter)) return UnitWord::Other;
  for (const std::string_view sign : {"$"sv, "\xE2\x82\xAC"sv, "\xC2\xA5"sv, "US$"sv, "\x80"sv})
    if (text == sign) return UnitWord::Other;
  return UnitWord::Unknown;
}

std::optional<HistoryLayout> readHistoryHeader(std::string_view line) {
  for (const char separator : priced::Separators) {
    // The comma is always tried; other separators are tried only when the line holds them. A line
    // with none of them is therefore split on commas alone.
    if (separator != ',' && line.find(separator) == std::string_view::npos) continue;
    if (auto layout = layoutWith(line, separator)) return layout;
  }
  return std::nullopt;
}

std::string headerProblem(std::string_view line) {
  // The separator that splits the line most, to show the columns as the reader saw them.
  char separator = ',';
  std::size_t most = 0;
  // count > most needs at least one occurrence, so ties keep the earlier candidate, and a line
  // with no separator keeps ','.
  for (const char candidate : priced::Separators)
    if (const auto count = std::size_t(std::count(line.begin(), line.end(), candidate)); count > most) {
      most = count;
      separator = candidate;
    }
  std::string found;
  priced::CsvFields fields;
  if (fields.split(line, separator))
    for (std::size_t i = 0; i < fields.size() && i < 12; ++i)
      found += (i > 0 ? ", \"" : "\"") + std::string(fields[i]) + "\"";
  else
    found = "a quote that is not closed";
  return "name the columns in the first line: it needs a Date column and a Close (or Price, Last, Close/Last, "
         "Schluss or Kurs) column, and for many shares in one file a Symbol, Ticker, Code or Name column; it holds " +
         found + " (separated by " + priced::separatorName(separator) + ")";
}

}  // namespace tarnwick::history
