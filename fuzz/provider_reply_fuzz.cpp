// What a market-data provider sends the evening fetch: the exchange's instrument list, the
// day's splits and the day's prices of a whole exchange.
//
// Input: one byte that chooses the reader (modulo 3), then the text it reads.
//
// An instrument list holds codes with a type; a split is never 1 for 1 and never nought;
// a day keeps only the shares the list keeps (or the market holds), each once, under a name
// a slot holds; a held jump keeps the day before's price; a split of the day is of a
// share the day priced.

#include <cstdint>
#include <set>
#include <string_view>

#include "core/store/price_text.h"
#include "feed/provider/provider_day.h"
#include "fuzz_support.h"

using namespace tarnwick;

namespace {

void checkRatio(const SplitRatio& ratio) {
  FUZZ_CHECK(ratio.newShares > 0 && ratio.oldShares > 0 && ratio.newShares != ratio.oldShares);
}

void checkDay(std::string_view text) {
  const provider::Instruments instruments = {{"VOD", {"common", "GBX"}}, {"AZN", {"common", "GBP"}},
                                             {"VUSA", {"etf", "GBX"}},   {"OR1", {"common", "USD"}},
                                             {"SQZ", {"common", "GBp"}}, {"BP", {"etf", "GBX"}}};
  provider::DayRules rules;
  rules.instruments = &instruments;
  rules.splits = {{"VOD", {1, 10}}};
  rules.held = {{"SQZ", 1630}};
  rules.market = {"VOD", "SQZ", "BP"};
  const std::map<std::string, SharePrice, std::less<>> previous = {{"VOD", 640}, {"SQZ", 4}, {"BP", 480}};
  const MarketDate date = makeMarketDate({2026, 12, 16});
  const provider::ProviderDay day = provider::readProviderDay(text, date, {}, previous, rules);
  if (day.kind != provider::ProviderDay::Kind::Prices) return;
  std::set<std::string> names;
  for (const priced::PriceEntry& entry : day.csv.entries) {
    FUZZ_CHECK(!entry.name.empty() && entry.name.size() <= std::size_t(NameWidth));
    FUZZ_CHECK(names.insert(entry.name).second);
    FUZZ_CHECK(entry.name == "VOD" || entry.name == "AZN" || entry.name == "SQZ" || entry.name == "BP");
  }
  for (const provider::HeldJump& held : day.held) {
    const auto before = previous.find(held.name);
    FUZZ_CHECK(before != previous.end());
    FUZZ_CHECK(held.keptQuarters == quarterCount(before->second));
  }
  for (const RecordedSplit& split : day.splits) {
    FUZZ_CHECK(split.date == date);
    checkRatio(split.ratio);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string problem;
  switch (data[0] % 3) {
    case 0:
      if (const auto instruments = provider::readInstruments(text, problem)) {
        FUZZ_CHECK(!instruments->empty());
        for (const auto& [code, instrument] : *instruments) FUZZ_CHECK(!code.empty());
      } else {
        FUZZ_CHECK(!problem.empty());
      }
      break;
    case 1:
      if (const auto splits = provider::readProviderSplits(text, makeMarketDate({2026, 12, 16}), problem))
        for (const auto& [code, ratio] : *splits) checkRatio(ratio);
      else
        FUZZ_CHECK(!problem.empty());
      break;
    default:
      checkDay(text);
  }
  return 0;
}
