/*
 * Reads a provider's instrument list into a map from code to a short type word and a currency,
 * reads the --types rule, and judges a code against both. An instrument is kept only when the rule
 * names its type and its currency is pence or pounds.
 */
#include "feed/provider/instruments.h"

#include <algorithm>
#include <optional>

#include "core/text/ascii.h"
#include "feed/csv/csv_fields.h"
#include "feed/csv/price_csv.h"
#include "feed/history/history_header.h"

namespace tarnwick::provider {
namespace {

// Trims blanks, then lower-cases ASCII letters, so " Common Stock " becomes "common stock".
std::string lowered(std::string_view text) {
  std::string word;
  for (const char c : priced::trimBlanks(text)) word.push_back(asciiLower(c));
  return word;
}

}  // namespace

std::string typeWord(std::string_view type) {
  const std::string word = lowered(type);
  if (word == "common stock") return "common";
  if (word == "preferred stock" || word == "preference share" || word == "preferred share") return "preferred";
  const std::size_t blank = word.find(' ');
  // Any other type keeps its first word: "Exchange Traded Fund" gives "exchange", "ETF" gives
  // "etf".
  return blank == std::string::npos ? word : word.substr(0, blank);
}

std::optional<Instruments> readInstruments(std::string_view csv, std::string& problem) {
  if (csv.starts_with("\xEF\xBB\xBF")) csv.remove_prefix(3);
  priced::CsvFields fields;
  if (!fields.split(priced::takeLine(csv))) {
    problem = "the first line of the instrument list does not read";
    return std::nullopt;
  }
  const auto code = priced::columnNamed(fields, "code"), type = priced::columnNamed(fields, "type");
  const auto currency = priced::columnNamed(fields, "currency");
  if (!code || !type || !currency) {
    problem = "the instrument list needs Code, Type and Currency columns";
    return std::nullopt;
  }
  // Every data line needs at least as many fields as the rightmost of the three columns asks for.
  const std::size_t needed = std::max({*code, *type, *currency}) + 1;
  Instruments instruments;
  for (int line = 2; !csv.empty(); ++line) {
    const std::string_view text = priced::takeLine(csv);
    if (priced::trimBlanks(text).empty()) continue;
    if (!fields.split(text) || fields.size() < needed || fields[*code].empty()) {
      problem = "line " + std::to_string(line) + " of the instrument list does not read";
      return std::nullopt;
    }
    // A code given twice keeps its later line.
    instruments[std::string(fields[*code])] = {typeWord(fields[*type]), std::string(fields[*currency])};
  }
  if (instruments.empty()) {
    problem = "the instrument list holds no instrument";
    return std::nullopt;
  }
  return instruments;
}

std::optional<InstrumentRule> readInstrumentRule(std::string_view list) {
  InstrumentRule rule;
  // The default "common" is cleared, so only the listed words count: "Common, ETF,," gives common
  // and etf.
  rule.types.clear();
  while (!list.empty()) {
    const std::size_t comma = std::min(list.find(','), list.size());
    const std::string word = lowered(list.substr(0, comma));
    if (!word.empty()) rule.types.insert(word);
    // The min covers the last word, which has no comma after it.
    list.remove_prefix(std::min(comma + 1, list.size()));
  }
  if (rule.types.empty()) return std::nullopt;
  return rule;
}

InstrumentVerdict judge(std::string_view code, const Instruments& instruments, const InstrumentRule& rule) {
  const auto found = instruments.find(code);
  // An unlisted code is Unknown, with both unit flags false.
  if (found == instruments.end()) return {InstrumentVerdict::Kind::Unknown, false, false, "not in the exchange's list"};
  const Instrument& instrument = found->second;
  const history::UnitWord unit = history::unitNamed(instrument.currency);
  InstrumentVerdict verdict;
  verdict.inPounds = unit == history::UnitWord::Pounds;
  verdict.inPenceOrPounds = verdict.inPounds || unit == history::UnitWord::Pence;
  verdict.group =
      instrument.type + " in " + (instrument.currency.empty() ? std::string("no currency") : instrument.currency);
  // Kept needs both the type in the rule and a pence or pounds currency, so "common in USD" is
  // left out even under the default rule.
  verdict.kind = rule.types.contains(instrument.type) && verdict.inPenceOrPounds ? InstrumentVerdict::Kind::Kept
                                                                                 : InstrumentVerdict::Kind::LeftOut;
  return verdict;
}

}  // namespace tarnwick::provider
