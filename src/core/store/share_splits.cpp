/*
 * Reads the splits.csv record into RecordedSplit values, writes one back as a line, words a split
 * and its outcome in Windows-1252, and rescales a share's stored prices. readRecordedSplits checks
 * the header, then hands each later line to readSplitLine, which reduces the ratio by its greatest
 * common divisor. adjustPricesForSplit works out every new price with priceAfterSplit before
 * writing any, so one price that would not fit leaves the whole row as it was.
 */
#include "core/store/share_splits.h"

#include <numeric>

#include "core/store/price_text.h"
#include "core/text/calendar.h"
#include "core/text/windows1252.h"

namespace tarnwick {

namespace {

// Trims only the end, so a CRLF line and a padded name slot both lose their trailing blanks.
std::string_view withoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// A count of shares from 1 to a million, digits only.
std::optional<std::uint32_t> shareCount(std::string_view text) {
  // Seven digits at most keeps the value within int; the digit test refuses the sign and leading
  // blanks that parseWholeNumber alone would accept.
  if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  const auto count = parseWholeNumber(text);
  if (!count || *count < 1 || *count > 1000000) return std::nullopt;
  return std::uint32_t(*count);
}

// One line after the header; nullopt when it is no split.
std::optional<RecordedSplit> readSplitLine(std::string_view line) {
  const std::size_t firstComma = line.find(',');
  const std::size_t lastComma = line.rfind(',');
  // Three commas are needed: the date before the first, the ratio after the last two, and the name
  // between, which may itself hold commas.
  if (firstComma == std::string_view::npos || lastComma == firstComma) return std::nullopt;
  // lastComma is greater than firstComma here, so lastComma - 1 cannot wrap.
  const std::size_t middleComma = line.rfind(',', lastComma - 1);
  if (middleComma == firstComma) return std::nullopt;
  const auto date = parseIsoDate(line.substr(0, firstComma));
  const auto name = utf8ToWindows1252(line.substr(firstComma + 1, middleComma - firstComma - 1));
  const auto newShares = shareCount(line.substr(middleComma + 1, lastComma - middleComma - 1));
  const auto oldShares = shareCount(line.substr(lastComma + 1));
  if (!date || date->year < 2000 || date->year > 2127 || !name || name->empty() || name->size() > NameWidth ||
      !newShares || !oldShares || *newShares == *oldShares)
    return std::nullopt;
  // Reduced so that equal ratios compare equal: 4,2 and 2,1 both become 2/1.
  const std::uint32_t common = std::gcd(*newShares, *oldShares);
  return RecordedSplit{makeMarketDate(*date), padName(*name), {*newShares / common, *oldShares / common}};
}

}  // namespace

std::string splitRatioText(SplitRatio ratio) {
  return std::to_string(ratio.newShares) + "-for-" + std::to_string(ratio.oldShares) +
         (ratio.newShares > ratio.oldShares ? " split" : " consolidation");
}

std::string priceFactorText(SplitRatio ratio) {
  if (ratio.newShares == 1) return "\xD7" + std::to_string(ratio.oldShares);
  if (ratio.oldShares == 1) return "\xF7" + std::to_string(ratio.newShares);
  return "\xD7" + std::to_string(ratio.oldShares) + "/" + std::to_string(ratio.newShares);
}

std::string priceSplitText(const RecordedSplit& split, const PriceSplit& result) {
  const SplitRatio ratio = split.ratio;
  const std::string factor = priceFactorText(ratio);
  const std::string what = std::string(withoutTrailingBlanks(split.share)) + ": " + splitRatioText(ratio) + " from " +
                           marketDateText(split.date) + ": ";
  switch (result.effect) {
    case PriceSplit::Effect::Adjusted:
      return what + std::to_string(result.prices) + " earlier price" + (result.prices == 1 ? "" : "s") + " " + factor;
    case PriceSplit::Effect::NoEarlierPrice:
      return what + "no earlier price to adjust";
    case PriceSplit::Effect::TooHigh:
      return what + "left as it was, since its earlier prices " + factor + " would pass " + priceText(HighestPrice) +
             "p";
    case PriceSplit::Effect::NoSuchShare:
      break;
  }
  // NoSuchShare breaks out of the switch to reach this text.
  return what + "not in this market";
}

std::string splitRecordLine(const RecordedSplit& split) {
  return isoDateText(split.date) + "," + windows1252ToUtf8(withoutTrailingBlanks(split.share)) + "," +
         std::to_string(split.ratio.newShares) + "," + std::to_string(split.ratio.oldShares) + "\n";
}

std::optional<std::vector<RecordedSplit>> readRecordedSplits(std::string_view csv, std::string& problem) {
  // A UTF-8 byte order mark is dropped so the header still matches.
  if (csv.starts_with("\xEF\xBB\xBF")) csv.remove_prefix(3);
  std::vector<RecordedSplit> splits;
  for (int number = 1; !csv.empty(); ++number) {
    const std::size_t end = csv.find('\n');
    const std::string_view line = withoutTrailingBlanks(csv.substr(0, end));
    // A last line without "\n" gives npos, and the rest of the text is consumed.
    csv.remove_prefix(end == std::string_view::npos ? csv.size() : end + 1);
    if (number == 1) {
      if (line != withoutTrailingBlanks(SplitsHeader)) {
        problem = "the first line is not \"Date,Share,New,Old\"";
        return std::nullopt;
      }
      continue;
    }
    // Blank lines are skipped but still counted, so `problem` numbers a line as an editor does.
    if (line.empty()) continue;
    const auto split = readSplitLine(line);
    if (!split) {
      problem = "line " + std::to_string(number) + " is no split (date,share,new,old)";
      return std::nullopt;
    }
    splits.push_back(*split);
  }
  return splits;
}

std::optional<SharePrice> priceAfterSplit(SharePrice price, SplitRatio ratio) {
  // Works in quarter pennies in 64 bits: at most 65535 quarters times a million old shares fits.
  // For 10p in a 3-for-2 split: 40 × 2 = 80, 80 / 3 = 26 remainder 2, and 4 > 3 rounds up to 27
  // quarters, 6¾p.
  const std::uint64_t scaled = std::uint64_t(quarterCount(price)) * ratio.oldShares;
  std::uint64_t quarters = scaled / ratio.newShares;
  const std::uint64_t remainder = scaled % ratio.newShares;
  // An exact half (2 × remainder equal to newShares) goes up only from an odd quotient, which
  // gives the even neighbour.
  if (2 * remainder > ratio.newShares || (2 * remainder == ratio.newShares && quarters % 2 == 1)) ++quarters;
  // A price that rounds to nothing becomes ¼p, since 0 would read as no price.
  if (quarters == 0) quarters = 1;
  if (!priceFits(quarters)) return std::nullopt;
  return priceOfQuarters(quarters);
}

PriceSplit adjustPricesForSplit(PriceStore& store, const RecordedSplit& split) {
  const auto slot = findShare(store, padName(split.share));
  if (!slot) return {};
  auto row = store.row(*slot);
  std::vector<std::pair<int, SharePrice>> adjusted;
  for (int day = 0; day < DayCount; ++day) {
    const MarketDate date = store.DayDates[std::size_t(day)];
    // Skips empty day slots (date 0), days from the split on, and days without a price.
    if (date == 0 || date >= split.date || row[std::size_t(day)] == 0) continue;
    const auto price = priceAfterSplit(row[std::size_t(day)], split.ratio);
    // Returns before any price is written, so the row keeps its old prices.
    if (!price) return {PriceSplit::Effect::TooHigh, 0};
    adjusted.emplace_back(day, *price);
  }
  if (adjusted.empty()) return {PriceSplit::Effect::NoEarlierPrice, 0};
  for (const auto& [day, price] : adjusted) row[std::size_t(day)] = price;
  return {PriceSplit::Effect::Adjusted, int(adjusted.size())};
}

}  // namespace tarnwick
