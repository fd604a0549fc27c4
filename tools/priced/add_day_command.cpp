/*
 * Turns a CSV of one day's closing prices, with optional revisions of the day before, into a new
 * day file of a service folder. runAddDay checks the date with dateRefusal, gathers the renames
 * with dayNames and reads each CSV through readCsvFile. It then hands the entries to
 * addDayEntries, which plans the day with planDay and applies the delisting guard. After the guard
 * it either describes the day on a dry run or writes it with writeDay. Every refusal is written to
 * the error stream and becomes exit status 1.
 */
#include "tools/priced/add_day_command.h"

#include <algorithm>
#include <ostream>
#include <span>
#include <vector>

#include "core/store/generation_file.h"
#include "core/store/price_text.h"
#include "core/text/market_calendar.h"
#include "core/text/windows1252.h"
#include "feed/history/exact_price.h"
#include "feed/import/import_history.h"
#include "feed/service/service_folder.h"
#include "tools/priced/priced_messages.h"

namespace tarnwick::priced {

// Each share gets its own "place:line: ..." line naming the CSV line it came from, so a file with
// three oversized prices yields three lines; the caller goes on with the day regardless.
void reportTooLarge(std::ostream& err, const std::string& place, const std::vector<TooLargePrice>& shares) {
  for (const TooLargePrice& share : shares) {
    const std::string name = windows1252ToUtf8(share.name);
    err << place << ":" << share.line << ": " << history::beyondTheFileText(name, share.quarters) << ", so " << name
        << " is left without a price on this day\n";
  }
}

std::optional<DayNames> dayNames(const AddDayOptions& options, std::ostream& err) {
  DayNames names;
  names.keepSuffix = options.keepSuffix;
  // The kept copy is always looked for in the service folder, even with --renames, because that is
  // where a given file is copied to.
  const std::filesystem::path kept = options.days / RenamesFileName;
  std::error_code error;
  const std::filesystem::path& source = options.renames ? *options.renames : kept;
  // With no --renames and no kept copy there is nothing to read: the names carry only the suffix
  // choice and an empty set of renames.
  if (!options.renames && !std::filesystem::exists(kept, error)) return names;
  importer::ImportOptions read;
  const importer::ProblemList problems = importer::addRenamesFile(read, source);
  // Any problem refuses the whole day, but only the first one is quoted, so a file with several
  // mistakes may take several runs to correct.
  if (!problems.empty()) {
    reportProblem(err,
                  "correct the renames in " + source.string() + ": " + importer::problemText(problems.first().front()));
    return std::nullopt;
  }
  for (auto& [given, stored] : read.rules.renames) names.renames.emplace(given, stored);
  // A given file is copied byte for byte over the kept copy, so later days read the same renames
  // without --renames; a dry run reads it but leaves the folder as it was.
  if (options.renames && !options.dryRun) {
    const auto bytes = readWholeFile(source);
    // The day is refused when the given file cannot be read a second time or replaceFile reports a
    // problem, even though its renames were read.
    if (!bytes || replaceFile(kept, *bytes)) {
      reportProblem(err, "cannot keep the renames as " + kept.string());
      return std::nullopt;
    }
  }
  return names;
}

namespace {

namespace fs = std::filesystem;

// The most shares a day may take off the market without --allow-delistings, however
// large the market.
constexpr std::size_t MostLeavingUnasked = 50;
// The widest price, "16383¾", and a gap before it.
constexpr std::size_t PriceWidth = 8;

// Reads the whole file, then parses it: any parse error or too-long name refuses the file, while
// prices too large for the file only produce notes and their entries are still returned.
std::optional<std::vector<PriceEntry>> readCsvFile(const fs::path& path, PriceUnit unit, const DayNames& names,
                                                   std::ostream& err) {
  const auto bytes = readWholeFile(path);
  if (!bytes) {
    reportProblem(err, "cannot read " + path.string());
    return std::nullopt;
  }
  // The bytes are passed to the parser unconverted; names stay in Windows-1252 and are only
  // converted to UTF-8 when printed.
  CsvResult csv =
      parsePriceCsv(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), unit, names);
  if (!csv.errors.empty()) {
    reportProblems(err, csv.errors, path.string() + ": ");
    return std::nullopt;
  }
  // Long names are refused rather than shortened, because a shortened name would not match the
  // share's earlier days.
  if (!csv.longNames.empty()) {
    reportProblem(err, "give these names short ones of at most " + std::to_string(NameWidth) +
                           " characters in a --renames FILE of OLD=NEW lines: the prices file holds no longer name, "
                           "and a name cut short would start a new share");
    reportProblems(err, csv.longNames, path.string() + ": ");
    return std::nullopt;
  }
  reportTooLarge(err, path.string(), csv.tooLarge);
  return std::move(csv.entries);
}

// The first ten names, for the one-line summary of a day written.
std::string someNames(const std::vector<std::string>& names) {
  std::string text;
  // With 12 names the text is the first ten joined by ", " and then ", ..."; with ten or fewer
  // there is no ellipsis.
  for (std::size_t i = 0; i < names.size() && i < 10; ++i) text += (i ? ", " : "") + windows1252ToUtf8(names[i]);
  if (names.size() > 10) text += ", ...";
  return text;
}

// A name padded to the width of a name slot, so that the prices after it line up.
std::string paddedName(const std::string& name) { return windows1252ToUtf8(padName(name)); }

void listNames(std::ostream& out, const std::string& title, const std::vector<std::string>& names) {
  // An empty list prints only "Title (0)", with no colon and no lines under it.
  out << title << " (" << names.size() << ")" << (names.empty() ? "" : ":") << '\n';
  for (const std::string& name : names) out << "  " << windows1252ToUtf8(name) << '\n';
}

void listPrices(std::ostream& out, const std::string& title, std::span<const PriceEntry> entries) {
  std::size_t unpriced = 0;
  // A price of 0 counts as without a price, so 40 entries with two zeros print "(40, 2 without a
  // price)".
  for (const PriceEntry& entry : entries) unpriced += entry.price == 0;
  out << title << " (" << entries.size();
  if (unpriced > 0) out << ", " << unpriced << " without a price";
  out << ")" << (entries.empty() ? "" : ":") << '\n';
  for (const PriceEntry& entry : entries) {
    // Right-aligned while still one byte a character, so that the pence line up.
    const std::string price = priceText(entry.price);
    // A 5-byte price gets 3 spaces; std::min makes a price wider than PriceWidth get none instead
    // of letting the size_t subtraction wrap around.
    out << "  " << paddedName(entry.name) << std::string(PriceWidth - std::min(price.size(), PriceWidth), ' ')
        << windows1252ToUtf8(price) << '\n';
  }
}

// What the day would do, for a person to check before it is written: the shares leaving
// and joining, then every price in the order of the CSV.
void describeDay(std::ostream& out, const AddDayOptions& options, const PlannedDay& plan,
                 std::span<const PriceEntry> prices, std::span<const PriceEntry> revisions) {
  out << "Dry run: nothing is written to " << options.days.string() << '\n';
  out << "Date: " << isoDateText(plan.date) << " (" << weekdayName(marketDateParts(plan.date)) << ")\n";
  out << "Listed shares: " << plan.listedBefore << " before the day, " << plan.day.listing.size() << " after\n";
  listNames(out, "Leaving the market", plan.day.delisted);
  listNames(out, "New shares", plan.day.added);
  if (!revisions.empty()) listPrices(out, "Revised prices of the day before", revisions);
  listPrices(out, "Prices", prices);
}

void summariseDay(std::ostream& out, const AddedDay& added) {
  out << added.file.string() << ": " << added.shareCount << " listed shares, " << added.bodyBytes << " bytes";
  if (!added.delisted.empty()) out << "; " << added.delisted.size() << " delisted: " << someNames(added.delisted);
  if (!added.added.empty()) out << "; " << added.added.size() << " new: " << someNames(added.added);
  if (added.revisions > 0) out << "; " << added.revisions << " revised";
  out << '\n';
}

}  // namespace

std::optional<std::string> tooManyLeaving(std::size_t leaving, std::size_t listed) {
  // The tenth is tested first: with 300 listed, 31 leaving gives 310 > 300, "more than a tenth";
  // with 1000 listed, 60 leaving passes the tenth (600 ≤ 1000) but exceeds 50. Multiplying avoids
  // the rounding of listed / 10.
  if (10 * leaving > listed) return "more than a tenth";
  if (leaving > MostLeavingUnasked) return "more than " + std::to_string(MostLeavingUnasked);
  return std::nullopt;
}

std::optional<std::string> dateRefusal(MarketDate date, const CalendarDate& today, bool force) {
  const std::string dateText = isoDateText(date);
  const CalendarDate day = marketDateParts(date);
  // Weekends are refused even with force, which lifts only the bank-holiday check below.
  if (!isWeekday(day))
    return "give the date of the market day the prices are for: " + dateText + " is a " + weekdayName(day) +
           ", and markets do not trade at weekends";
  if (!force && isBankHoliday(day))
    return "give the date of the market day the prices are for: " + dateText +
           " is a bank holiday, when the London market does not trade (--force adds it all the same, for a day "
           "it opened)";
  // Today itself is accepted; only a date strictly after it is refused.
  if (date > makeMarketDate(today))
    return "give the date of a market day that has ended: " + dateText + " is after today, " + isoDateText(today);
  return std::nullopt;
}

int addDayEntries(const AddDayOptions& options, const std::vector<PriceEntry>& prices,
                  const std::vector<PriceEntry>& revisions, const std::string& pricesSource, std::ostream& out,
                  std::ostream& err) {
  // planDay works against the folder's existing days; nothing is written until writeDay below.
  PlannedDay plan = planDay(options.days, options.date, prices, revisions);
  if (!plan.outcome.ok) {
    reportProblems(err, plan.outcome.errors);
    return 1;
  }
  // The description comes before the delisting guard, so a dry run that is then refused still
  // shows which shares would leave.
  if (options.dryRun) describeDay(out, options, plan, prices, revisions);

  const std::size_t leaving = plan.day.delisted.size();
  // The guard passes when tooManyLeaving returns nullopt, or whatever it returns when
  // --allow-delistings is given.
  if (const auto reason = tooManyLeaving(leaving, plan.listedBefore); reason && !options.allowDelistings) {
    reportProblem(err, "the day would take " + std::to_string(leaving) + " of " + std::to_string(plan.listedBefore) +
                           " listed shares off the market (" + *reason + "); check " + pricesSource +
                           " or give --allow-delistings");
    return 1;
  }
  // A dry run stops here with status 0, after the guard, so it is refused exactly when a real run
  // would be.
  if (options.dryRun) {
    out << "The day would be added as " << (options.days / dayFileName(options.date)).string() << '\n';
    return 0;
  }

  // The plan is moved into writeDay, whose result carries the counts and names summariseDay
  // prints.
  const AddedDay added = writeDay(options.days, std::move(plan));
  if (!added.outcome.ok) {
    reportProblems(err, added.outcome.errors);
    return 1;
  }
  summariseDay(out, added);
  return 0;
}

int runAddDay(const AddDayOptions& options, const CalendarDate& today, std::ostream& out, std::ostream& err) {
  // The date is checked before anything is read, so a wrong date is refused without touching the
  // folder.
  if (const auto refusal = dateRefusal(options.date, today, options.force)) {
    reportProblem(err, *refusal);
    return 1;
  }
  // dayNames runs before the CSVs are read and may already keep a given renames file, so a later
  // refusal of the prices still leaves those renames in the folder.
  const auto names = dayNames(options, err);
  if (!names) return 1;
  const auto prices = readCsvFile(options.prices, options.unit, *names, err);
  if (!prices) return 1;
  // Without REV.csv the revisions stay empty, and the dry-run report then leaves out the revised
  // prices.
  std::vector<PriceEntry> revisions;
  if (options.revisions) {
    auto read = readCsvFile(*options.revisions, options.unit, *names, err);
    if (!read) return 1;
    revisions = std::move(*read);
  }
  // A delisting refusal names "PRICES.csv" as the file to check.
  return addDayEntries(options, *prices, revisions, "PRICES.csv", out, err);
}

}  // namespace tarnwick::priced
