#include "feed/provider/provider_day.h"

#include "core/store/price_text.h"
#include "feed/history/exact_price.h"
#include "feed/history/history_file.h"
#include "feed/import/share_names.h"
#include "feed/import/unit_slips.h"

namespace tarnwick::provider {
namespace {

bool looksLikeWebPage(std::string_view body) {
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  const std::size_t first = body.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && body[first] == '<';
}

// The price the share had the day before, by the name it is stored under.
std::optional<SharePrice> previousPrice(std::string_view given, const priced::DayNames& names,
                                        const std::map<std::string, SharePrice, std::less<>>& previous) {
  const importer::ResolvedName stored = importer::resolveName(given, names.renames, names.keepSuffix);
  if (!stored.name) return std::nullopt;
  const auto found = previous.find(priced::canonicalName(*stored.name));
  if (found == previous.end() || found->second == 0) return std::nullopt;
  return found->second;
}

}  // namespace

ProviderDay readProviderDay(std::string_view body, MarketDate date, const priced::DayNames& names,
                            const std::map<std::string, SharePrice, std::less<>>& previous) {
  ProviderDay day;
  if (looksLikeWebPage(body)) {
    day.kind = ProviderDay::Kind::NotCsv;
    day.problem = "the provider sent a web page, not a CSV of prices";
    return day;
  }
  const history::HistoryFile file = history::readHistoryFile("reply.csv", body, history::DateOrder::DayFirst);
  if (!file.problems.empty()) {
    day.kind = ProviderDay::Kind::Refused;
    for (const importer::ImportProblem& problem : file.problems.first())
      day.csv.errors.push_back("line " + std::to_string(problem.line) + ": " + problem.message);
    return day;
  }
  priced::DayPriceList list(names);
  std::size_t rowsOfTheDay = 0;
  for (const history::HistoryRow& row : file.rows) {
    if (row.date != date) continue;
    ++rowsOfTheDay;
    const std::string& given = file.shares[row.share].name;
    history::ExactPrice price = row.mark == history::PriceMark::Pounds ? row.price.timesHundred() : row.price;
    if (const auto before = previousPrice(given, names, previous)) {
      const importer::Step step = importer::stepBetween(priceValue(*before), price.approximate());
      if (step != importer::Step::Ordinary) {
        const history::ExactPrice kept = step == importer::Step::Up ? price.hundredth() : price.timesHundred();
        day.putBack.push_back({std::string(given), history::quarterPence(price), history::quarterPence(kept)});
        price = kept;
      }
    }
    priced::PriceReading reading;
    if (const auto stored = history::storedPrice(price))
      reading.price = stored;
    else
      reading.tooLargeQuarters = history::quarterPence(price);
    list.add(given, reading, row.line);
  }
  day.csv = list.take();
  day.kind = rowsOfTheDay == 0        ? ProviderDay::Kind::NoRows
             : day.csv.errors.empty() ? ProviderDay::Kind::Prices
                                      : ProviderDay::Kind::Refused;
  return day;
}

}  // namespace tarnwick::provider
