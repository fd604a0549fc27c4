/*
 * Fetches closing prices from a provider and adds them to a service folder as day files: one date,
 * or with catch-up each market day after the folder's latest. runFetch reads each reply with
 * provider::readProviderDay, using an instrument list, the day's splits, the previous prices and
 * the held jumps. It passes the entries to addDayEntries. After each day is added it logs notes,
 * records splits and held jumps, and carries that day's prices, jumps and names forward for the
 * next. A check run only asks for the instrument list.
 */
#include "tools/priced/fetch_command.h"

#include <sys/stat.h>

#include <QUrlQuery>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <ostream>
#include <set>

#include "core/download/day_price_file.h"
#include "core/store/generation_file.h"
#include "core/store/price_text.h"
#include "core/text/market_calendar.h"
#include "core/text/windows1252.h"
#include "feed/history/exact_price.h"
#include "feed/provider/provider_day.h"
#include "feed/service/service_folder.h"
#include "tools/priced/add_day_command.h"
#include "tools/priced/fetch_records.h"
#include "tools/priced/priced_messages.h"

namespace tarnwick::priced {
namespace {

namespace fs = std::filesystem;

// ExitNothingNew is returned when no day was added and nothing failed, including a run stopped
// because the latest day's prices are not yet available.
constexpr int ExitAdded = 0, ExitFailed = 1, ExitNothingNew = 3;

// The token, from its file (which only its owner may read) or the environment; the
// reason when there is none to be had.
std::optional<std::string> readToken(const FetchOptions& options, const FetchContext& context, std::string& reason) {
  // With no --token-file a non-empty environment token is used; an empty one counts as none.
  if (!options.tokenFile) {
    if (context.environmentToken && !context.environmentToken->empty()) return context.environmentToken;
    reason = "give the provider's token in a file with --token-file FILE, or in TARNWICK_FETCH_TOKEN";
    return std::nullopt;
  }
  const fs::path& file = *options.tokenFile;
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    reason = "give a token file that exists: " + file.string() + " does not";
    return std::nullopt;
  }
  // 077 covers the group and other permission bits: any of them set, as in 640 or 604, refuses the
  // file, so only modes like 600 or 400 pass.
  if ((info.st_mode & 077) != 0) {
    reason = "make the token file readable by you alone (chmod 600 " + file.string() + "): others can read it now";
    return std::nullopt;
  }
  std::string text;
  if (!readWholeFileInto(file, text)) {
    reason = "check that the token file can be read: " + file.string() + " cannot";
    return std::nullopt;
  }
  std::string_view rest = text;
  // Only the first line counts, trimmed of blanks, so a trailing newline or later lines never
  // become part of the token.
  const std::string_view firstLine = trimBlanks(takeLine(rest));
  if (firstLine.empty()) {
    reason = "write the provider's token on the first line of " + file.string() + ": it is empty";
    return std::nullopt;
  }
  return std::string(firstLine);
}

bool needsToken(const FetchOptions& options) {
  // The bulk provider always takes a token; a csv-url template needs one only when it holds
  // "{token}", so a template without it runs with none.
  return options.provider == FetchOptions::Provider::BulkEndOfDay ||
         options.urlTemplate.find("{token}") != std::string::npos;
}

// The bulk provider's URL of `endpoint` for the exchange, with the token, the date when
// given, and `type` when given ("splits").
QUrl bulkUrl(const FetchOptions& options, const QString& endpoint, const std::string& token,
             std::optional<MarketDate> date, const QString& type = {}) {
  // Trailing slashes are dropped, so a base given as "B/" or "B//" still yields
  // "B/api/ENDPOINT/EXCHANGE".
  QString base = QString::fromStdString(options.baseUrl);
  while (base.endsWith('/')) base.chop(1);
  QUrl url(base + "/api/" + endpoint + "/" + QString::fromStdString(options.exchange));
  QUrlQuery query;
  query.addQueryItem("api_token", QString::fromStdString(token));
  if (date) query.addQueryItem("date", QString::fromStdString(isoDateText(*date)));
  if (!type.isEmpty()) query.addQueryItem("type", type);
  // Every bulk request asks for CSV, whether for prices, splits or the instrument list.
  query.addQueryItem("fmt", "csv");
  url.setQuery(query);
  return url;
}

QUrl requestUrl(const FetchOptions& options, MarketDate date, const std::string& token) {
  const QString iso = QString::fromStdString(isoDateText(date));
  // The bulk provider ignores the template; its date goes in as a query item instead.
  if (options.provider == FetchOptions::Provider::BulkEndOfDay)
    return bulkUrl(options, "eod-bulk-last-day", token, date);
  QString text = QString::fromStdString(options.urlTemplate);
  QString compact = iso;
  compact.remove('-');
  // {date} becomes the ISO text and {yyyymmdd} the same digits without hyphens, at each
  // appearance.
  text.replace("{date}", iso).replace("{yyyymmdd}", compact);
  // The token is percent-encoded first, so characters such as & or / in it cannot split or reshape
  // the URL.
  text.replace("{token}", QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(token))));
  return QUrl(text);
}

// The text with every appearance of the token shown as "…", for a message.
std::string withoutToken(std::string text, const std::string& token) {
  // An empty token returns at once: find("") would match at 0 and the loop below would never end.
  if (token.empty()) return text;
  // Each match becomes the three UTF-8 bytes of "…" and the search restarts from the beginning, so
  // every appearance is hidden.
  for (std::size_t at; (at = text.find(token)) != std::string::npos;) text.replace(at, token.size(), "\xE2\x80\xA6");
  return text;
}

// The London market days after `latest` up to `last`, at most MostDaysAtOnce.
std::vector<MarketDate> marketDaysBetween(MarketDate latest, MarketDate last) {
  std::vector<MarketDate> days;
  CalendarDate day = marketDateParts(latest);
  // The cap is tested before each step, so a folder far behind gets only its first MostDaysAtOnce
  // market days in one run; weekends and holidays are stepped over without counting.
  while (int(days.size()) < MostDaysAtOnce) {
    day = nextCalendarDay(day);
    const MarketDate date = makeMarketDate(day);
    // last itself is included; when latest is already at or past last the list is empty.
    if (date > last) break;
    if (isMarketDay(day)) days.push_back(date);
  }
  return days;
}

// Each listed share's price on the folder's latest day, from its day file (none when
// the folder was started from a prices file and has no day file yet).
std::map<std::string, SharePrice, std::less<>> latestPrices(const fs::path& folder, const Listing& listing) {
  std::map<std::string, SharePrice, std::less<>> prices;
  const auto bytes = readWholeFile(folder / dayFileName(listing.latest));
  // A missing day file, or one whose price count differs from the listing's names, gives an empty
  // map, so the next day is read with no previous prices.
  if (!bytes) return prices;
  const auto content = parseDayPriceFileListing(*bytes, int(listing.names.size()));
  if (!content || content->prices.size() != listing.names.size()) return prices;
  for (std::size_t i = 0; i < listing.names.size(); ++i) prices.emplace(listing.names[i], content->prices[i]);
  return prices;
}

// The reason a reply brought no usable body, for a message; nullopt when it did.
std::optional<std::string> replyProblem(const net::ProviderReply& reply, const std::string& shown) {
  using Outcome = net::ProviderReply::Outcome;
  // An Ok reply is still a problem when its content type mentions html, in any case, since a web
  // page is not the expected CSV.
  if (reply.outcome == Outcome::Ok)
    return reply.contentType.contains("html", Qt::CaseInsensitive)
               ? std::optional<std::string>("it sent a web page, not a CSV, for " + shown)
               : std::nullopt;
  if (reply.outcome == Outcome::Refused)
    return "the provider refused the token (" + std::to_string(reply.httpStatus) + ") for " + shown;
  if (reply.outcome == Outcome::NotFound) return shown + " is not there (404)";
  // Any other outcome reports the reply's own problem text.
  return reply.problem.toStdString();
}

// The exchange's instrument list: the folder's copy while it is less than a week old,
// else fetched and kept; nullopt, when none may be used, for the csv-url provider
// without --instruments (every line is then kept).
class InstrumentSource {
 public:
  InstrumentSource(const FetchOptions& options, const FetchContext& context, const std::string& token)
      : options_(options), context_(context), token_(token) {}

  // Always used for the bulk provider, and for csv-url only with --instruments; otherwise list()
  // returns nullptr.
  bool used() const { return options_.provider == FetchOptions::Provider::BulkEndOfDay || options_.instruments; }

  // The list, fetched anew when `refresh` (once a run) or when the copy is old; the
  // reason in `problem` when there is none to be had.
  const provider::Instruments* list(bool refresh, std::string& problem, std::vector<std::string>& notes) {
    if (!used()) return nullptr;
    // A cached list serves every call without refresh; after one fetch fetched_ stays true, so
    // later refreshes in the same run return the cache too.
    if (list_ && (!refresh || fetched_)) return &*list_;
    // A check only asks: it neither reads nor writes the folder.
    const bool useFolder = !options_.check;
    // A refresh, or a check run, skips the folder's copy; otherwise a copy within the 7-day limit
    // saves a request.
    std::optional<std::string> text = refresh || !useFolder ? std::nullopt : keptInstrumentList(options_.days, 7);
    if (!text) {
      std::string why;
      text = fetchList(why);
      // fetched_ is set even when the fetch fails, so a failing source is asked at most once a
      // run.
      fetched_ = true;
      if (!text) {
        // After a failed fetch the folder's copy is read again with the limit 100000 in place of
        // 7, so an older copy keeps the run going, with a note.
        auto old = useFolder ? keptInstrumentList(options_.days, 100000) : std::nullopt;
        if (!old) {
          problem = "check the instrument list's source: " + why;
          return nullptr;
        }
        notes.push_back("the instrument list could not be fetched (" + why + "); the folder's older copy is used");
        text = std::move(old);
      } else if (useFolder) {
        std::string error;
        // A fetched list is kept for later runs; failing to keep it only adds a note.
        if (!keepInstrumentList(options_.days, *text, error))
          notes.push_back("the instrument list was not kept: " + error);
      }
    }
    list_ = provider::readInstruments(*text, problem);
    // A list that cannot be read leaves list_ empty, so no later call returns it from the cache.
    if (!list_) problem = "check the instrument list's source: " + problem;
    return list_ ? &*list_ : nullptr;
  }

 private:
  std::optional<std::string> fetchList(std::string& why) {
    const std::string& source = options_.instruments.value_or(std::string());
    if (options_.provider == FetchOptions::Provider::CsvUrl && !source.starts_with("https://") &&
        !source.starts_with("http://")) {
      std::string text;
      if (readWholeFileInto(source, text)) return text;
      why = source + " cannot be read";
      return std::nullopt;
    }
    const QUrl url = options_.provider == FetchOptions::Provider::BulkEndOfDay
                         ? bulkUrl(options_, "exchange-symbol-list", token_, std::nullopt)
                         : QUrl(QString::fromStdString(source));
    const net::ProviderReply reply = context_.fetch(url);
    // The message names the URL with the token taken out, and the problem text is scrubbed as well
    // in case it quotes the token.
    if (auto problem = replyProblem(reply, net::urlWithoutToken(url).toStdString())) {
      why = withoutToken(*problem, token_);
      return std::nullopt;
    }
    return reply.body.toStdString();
  }

  // Held by reference: a source must not outlive the options, context and token it was built from,
  // which in runFetch are all locals of the same call.
  const FetchOptions& options_;
  const FetchContext& context_;
  const std::string& token_;
  std::optional<provider::Instruments> list_;
  bool fetched_ = false;
};

// The day's splits from the bulk provider; nullopt, with a note, when they cannot be had.
std::optional<std::map<std::string, SplitRatio, std::less<>>> daySplits(const FetchOptions& options,
                                                                        const FetchContext& context,
                                                                        const std::string& token, MarketDate date,
                                                                        std::string& note) {
  // Only the bulk provider reports splits; for others this returns nullopt with no note, and the
  // day is read without provider splits.
  if (options.provider != FetchOptions::Provider::BulkEndOfDay) return std::nullopt;
  const QUrl url = bulkUrl(options, "eod-bulk-last-day", token, date, "splits");
  const net::ProviderReply reply = context.fetch(url);
  std::string problem;
  if (auto why = replyProblem(reply, net::urlWithoutToken(url).toStdString())) {
    note = "splits not checked for " + isoDateText(date) + ": " + withoutToken(*why, token);
    return std::nullopt;
  }
  auto splits = provider::readProviderSplits(reply.body.toStdString(), date, problem);
  // A reply that cannot be read as splits also yields nullopt, with a note naming the day.
  if (!splits) note = "splits not checked for " + isoDateText(date) + ": " + problem;
  return splits;
}

// "812 etf in GBX, 52 common in USD" for the lines left out, most first, then the first
// 20 codes.
std::string leftOutText(const std::vector<provider::LeftOutLine>& lines) {
  std::map<std::string, int> counts;
  for (const provider::LeftOutLine& line : lines) ++counts[line.group];
  std::vector<std::pair<int, std::string>> groups;
  // Counts are negated so the ascending sort puts the largest groups first, ties in name order: 3
  // "etf" and 1 "common" give "4 lines left out (3 etf, 1 common): " and then the codes.
  for (const auto& [group, count] : counts) groups.emplace_back(-count, group);
  std::sort(groups.begin(), groups.end());
  std::string text = std::to_string(lines.size()) + (lines.size() == 1 ? " line" : " lines") + " left out (";
  for (std::size_t i = 0; i < groups.size(); ++i)
    text += (i > 0 ? ", " : "") + std::to_string(-groups[i].first) + " " + groups[i].second;
  text += "): ";
  // Codes keep the reply's order; with 25 lines the first 20 are listed, then " and 5 more".
  for (std::size_t i = 0; i < lines.size() && i < 20; ++i) text += (i > 0 ? ", " : "") + lines[i].code;
  if (lines.size() > 20) text += " and " + std::to_string(lines.size() - 20) + " more";
  return text;
}

std::string nameText(const std::string& windows1252) { return windows1252ToUtf8(windows1252); }

// What the reply of one day told beyond its prices, a line each, for the error stream and
// the folder's log.
std::vector<std::string> dayNotes(const provider::ProviderDay& day, const std::string& date, bool listUsed) {
  std::vector<std::string> notes;
  const std::string about = "reply for " + date + ": ";
  // Without an instrument list nothing is judged, so each day's notes say that every line was
  // kept.
  if (!listUsed) notes.push_back(about + "every line kept as a share in pence (no instrument list given)");
  if (!day.leftOut.empty()) notes.push_back(about + leftOutText(day.leftOut));
  for (const provider::LeftOutLine& kept : day.keptOther)
    notes.push_back(about + kept.code + " kept, a share of the market that the instrument list now calls " +
                    kept.group);
  for (const RecordedSplit& split : day.splits) {
    // A split whose share is among the day's confirmed names came from a jump held on the day
    // before; any other came from the provider.
    const bool fromPrices = std::find(day.confirmed.begin(), day.confirmed.end(), split.share) != day.confirmed.end();
    notes.push_back(about + nameText(split.share) + " " + std::to_string(split.ratio.newShares) + " for " +
                    std::to_string(split.ratio.oldShares) +
                    (fromPrices ? ": the jump held on the day before lasted, so it is recorded as a split read "
                                  "from the prices, and the price is taken as read"
                                : ": a split reported by the provider; the price is taken as read"));
  }
  // Both quarter-penny values are named: the price read and the earlier price kept in its place.
  for (const provider::HeldJump& held : day.held)
    notes.push_back(about + nameText(held.name) + " read " + history::quarterPenceText(held.readQuarters) +
                    ", a jump from " + history::quarterPenceText(held.keptQuarters) +
                    " that no split explains: kept at the day before's price until the next day tells");
  for (const std::string& slip : day.slips)
    notes.push_back(about + nameText(slip) +
                    " is back at its level: the jump held on the day before was a slip, "
                    "and that day stands");
  return notes;
}

}  // namespace

int runFetch(const FetchOptions& options, const FetchContext& context, std::ostream& out, std::ostream& err) {
  std::string token, reason;
  // The token is read only when needed; otherwise it stays empty and withoutToken leaves messages
  // as they are.
  if (needsToken(options)) {
    const auto read = readToken(options, context, reason);
    if (!read) {
      reportProblem(err, reason);
      return ExitFailed;
    }
    token = *read;
  }
  // A check run fetches the list anew and reads no listing, so it needs no started folder.
  if (options.check) {
    InstrumentSource instruments(options, context, token);
    std::string problem;
    std::vector<std::string> notes;
    // With no list in use, list() is not called and the run reports that every line would be kept,
    // with status 0.
    const provider::Instruments* list = instruments.used() ? instruments.list(true, problem, notes) : nullptr;
    if (instruments.used() && !list) {
      reportProblem(err, withoutToken(problem, token));
      return ExitFailed;
    }
    for (const std::string& note : notes) reportProblem(err, note);
    if (!list) {
      out << "no instrument list to ask for: every line of the replies is kept as a share\n";
      return ExitAdded;
    }
    std::size_t kept = 0;
    // Each instrument is judged against the whole list with the --types rule; only Kind::Kept is
    // counted.
    for (const auto& [code, instrument] : *list)
      kept += provider::judge(code, *list, options.types).kind == provider::InstrumentVerdict::Kind::Kept;
    out << "the provider answered: " << list->size() << " instruments"
        << (options.exchange.empty() ? "" : " of " + options.exchange) << ", " << kept << " of them kept as shares\n";
    return ExitAdded;
  }
  std::string error;
  // The listing gives the folder's latest date and its share names; without it no fetched day can
  // be planned.
  const auto listing = readListing(options.days, error);
  if (!listing) {
    reportProblem(err, "start the service folder first (tarnwick-priced init or tarnwick-import --service): " + error);
    return ExitFailed;
  }
  // Without --date the last day is the latest closed day the context gives.
  const MarketDate last = options.date.value_or(makeMarketDate(context.latestClosed));
  // Without catch-up only the single date is fetched, whatever days lie between it and the
  // folder's latest.
  const std::vector<MarketDate> dates =
      options.catchUp ? marketDaysBetween(listing->latest, last) : std::vector<MarketDate>{last};
  // Nothing new when catch-up finds no market day after latest, or the single date is not after
  // it: exit 3, not a failure.
  if (dates.empty() || dates.back() <= listing->latest) {
    reportProblem(
        err, "nothing new to fetch: " + options.days.string() + " has its days up to " + isoDateText(listing->latest));
    return ExitNothingNew;
  }

  // Only these fields are set: no renames file, no revisions and no dry run, so dayNames reads
  // just the folder's kept renames.
  AddDayOptions dayOptions;
  dayOptions.days = options.days;
  dayOptions.allowDelistings = options.allowDelistings;
  dayOptions.keepSuffix = options.keepSuffix;
  const auto names = dayNames(dayOptions, err);
  if (!names) return ExitFailed;
  auto previous = latestPrices(options.days, *listing);
  const CalendarDate today = context.latestClosed;  // no later day can have closing prices
  InstrumentSource instruments(options, context, token);
  auto held = readHeldJumps(options.days);
  // market starts as the listing's names and grows with each added day's names; each day's reader
  // gets it through rules.market.
  std::set<std::string, std::less<>> market(listing->names.begin(), listing->names.end());

  int added = 0;
  for (const MarketDate date : dates) {
    const std::string day = isoDateText(date);
    // A bank holiday given as --date is asked for all the same: the provider knows whether
    // the market opened.
    if (const auto refusal = dateRefusal(date, today, true)) {
      // A weekend or a date after today ends the whole run here, even partway through a catch-up.
      reportProblem(err, *refusal);
      return ExitFailed;
    }
    const QUrl url = requestUrl(options, date, token);
    const net::ProviderReply reply = context.fetch(url);
    const std::string shown = net::urlWithoutToken(url).toStdString();
    // fail scrubs the token from every message before it is shown.
    auto fail = [&](const std::string& message) {
      reportProblem(err, withoutToken(message, token));
      return ExitFailed;
    };
    using Outcome = net::ProviderReply::Outcome;
    // Any outcome but Ok ends the run with a message saying what to check; default covers every
    // other failure with "try again later".
    switch (reply.outcome) {
      case Outcome::Ok:
        break;
      case Outcome::Refused:
        return fail("check the provider's token (" +
                    (options.tokenFile ? options.tokenFile->string() : std::string("TARNWICK_FETCH_TOKEN")) +
                    "): the provider refused it (" + std::to_string(reply.httpStatus) + ") for " + shown);
      case Outcome::NotFound:
        return fail("check the exchange and the provider's address: " + shown + " is not there (404)");
      case Outcome::Untrusted:
        return fail("check the provider's certificate: " + reply.problem.toStdString());
      case Outcome::BadCaFile:
        return fail("check the --ca-file: " + reply.problem.toStdString());
      default:
        return fail("try again later: " + reply.problem.toStdString());
    }
    if (reply.contentType.contains("html", Qt::CaseInsensitive))
      return fail("check the provider's address: it sent a web page, not a CSV of prices, for " + shown);
    std::vector<std::string> notes;
    provider::DayRules rules;
    rules.rule = options.types;
    rules.market = market;
    rules.held = held;
    std::string problem, splitsNote;
    // list(false) uses the cached or kept list; a refresh is asked for only after unknown codes,
    // below.
    rules.instruments = instruments.list(false, problem, notes);
    if (instruments.used() && !rules.instruments) return fail(problem);
    // The rules get splits only when the bulk provider delivered them; a note about them joins the
    // day's notes.
    if (auto splits = daySplits(options, context, token, date, splitsNote)) rules.splits = std::move(*splits);
    if (!splitsNote.empty()) notes.push_back(splitsNote);
    const std::string_view body(reply.body.constData(), std::size_t(reply.body.size()));
    provider::ProviderDay fetched = provider::readProviderDay(body, date, *names, previous, rules);
    if (!fetched.unknownCodes.empty() && instruments.used()) {
      // A code the list does not hold: the list may be old, so it is fetched again once.
      rules.instruments = instruments.list(true, problem, notes);
      if (!rules.instruments) return fail(problem);
      // The body is read again with the refreshed list; a later day's unknown codes reuse it,
      // since the refresh is honoured once a run.
      fetched = provider::readProviderDay(body, date, *names, previous, rules);
    }
    switch (fetched.kind) {
      case provider::ProviderDay::Kind::NotCsv:
        return fail("check the provider's address: " + fetched.problem + " (" + shown + ")");
      case provider::ProviderDay::Kind::Refused:
        reportProblem(err, "check the provider's reply for " + day + ": it does not read as a CSV of prices");
        reportProblems(err, fetched.csv.errors, "reply: ");
        return ExitFailed;
      case provider::ProviderDay::Kind::NoRows:
        // An empty reply for the latest closed day, with no --date, stops the run: 0 if earlier
        // days were added in this run, else 3. Any other empty date is skipped as a day without
        // trading.
        if (date == makeMarketDate(context.latestClosed) && !options.date) {
          reportProblem(err, "try again later: the prices of " + day + " are not yet available");
          return added > 0 ? ExitAdded : ExitNothingNew;
        }
        reportProblem(err, "no trading on " + day + ": the provider has no prices for it; nothing written");
        continue;
      case provider::ProviderDay::Kind::Prices:
        break;
    }
    // Long names refuse the day here, since fetch takes no --renames; they must be given to
    // add-day, whose kept file this run reads.
    if (!fetched.csv.longNames.empty()) {
      reportProblem(err, "give these names short ones of at most " + std::to_string(NameWidth) +
                             " characters in a --renames FILE of OLD=NEW lines for add-day, kept in " +
                             (options.days / RenamesFileName).string());
      reportProblems(err, fetched.csv.longNames, "reply: ");
      return ExitFailed;
    }
    reportTooLarge(err, "reply for " + day, fetched.csv.tooLarge);
    // Notes gathered earlier (list, splits) come first, then the day's own; all are scrubbed of
    // the token before printing.
    for (const std::string& note : dayNotes(fetched, day, instruments.used())) notes.push_back(note);
    for (const std::string& note : notes) reportProblem(err, withoutToken(note, token));
    dayOptions.date = date;
    // addDayEntries applies the delisting guard and writes the day; a refusal names the provider's
    // prices as the source to check.
    if (addDayEntries(dayOptions, fetched.csv.entries, {}, "the provider's prices for " + day, out, err) != 0)
      return ExitFailed;
    // Notes reach the folder's log only once the day is written; a refused day leaves no log
    // entry.
    appendToFetchLog(options.days, notes);
    // The day file is already written when this fails, so the message says so and the run stops.
    if (!recordSplits(options.days, fetched.splits, error) || !writeHeldJumps(options.days, fetched.held, error))
      return fail("the day was added, but the folder's record of splits and held prices was not written: " + error);
    // The next day is judged against only the jumps this day held; earlier ones are dropped.
    held.clear();
    for (const provider::HeldJump& jump : fetched.held) held.emplace(jump.name, jump.readQuarters);
    ++added;
    // previous becomes this day's entries, so the next day's jumps are judged against them; a name
    // once seen stays in market.
    previous.clear();
    for (const PriceEntry& entry : fetched.csv.entries) {
      previous.emplace(entry.name, entry.price);
      market.insert(entry.name);
    }
  }
  // A run whose every date was skipped as having no trading ends with 3.
  return added > 0 ? ExitAdded : ExitNothingNew;
}

}  // namespace tarnwick::priced
