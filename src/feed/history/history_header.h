// The first line of a history file: which columns hold the date, the close, the share's
// name and its currency, the unit the close's own header names, and the separator that
// makes sense of it all.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/history/exact_price.h"

namespace tarnwick::history {

// The unit a header or a currency column names: "GBX", "GBp", "pence", "p" are pence;
// "GBP", "£", "pounds" are pounds; another currency ("USD", "EUR", "$", "€") is Other.
enum class UnitWord { Unknown, Pence, Pounds, Other };
UnitWord unitNamed(std::string_view text);

struct HistoryLayout {
  char separator = ',';
  std::size_t fields = 0;  // in the header: every row has as many
  std::size_t date = 0, close = 0;
  std::optional<std::size_t> name, currency;
  std::string closeHeader;  // as written: "Close Price (GBX)"
  UnitWord closeUnit = UnitWord::Unknown;
  std::string closeUnitText;  // "GBX"
};

// The layout of the header line, trying the separators in turn: the first that gives a
// Date and a Close column. Names are compared in small letters without blanks, angle
// brackets and stars ("<CLOSE>" and "Close*" are "close"); a unit in brackets or after the name ("Close Price
// (GBX)", "Close GBP") belongs to the column. nullopt when no separator gives both.
std::optional<HistoryLayout> readHistoryHeader(std::string_view line);

// Why a header line names no price history, for a message: the columns found, and the
// separator they were read with.
std::string headerProblem(std::string_view line);

}  // namespace tarnwick::history
