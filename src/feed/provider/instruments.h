// The instruments an exchange lists, as a data provider gives them
// ("Code,Name,Country,Exchange,Currency,Type,Isin"), and the rule that keeps the ones the
// investor follows: by default ordinary shares quoted in pence, or in pounds (converted).
// A price in any other currency never enters the store.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tarnwick::provider {

struct Instrument {
  std::string type;      // as short as typeWord makes it: "common", "etf"
  std::string currency;  // as given: "GBX", "GBP", "USD"
};

// By the code the provider's replies give (UTF-8, as given).
using Instruments = std::map<std::string, Instrument, std::less<>>;

// The list, or nullopt with the reason when the text is no such list (a Code, a Type and
// a Currency column are needed).
std::optional<Instruments> readInstruments(std::string_view csv, std::string& problem);

// "Common Stock" is "common", "Preferred Stock" "preferred", "ETF" "etf", "FUND" "fund";
// another type is its first word in small letters ("Bond" is "bond").
std::string typeWord(std::string_view type);

// Which types are kept: by default ordinary shares.
struct InstrumentRule {
  std::set<std::string> types{"common"};
  friend bool operator==(const InstrumentRule&, const InstrumentRule&) = default;
};

// The types of a --types list ("common,preferred,etf,fund"); nullopt for an empty one.
std::optional<InstrumentRule> readInstrumentRule(std::string_view list);

// What becomes of a line of the reply.
struct InstrumentVerdict {
  enum class Kind { Kept, LeftOut, Unknown } kind = Kind::Unknown;
  bool inPounds = false;         // quoted in pounds: its prices are converted to pence
  bool inPenceOrPounds = false;  // a currency the prices file can hold
  std::string group;             // why a line is left out, for counting: "etf in GBX", "common in USD"
};
InstrumentVerdict judge(std::string_view code, const Instruments& instruments, const InstrumentRule& rule);

}  // namespace tarnwick::provider
