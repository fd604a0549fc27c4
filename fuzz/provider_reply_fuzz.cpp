// What a market-data provider sends the evening fetch: the exchange's instrument list, the
// day's splits and the day's prices of a whole exchange; and the service's record of
// splits that a download reads from the web host and applies to the store.
//
// Input: one byte that chooses the reader (modulo 4), then the text it reads.
//
// An instrument list holds codes with a type; a split is never 1 for 1 and never nought;
// a day keeps only the shares the list keeps (or the market holds), each once, under a name
// a slot holds; a held jump keeps the day before's price; a split of the day is of a
// share the day priced. A recorded split names a padded slot; applied, it changes only
// prices before its day, and a price stays a price (never 0) and no price stays none.

#include <cstdint>
#include <set>
#include <string_view>

#include "core/download/download_splits.h"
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

// Two shares over the last five market days, the first of them before the download.
void checkRecord(std::string_view text) {
  std::string problem;
  const auto splits = readRecordedSplits(text, problem);
  if (!splits) {
    FUZZ_CHECK(!problem.empty());
    return;
  }
  PriceStore store;
  for (const char* name : {"KGF", "AA"}) store.addShare(name);
  for (int day = 0; day < 5; ++day) {
    store.DayDates[std::size_t(DayCount - 5 + day)] = makeMarketDate({2026, 12, 10 + day});
    store.row(0)[std::size_t(DayCount - 5 + day)] = SharePrice(410 + day);
    store.row(1)[std::size_t(DayCount - 5 + day)] = day == 2 ? 0 : priceOfQuarters(1 + 5000 * std::uint64_t(day));
  }
  for (const RecordedSplit& split : *splits) {
    checkRatio(split.ratio);
    FUZZ_CHECK(split.share.size() == std::size_t(NameWidth));
  }
  const PriceStore before = store;
  const DownloadSplits applied = applyDownloadSplits(store, before.DayDates[DayCount - 5], *splits);
  FUZZ_CHECK(applied.applied.size() <= applied.lines.size());
  for (int slot = 0; slot < 2; ++slot)
    for (int day = 0; day < DayCount; ++day) {
      const SharePrice was = before.row(slot)[std::size_t(day)], is = store.row(slot)[std::size_t(day)];
      FUZZ_CHECK((was == 0) == (is == 0));
      if (day == DayCount - 1) FUZZ_CHECK(was == is);  // no split is dated after the latest day
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string problem;
  switch (data[0] % 4) {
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
    case 2:
      checkDay(text);
      break;
    default:
      checkRecord(text);
  }
  return 0;
}
