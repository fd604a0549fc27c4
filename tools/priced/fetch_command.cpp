#include "tools/priced/fetch_command.h"

#include <sys/stat.h>

#include <QUrlQuery>

#include <cstdlib>
#include <map>
#include <ostream>

#include "core/download/day_price_file.h"
#include "core/store/generation_file.h"
#include "core/store/price_text.h"
#include "feed/history/exact_price.h"
#include "feed/provider/provider_day.h"
#include "feed/service/service_folder.h"
#include "tools/priced/add_day_command.h"
#include "tools/priced/priced_messages.h"

namespace tarnwick::priced {
namespace {

namespace fs = std::filesystem;

constexpr int ExitAdded = 0, ExitFailed = 1, ExitNothingNew = 3;

// The token, from its file (which only its owner may read) or the environment; the
// reason when there is none to be had.
std::optional<std::string> readToken(const FetchOptions& options, const FetchContext& context, std::string& reason) {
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
  const std::string_view firstLine = trimBlanks(takeLine(rest));
  if (firstLine.empty()) {
    reason = "write the provider's token on the first line of " + file.string() + ": it is empty";
    return std::nullopt;
  }
  return std::string(firstLine);
}

bool needsToken(const FetchOptions& options) {
  return options.provider == FetchOptions::Provider::BulkEndOfDay ||
         options.urlTemplate.find("{token}") != std::string::npos;
}

QUrl requestUrl(const FetchOptions& options, MarketDate date, const std::string& token) {
  const QString iso = QString::fromStdString(isoDateText(date));
  if (options.provider == FetchOptions::Provider::BulkEndOfDay) {
    QString base = QString::fromStdString(options.baseUrl);
    while (base.endsWith('/')) base.chop(1);
    QUrl url(base + "/api/eod-bulk-last-day/" + QString::fromStdString(options.exchange));
    QUrlQuery query;
    query.addQueryItem("api_token", QString::fromStdString(token));
    query.addQueryItem("date", iso);
    query.addQueryItem("fmt", "csv");
    url.setQuery(query);
    return url;
  }
  QString text = QString::fromStdString(options.urlTemplate);
  QString compact = iso;
  compact.remove('-');
  text.replace("{date}", iso).replace("{yyyymmdd}", compact);
  text.replace("{token}", QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(token))));
  return QUrl(text);
}

// The text with every appearance of the token shown as "…", for a message.
std::string withoutToken(std::string text, const std::string& token) {
  if (token.empty()) return text;
  for (std::size_t at; (at = text.find(token)) != std::string::npos;) text.replace(at, token.size(), "\xE2\x80\xA6");
  return text;
}

// The weekdays after `latest` up to `last`, at most MostDaysAtOnce.
std::vector<MarketDate> weekdaysBetween(MarketDate latest, MarketDate last) {
  std::vector<MarketDate> days;
  CalendarDate day = marketDateParts(latest);
  while (int(days.size()) < MostDaysAtOnce) {
    day = nextCalendarDay(day);
    const MarketDate date = makeMarketDate(day);
    if (date > last) break;
    if (!isWeekend(day)) days.push_back(date);
  }
  return days;
}

// Each listed share's price on the folder's latest day, from its day file (none when
// the folder was started from a prices file and has no day file yet).
std::map<std::string, SharePrice, std::less<>> latestPrices(const fs::path& folder, const Listing& listing) {
  std::map<std::string, SharePrice, std::less<>> prices;
  const auto bytes = readWholeFile(folder / dayFileName(listing.latest));
  if (!bytes) return prices;
  const auto content = parseDayPriceFileListing(*bytes, int(listing.names.size()));
  if (!content || content->prices.size() != listing.names.size()) return prices;
  for (std::size_t i = 0; i < listing.names.size(); ++i) prices.emplace(listing.names[i], content->prices[i]);
  return prices;
}

enum class DayEnd { Added, NoTrading, NotYet, Failed };

}  // namespace

CalendarDate latestClosedLondonDay(std::time_t now) {
  // London's own clock, whatever the machine's zone: the zone is switched for one reading.
  const char* const previous = std::getenv("TZ");
  const std::string saved = previous ? previous : "";
  ::setenv("TZ", "Europe/London", 1);
  ::tzset();
  std::tm london{};
  ::localtime_r(&now, &london);
  if (previous)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
  CalendarDate day{london.tm_year + 1900, london.tm_mon + 1, london.tm_mday};
  const bool closed = london.tm_hour * 60 + london.tm_min >= 16 * 60 + 30;
  if (!closed || isWeekend(day)) day = previousCalendarDay(day);
  while (isWeekend(day)) day = previousCalendarDay(day);
  return day;
}

int runFetch(const FetchOptions& options, const FetchContext& context, std::ostream& out, std::ostream& err) {
  std::string token, reason;
  if (needsToken(options)) {
    const auto read = readToken(options, context, reason);
    if (!read) {
      reportProblem(err, reason);
      return ExitFailed;
    }
    token = *read;
  }
  std::string error;
  const auto listing = readListing(options.days, error);
  if (!listing) {
    reportProblem(err, "start the service folder first (tarnwick-priced init or tarnwick-import --service): " + error);
    return ExitFailed;
  }
  const MarketDate last = options.date.value_or(makeMarketDate(context.latestClosed));
  const std::vector<MarketDate> dates =
      options.catchUp ? weekdaysBetween(listing->latest, last) : std::vector<MarketDate>{last};
  if (dates.empty() || dates.back() <= listing->latest) {
    reportProblem(err, "nothing new to fetch: " + options.days.string() + " has its days up to " +
                           isoDateText(listing->latest));
    return ExitNothingNew;
  }

  AddDayOptions dayOptions;
  dayOptions.days = options.days;
  dayOptions.allowDelistings = options.allowDelistings;
  dayOptions.keepSuffix = options.keepSuffix;
  const auto names = dayNames(dayOptions, err);
  if (!names) return ExitFailed;
  auto previous = latestPrices(options.days, *listing);
  const CalendarDate today = context.latestClosed;  // no later day can have closing prices

  int added = 0;
  for (const MarketDate date : dates) {
    const std::string day = isoDateText(date);
    if (const auto refusal = dateRefusal(date, today)) {
      reportProblem(err, *refusal);
      return ExitFailed;
    }
    const QUrl url = requestUrl(options, date, token);
    const net::ProviderReply reply = context.fetch(url);
    const std::string shown = net::urlWithoutToken(url).toStdString();
    auto fail = [&](const std::string& message) {
      reportProblem(err, withoutToken(message, token));
      return ExitFailed;
    };
    using Outcome = net::ProviderReply::Outcome;
    switch (reply.outcome) {
      case Outcome::Ok:
        break;
      case Outcome::Refused:
        return fail("check the provider's token (" + (options.tokenFile ? options.tokenFile->string()
                                                                         : std::string("TARNWICK_FETCH_TOKEN")) +
                    "): the provider refused it (" + std::to_string(reply.httpStatus) + ") for " + shown);
      case Outcome::NotFound:
        return fail("check the exchange and the provider's address: " + shown + " is not there (404)");
      default:
        return fail("try again later: " + reply.problem.toStdString());
    }
    if (reply.contentType.contains("html", Qt::CaseInsensitive))
      return fail("check the provider's address: it sent a web page, not a CSV of prices, for " + shown);
    const provider::ProviderDay fetched =
        provider::readProviderDay(std::string_view(reply.body.constData(), std::size_t(reply.body.size())), date,
                                  *names, previous);
    switch (fetched.kind) {
      case provider::ProviderDay::Kind::NotCsv:
        return fail("check the provider's address: " + fetched.problem + " (" + shown + ")");
      case provider::ProviderDay::Kind::Refused:
        reportProblem(err, "check the provider's reply for " + day + ": it does not read as a CSV of prices");
        reportProblems(err, fetched.csv.errors, "reply: ");
        return ExitFailed;
      case provider::ProviderDay::Kind::NoRows:
        if (date == makeMarketDate(context.latestClosed) && !options.date) {
          reportProblem(err, "try again later: the prices of " + day + " are not yet available");
          return added > 0 ? ExitAdded : ExitNothingNew;
        }
        reportProblem(err, "no trading on " + day + ": the provider has no prices for it; nothing written");
        continue;
      case provider::ProviderDay::Kind::Prices:
        break;
    }
    if (!fetched.csv.longNames.empty()) {
      reportProblem(err, "give these names short ones of at most " + std::to_string(NameWidth) +
                             " characters in a --renames FILE of OLD=NEW lines for add-day, kept in " +
                             (options.days / RenamesFileName).string());
      reportProblems(err, fetched.csv.longNames, "reply: ");
      return ExitFailed;
    }
    reportTooLarge(err, "reply for " + day, fetched.csv.tooLarge);
    for (const provider::PutBack& price : fetched.putBack)
      err << "reply for " << day << ": " << price.name << " read " << history::quarterPenceText(price.sentQuarters)
          << ", about a hundred times from the day before, put back as "
          << history::quarterPenceText(price.keptQuarters) << '\n';
    dayOptions.date = date;
    if (addDayEntries(dayOptions, fetched.csv.entries, {}, "the provider's prices for " + day, out, err) != 0)
      return ExitFailed;
    ++added;
    previous.clear();
    for (const PriceEntry& entry : fetched.csv.entries) previous.emplace(entry.name, entry.price);
  }
  return added > 0 ? ExitAdded : ExitNothingNew;
}

}  // namespace tarnwick::priced
