/*
 * Turns a provider's reply for one date into a day price list. readProviderDay rejects web pages
 * and unreadable CSV and keeps only rows of the date. When a list is given it sorts those rows by
 * the instrument rule. It converts pounds to pence and applies the split and held-jump rules
 * before adding each price to a DayPriceList.
 */
#include "feed/provider/provider_day.h"

#include "core/store/price_text.h"
#include "feed/history/exact_price.h"
#include "feed/history/history_file.h"
#include "feed/import/share_names.h"
#include "feed/import/unit_slips.h"
#include "feed/provider/instruments.h"

namespace tarnwick::provider {
namespace {

bool looksLikeWebPage(std::string_view body) {
  // After any byte-order mark and leading whitespace, a '<' marks a web page; an empty body is not
  // taken for one.
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  const std::size_t first = body.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && body[first] == '<';
}

// The canonical name the share is stored under (Windows-1252); empty when it cannot be.
std::string storedNameOf(std::string_view given, const priced::DayNames& names) {
  const importer::ResolvedName stored = importer::resolveName(given, names.renames, names.keepSuffix);
  return stored.name ? priced::canonicalName(*stored.name) : std::string();
}

// The price the share had the day before, by the name it is stored under.
std::optional<SharePrice> previousPrice(std::string_view given, const priced::DayNames& names,
                                        const std::map<std::string, SharePrice, std::less<>>& previous) {
  const auto found = previous.find(storedNameOf(given, names));
  // A stored price of zero counts as no price, so no jump is measured against it.
  if (found == previous.end() || found->second == 0) return std::nullopt;
  return found->second;
}

}  // namespace

ProviderDay readProviderDay(std::string_view body, MarketDate date, const priced::DayNames& names,
                            const std::map<std::string, SharePrice, std::less<>>& previous, const DayRules& rules) {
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
    // Counted before any rule leaves the row out, so a day whose rows are all left out is still
    // not NoRows.
    ++rowsOfTheDay;
    const std::string& given = file.shares[row.share].name;
    const std::string stored = storedNameOf(given, names);
    bool pounds = row.mark == history::PriceMark::Pounds || row.declared == history::PriceMark::Pounds;
    if (rules.instruments) {
      const InstrumentVerdict verdict = judge(given, *rules.instruments, rules.rule);
      const bool inMarket = rules.market.contains(stored);
      if (verdict.kind == InstrumentVerdict::Kind::Unknown) day.unknownCodes.push_back(given);
      if (verdict.kind != InstrumentVerdict::Kind::Kept) {
        // A share of the market is kept whatever the list now calls it, but never at a
        // price in a currency the prices file cannot hold.
        const bool storable = verdict.inPenceOrPounds || verdict.kind == InstrumentVerdict::Kind::Unknown;
        // An Unknown code counts as storable; a listed one does only in pence or pounds.
        if (!inMarket || !storable) {
          day.leftOut.push_back({given, verdict.group});
          continue;
        }
        day.keptOther.push_back({given, verdict.group});
      }
      pounds = pounds || verdict.inPounds;
    }
    // An explicit pence mark on the row wins over any pounds flag; otherwise 6.17 read as pounds
    // is stored as 617.
    history::ExactPrice price = pounds && row.mark != history::PriceMark::Pence ? row.price.timesHundred() : row.price;
    if (const auto split = rules.splits.find(given); split != rules.splits.end()) {
      day.splits.push_back({date, stored, split->second});
    } else if (const auto before = previousPrice(given, names, previous)) {
      const double read = price.approximate();
      const auto held = rules.held.find(stored);
      // The jump is measured against the day before's stored price, which after a held day is the
      // kept price. The confirmation compares with the price read on the held day.
      const bool jump = importer::stepBetween(priceValue(*before), read) != importer::Step::Ordinary;
      const bool confirms =
          held != rules.held.end() && importer::stepBetween(double(held->second) / 4, read) == importer::Step::Ordinary;
      // Yesterday's jump was held and today's price is still near it. The move becomes a split at
      // the ratio ratioOfJump rounds to, and the price stands as read.
      if (jump && confirms) {
        day.splits.push_back({date, stored, ratioOfJump(priceValue(*before), read)});
        day.confirmed.push_back(stored);
      } else if (jump) {
        day.held.push_back({stored, history::quarterPence(price), quarterCount(*before)});
        // The price becomes the day before's, quarterCount times 25 hundredths: 2560 quarters give
        // 640.00.
        price = {quarterCount(*before) * 25, -2, false};
      } else if (held != rules.held.end()) {
        day.slips.push_back(stored);
      }
    }
    priced::PriceReading reading;
    // A price storedPrice does not accept is passed on as its quarter-pence count instead.
    if (const auto kept = history::storedPrice(price))
      reading.price = kept;
    else
      reading.tooLargeQuarters = history::quarterPence(price);
    list.add(given, reading, row.line);
  }
  day.csv = list.take();
  // Errors from the list make the day Refused even when rows were read.
  day.kind = rowsOfTheDay == 0        ? ProviderDay::Kind::NoRows
             : day.csv.errors.empty() ? ProviderDay::Kind::Prices
                                      : ProviderDay::Kind::Refused;
  return day;
}

}  // namespace tarnwick::provider
