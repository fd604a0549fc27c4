/*
 * Reads the provider's splits for one date and infers a ratio from a price jump. Each side of the
 * slash is read as whole millionths, and the two are reduced by their greatest common divisor.
 * ratioOfJump rounds a price factor to a likely split size.
 */
#include "feed/provider/splits.h"

#include <cmath>
#include <numeric>

#include "core/store/price_text.h"
#include "core/text/ascii.h"
#include "core/text/calendar.h"
#include "core/text/windows1252.h"
#include "feed/csv/csv_fields.h"
#include "feed/csv/price_csv.h"
#include "feed/history/exact_price.h"

namespace tarnwick::provider {
namespace {

// A decimal number as a whole count of millionths; nullopt for anything else.
std::optional<std::uint64_t> millionths(std::string_view text) {
  const history::PriceField field = history::readPriceField(text);
  if (field.kind != history::PriceField::Kind::Price || field.mark != history::PriceMark::None) return std::nullopt;
  // At most six decimals and a non-zero value, so 1.5 becomes 1,500,000 millionths.
  if (field.decimals > 6 || field.value.digits == 0) return std::nullopt;
  if (field.value.exponent > 6) return std::nullopt;
  std::uint64_t value = field.value.digits;
  for (int e = 0; e < field.value.exponent + 6; ++e) value *= 10;
  if (value > (std::uint64_t(1) << 50)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<SplitRatio> readSplitRatio(std::string_view text) {
  text = priced::trimBlanks(text);
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto newShares = millionths(text.substr(0, slash)), oldShares = millionths(text.substr(slash + 1));
  if (!newShares || !oldShares) return std::nullopt;
  // "1.000000/10.000000" gives 1,000,000 and 10,000,000, reduced by 1,000,000 to 1/10; "3/2"
  // likewise reduces to 3/2.
  const std::uint64_t divisor = std::gcd(*newShares, *oldShares);
  const std::uint64_t n = *newShares / divisor, o = *oldShares / divisor;
  // A ratio of 1 is no split. Terms above a million after reducing are refused, which also keeps
  // them within 32 bits.
  if (n == o || n > 1000000 || o > 1000000) return std::nullopt;
  return SplitRatio{std::uint32_t(n), std::uint32_t(o)};
}

std::optional<std::map<std::string, SplitRatio, std::less<>>> readProviderSplits(std::string_view csv, MarketDate date,
                                                                                 std::string& problem) {
  if (csv.starts_with("\xEF\xBB\xBF")) csv.remove_prefix(3);
  priced::CsvFields fields;
  std::map<std::string, SplitRatio, std::less<>> splits;
  if (priced::trimBlanks(csv).empty()) return splits;  // no split anywhere that day
  if (!fields.split(priced::takeLine(csv))) {
    problem = "the first line of the splits does not read";
    return std::nullopt;
  }
  const auto code = priced::columnNamed(fields, "code"), day = priced::columnNamed(fields, "date"),
             split = priced::columnNamed(fields, "split");
  if (!code || !day || !split) {
    problem = "the splits need Code, Date and Split columns";
    return std::nullopt;
  }
  for (int line = 2; !csv.empty(); ++line) {
    const std::string_view text = priced::takeLine(csv);
    if (priced::trimBlanks(text).empty()) continue;
    // Too few fields, a date that is not ISO or a ratio that does not read rejects the whole list,
    // even on a row of another day.
    const auto when = fields.split(text) && fields.size() > std::max({*code, *day, *split}) ? parseIsoDate(fields[*day])
                                                                                            : std::nullopt;
    const auto ratio = when ? readSplitRatio(fields[*split]) : std::nullopt;
    if (!ratio) {
      problem = "line " + std::to_string(line) + " of the splits does not read";
      return std::nullopt;
    }
    // Only rows of the asked date are kept, and a code given twice keeps its later ratio.
    if (makeMarketDate(*when) == date) splits[std::string(fields[*code])] = *ratio;
  }
  return splits;
}

SplitRatio ratioOfJump(double before, double after) {
  const bool up = after > before;
  // The factor is at least 1 whichever way the price moved.
  const double factor = up ? after / before : before / after;
  double whole = std::round(factor);
  // Steps are tried largest first, and the first round multiple within 5% wins. A factor of 97.7
  // gives 100 at step 50. A factor of 31 misses at 50 and 25 and gives 30 at step 10.
  for (const double step : {50.0, 25.0, 10.0, 5.0}) {
    const double round = std::round(factor / step) * step;
    if (round > 0 && std::abs(factor - round) <= round * 0.05) {
      whole = round;
      break;
    }
  }
  // A factor near 1 rounds to 1 or 0 at every step, so every step is skipped; the ratio is raised
  // to at least 2.
  const auto ratio = std::uint32_t(std::max(2.0, whole));
  // A fall is a split, ratio/1 as new over old; a rise is a consolidation, 1/ratio. So 640 falling
  // to 6.55 gives 100/1.
  return up ? SplitRatio{1, ratio} : SplitRatio{ratio, 1};
}

}  // namespace tarnwick::provider
