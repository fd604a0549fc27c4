// Splits and consolidations of a share: the ratio of new shares for old, the market day
// from which prices are in the new units, the service folder's record of them
// ("splits.csv": date, share, new, old) and what one does to the share's stored prices.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/price_store.h"

namespace tarnwick {

// new shares for old: a 2-for-1 split is 2/1, a 1-for-10 consolidation 1/10.
struct SplitRatio {
  std::uint32_t newShares = 1, oldShares = 1;
  friend bool operator==(const SplitRatio&, const SplitRatio&) = default;
};

// "2-for-1 split", "1-for-10 consolidation".
std::string splitRatioText(SplitRatio ratio);
// What a price before the split is multiplied by (Windows-1252): "\xD7" "10" for a
// 1-for-10 consolidation, "\xF7" "2" for a 2-for-1 split, "\xD7" "2/3" for 3-for-2.
std::string priceFactorText(SplitRatio ratio);

struct RecordedSplit {
  MarketDate date = 0;  // the first market day priced in the new units
  std::string share;    // Windows-1252, as stored
  SplitRatio ratio;
  friend bool operator==(const RecordedSplit&, const RecordedSplit&) = default;
};

constexpr const char* SplitsFileName = "splits.csv";
constexpr const char* SplitsHeader = "Date,Share,New,Old\n";
// Where a web host of day files publishes the record, beside the day files.
constexpr const char* SplitsWebPath = "/Prices/splits.csv";

// A line of splits.csv: "2026-12-16,KGF,1,10\n" (the name in UTF-8, without padding).
std::string splitRecordLine(const RecordedSplit& split);

// Every line of splits.csv after its header, each share as a padded name slot; nullopt,
// with the line and why in `problem`, when any line does not read. A share's name may
// hold commas: the date is the first field and the ratio the last two.
std::optional<std::vector<RecordedSplit>> readRecordedSplits(std::string_view csv, std::string& problem);

// A price times old/new to the nearest quarter penny, an exact half to the even quarter;
// never below a quarter penny, since 0 means no price. nullopt past 16383¾p.
std::optional<SharePrice> priceAfterSplit(SharePrice price, SplitRatio ratio);

// What a split did to the store.
struct PriceSplit {
  enum class Effect { Adjusted, NoSuchShare, NoEarlierPrice, TooHigh };
  Effect effect = Effect::NoSuchShare;
  int prices = 0;  // prices changed
};

// For a person (Windows-1252): "KGF: 1-for-10 consolidation from 16/12/26: 498 earlier
// prices x10", or why the prices were left as they were.
std::string priceSplitText(const RecordedSplit& split, const PriceSplit& result);

// Puts every price of the share on a market day before the split's day into the new
// units. A share whose adjusted prices would not fit is left as it was (TooHigh).
PriceSplit adjustPricesForSplit(PriceStore& store, const RecordedSplit& split);

}  // namespace tarnwick
