/*
 * Turns the command line into one command's options. readPricedArguments answers a leading "help"
 * itself and passes everything else to readCommand, which picks a reader by the first word. Each
 * reader registers its options on a fresh CLI::App, parses through readInto, then checks the
 * required options, their combinations and ranges, and throws UsageError with a message naming the
 * problem. fetch also refuses a provider address that would carry the token over plain HTTP to
 * another machine. pricedUsage holds the text shown for help and after usage errors.
 */
#include "tools/priced/priced_arguments.h"

#include <QHostAddress>
#include <QUrl>
#include <optional>
#include <string_view>

#include "cli/command_line.h"
#include "cli/option_values.h"
#include "feed/service/service_folder.h"

namespace tarnwick::priced {
namespace {

using cli::UsageError;

// The day files of a service folder are named yymmdd, for the years 2000 to 2099.
constexpr CalendarDate FirstDayFileDate{2000, 1, 1}, LastDayFileDate{2099, 12, 31};

// The options of `app` and the command's words read from `args`.
std::vector<std::string> readInto(CLI::App& app, const std::vector<std::string>& args) {
  std::vector<std::string> words;
  // parseArguments reports a mistake as text, which becomes a UsageError. The positional words
  // left over are returned for the caller to accept or refuse.
  if (const auto mistake = cli::parseArguments(app, args, words)) throw UsageError{*mistake};
  return words;
}

void expectNoWords(std::string_view command, const std::vector<std::string>& words) {
  // Only the first stray word is named, as in "serve takes no extra", however many there are.
  if (!words.empty()) throw UsageError{std::string(command) + " takes no " + words.front()};
}

// The price server's location as the web host's blank.htm names it: a dotted IPv4 address
// (no brackets, which are an IPv6 address's) and a port.
ServerLocation parseLocation(std::string_view text) {
  std::string problem;
  const auto location = cli::readHostAndPort(text, problem);
  // Anything starting with a bracket is refused even when readHostAndPort accepted it, and so is a
  // host that fails the dotted IPv4 check. The message quotes what was given.
  if (!location || text.starts_with('[') || !cli::isIPv4Address(location->host))
    throw UsageError{"--location wants ADDR:PORT (dotted IPv4), not " + cli::quoted(text)};
  return ServerLocation{location->host, location->port};
}

ServeOptions readServe(const std::vector<std::string>& args) {
  ServeOptions options;
  CLI::App app;
  std::string days, pricePort, webPort, location;
  app.add_option("--days", days);
  app.add_option("--bind", options.bind);
  app.add_option("--port", pricePort);
  app.add_option("--http-port", webPort);
  app.add_option("--location", location);
  expectNoWords("serve", readInto(app, args));
  // count tells only whether the option appeared, so --days "" passes this check and is used as
  // given.
  if (!app.count("--days")) throw UsageError{"serve needs --days DIR"};
  options.days = days;
  // Each entry pairs an option's name with its text and its destination, so both ports share one
  // range check. A port not given keeps the ServeOptions default.
  for (const auto& [name, text, port] :
       {std::tuple{"--port", &pricePort, &options.pricePort}, {"--http-port", &webPort, &options.webPort}}) {
    if (!app.count(name)) continue;
    // Port 0 takes any free port.
    *port = std::uint16_t(cli::wholeNumberValue(name, *text, 0, 65535, "a port"));
  }
  if (app.count("--location")) options.location = parseLocation(location);
  return options;
}

InitOptions readInit(const std::vector<std::string>& args) {
  InitOptions options;
  CLI::App app;
  std::string days, prices;
  app.add_option("--days", days);
  app.add_option("--prices", prices);
  app.add_flag("--force", options.force);
  expectNoWords("init", readInto(app, args));
  // Both are required, while --force is optional and otherwise false.
  if (!app.count("--days") || !app.count("--prices")) throw UsageError{"init needs --days DIR and --prices FILE"};
  options.days = days;
  options.prices = prices;
  return options;
}

AddDayOptions readAddDay(const std::vector<std::string>& args) {
  AddDayOptions options;
  CLI::App app;
  std::string days, dateText, revisions, renames;
  bool pounds = false;
  app.add_option("--days", days);
  app.add_option("--date", dateText);
  app.add_option("--revisions", revisions);
  app.add_option("--renames", renames);
  app.add_flag("--keep-suffix", options.keepSuffix);
  app.add_flag("--pounds", pounds);
  app.add_flag("--allow-delistings", options.allowDelistings);
  app.add_flag("--dry-run", options.dryRun);
  app.add_flag("--force", options.force);
  const std::vector<std::string> words = readInto(app, args);
  if (!app.count("--days") || !app.count("--date")) throw UsageError{"add-day needs --days DIR and --date YYYY-MM-DD"};
  // Exactly one positional word, the prices CSV, is taken: no file and two files are both refused.
  if (words.size() != 1) throw UsageError{"add-day needs exactly one PRICES.csv"};
  // Day files are named yymmdd, so the date must fall between 2000 and 2099. A date outside that
  // range is a usage error here, before any file is read.
  options.date = makeMarketDate(cli::isoDateValue("--date", dateText, FirstDayFileDate, LastDayFileDate));
  options.days = days;
  options.prices = words.front();
  // An empty --revisions is passed on as given, whereas an empty --renames is refused just below.
  if (app.count("--revisions")) options.revisions = revisions;
  if (app.count("--renames")) {
    if (renames.empty()) throw UsageError{"--renames needs a file"};
    options.renames = renames;
  }
  // Without --pounds the unit stays the default of AddDayOptions, for both PRICES.csv and REV.csv.
  if (pounds) options.unit = PriceUnit::Pounds;
  return options;
}

ExportWebOptions readExportWeb(const std::vector<std::string>& args) {
  ExportWebOptions options;
  CLI::App app;
  std::string days, webRoot, location;
  app.add_option("--days", days);
  app.add_option("--to", webRoot);
  app.add_option("--location", location);
  expectNoWords("export-web", readInto(app, args));
  // All three are required, and the location goes through the same dotted-IPv4 check as serve's.
  if (!app.count("--days") || !app.count("--to") || !app.count("--location"))
    throw UsageError{"export-web needs --days DIR, --to WEBROOT and --location ADDR:PORT"};
  options.days = days;
  options.webRoot = webRoot;
  options.location = parseLocation(location);
  return options;
}

// Why a provider's address may not be used: the token must never cross a network in
// clear, so plain http:// is for a stand-in on this machine only.
std::optional<std::string> providerUrlRefusal(const std::string& url) {
  if (url.starts_with("https://")) return std::nullopt;
  if (!url.starts_with("http://")) return "a provider's address starts with https://, not \"" + url + "\"";
  const QUrl parsed(QString::fromStdString(url));
  const QHostAddress address(parsed.host());
  if (parsed.host() == "localhost" || (!address.isNull() && address.isLoopback())) return std::nullopt;
  return "give the provider's address with https://: \"" + url +
         "\" would send the token in clear (plain http:// is for a stand-in on 127.0.0.1 only)";
}

FetchOptions readFetch(const std::vector<std::string>& args) {
  FetchOptions options;
  CLI::App app;
  std::string days, provider, tokenFile, caFile, dateText, types, instruments;
  app.add_option("--days", days);
  app.add_option("--provider", provider);
  app.add_option("--types", types);
  app.add_option("--instruments", instruments);
  app.add_flag("--check", options.check);
  app.add_option("--exchange", options.exchange);
  app.add_option("--base-url", options.baseUrl);
  app.add_option("--url", options.urlTemplate);
  app.add_option("--token-file", tokenFile);
  app.add_option("--ca-file", caFile);
  app.add_option("--date", dateText);
  app.add_flag("--catch-up", options.catchUp);
  app.add_flag("--allow-delistings", options.allowDelistings);
  app.add_flag("--keep-suffix", options.keepSuffix);
  expectNoWords("fetch", readInto(app, args));
  // --check may leave out --days because nothing is written then, but --provider is needed in
  // every case.
  if ((!app.count("--days") && !options.check) || !app.count("--provider"))
    throw UsageError{"fetch needs --days DIR and --provider"};
  // Without --days this is an empty path, which only a --check run goes on with.
  options.days = days;
  if (provider == "eodhd") {
    options.provider = FetchOptions::Provider::BulkEndOfDay;
    // The eodhd request names the exchange, so it is required. The csv-url options are refused
    // rather than ignored, so a mixed command line does not pass silently.
    if (options.exchange.empty()) throw UsageError{"--provider eodhd needs --exchange, such as LSE"};
    if (app.count("--url")) throw UsageError{"--url goes with --provider csv-url"};
    if (app.count("--instruments")) throw UsageError{"--instruments goes with --provider csv-url"};
  } else if (provider == "csv-url") {
    options.provider = FetchOptions::Provider::CsvUrl;
    if (options.urlTemplate.empty()) throw UsageError{"--provider csv-url needs --url TEMPLATE"};
    // --base-url is tested by count rather than by value because it has a default, which an empty
    // string cannot reveal.
    if (app.count("--exchange") || app.count("--base-url"))
      throw UsageError{"--exchange and --base-url go with --provider eodhd"};
    if (app.count("--instruments")) {
      // An empty value is refused. Leaving the option out is different: it keeps every line of the
      // prices.
      if (instruments.empty()) throw UsageError{"--instruments needs a FILE or URL"};
      options.instruments = instruments;
    }
  } else {
    throw UsageError{"--provider wants eodhd or csv-url, not \"" + provider + "\""};
  }
  // Checks each given address that can carry the token against providerUrlRefusal. An empty entry
  // is skipped, so an eodhd run without --url passes, and with csv-url the default base URL is
  // https and passes too.
  for (const std::string& url : {options.baseUrl, options.urlTemplate, instruments}) {
    if (url.empty() || (&url == &instruments && !url.starts_with("http"))) continue;
    if (const auto refusal = providerUrlRefusal(url)) throw UsageError{*refusal};
  }
  if (app.count("--types")) {
    // A list the rule reader cannot read is a usage error. Without --types the default rule of
    // FetchOptions stays.
    const auto rule = provider::readInstrumentRule(types);
    if (!rule) throw UsageError{"--types wants a list such as common,preferred,etf,fund"};
    options.types = *rule;
  }
  if (app.count("--token-file")) options.tokenFile = tokenFile;
  if (app.count("--ca-file")) options.caFile = caFile;
  // The same 2000–2099 range as add-day. Without --date the field stays empty, and the run chooses
  // its own day.
  if (app.count("--date"))
    options.date = makeMarketDate(cli::isoDateValue("--date", dateText, FirstDayFileDate, LastDayFileDate));
  return options;
}

PricedCommand readCommand(const std::vector<std::string>& args) {
  // The command word must come first: a line starting with an option is read as the unknown
  // command of that name.
  if (args.empty()) throw UsageError{"no command given"};
  const std::string& command = args.front();
  // Everything after the command word goes to that command's reader alone, so an option of one
  // command is unknown to another.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "serve") return readServe(rest);
  if (command == "init") return readInit(rest);
  if (command == "add-day") return readAddDay(rest);
  if (command == "export-web") return readExportWeb(rest);
  if (command == "fetch") return readFetch(rest);
  throw UsageError{"unknown command " + command};
}

}  // namespace

PricedArguments readPricedArguments(const std::vector<std::string>& args) {
  // Only a leading help word is caught here; any other line goes through cli::readArguments with
  // readCommand as the reader.
  if (!args.empty() && args.front() == "help") {
    PricedArguments help;
    help.outcome = PricedArguments::Outcome::Help;
    return help;
  }
  return cli::readArguments<PricedCommand>(args, readCommand);
}

const std::string& pricedUsage() {
  // Built once on the first call and kept for the life of the program, so the returned reference
  // stays valid.
  static const std::string usage =
      "usage: tarnwick-priced serve --days DIR [--bind ADDR] [--port N] [--http-port N] [--location ADDR:PORT]\n"
      "       tarnwick-priced init --days DIR --prices FILE [--force]\n"
      "       tarnwick-priced add-day --days DIR --date YYYY-MM-DD PRICES.csv [--revisions REV.csv]\n"
      "                               [--pounds] [--renames FILE] [--keep-suffix]\n"
      "                               [--allow-delistings] [--dry-run] [--force]\n"
      "       tarnwick-priced export-web --days DIR --to WEBROOT --location ADDR:PORT\n"
      "       tarnwick-priced fetch --days DIR --provider eodhd --exchange LSE [--base-url URL]\n"
      "                             [--token-file FILE] [--ca-file FILE] [--date YYYY-MM-DD] [--catch-up]\n"
      "                             [--allow-delistings] [--keep-suffix]\n"
      "       tarnwick-priced fetch --days DIR --provider csv-url --url TEMPLATE\n"
      "                             [--instruments FILE|URL] [...]\n"
      "       tarnwick-priced --help | --version\n"
      "\n"
      "serve    Runs the price server (binary, --port, default 8080) and the web host\n"
      "         (HTTP/1.0, --http-port, default 80) on ADDR (default 0.0.0.0), serving\n"
      "         the day files DIR/yymmdd.dat. Port 0 takes any free port. The first line\n"
      "         on standard output names the ports:\n"
      "           listening price-server ADDR:PORT web ADDR:PORT\n"
      "         /blank.htm names --location, by default the price server itself. One\n"
      "         line per request goes to standard error. SIGTERM or SIGINT stops it.\n"
      "init     Starts DIR's listing from a prices file (tarnwick.dat): its listed shares\n"
      "         in the file's order and its latest day, so that the day files added next\n"
      "         fit the stores of the users who have that file.\n"
      "add-day  Adds the day file of the next market day. PRICES.csv holds one line\n"
      "         \"name,price\" per share listed on the day, the price in pence: a decimal\n"
      "         (123, 123.45, 3,165.01, 617p, 0.75) rounded to the nearest quarter penny,\n"
      "         an exact half to the even quarter, or a quarter symbol (123½, 5 1/2);\n"
      "         £6.17 is in pounds; empty, - or null for no price. Listed shares missing\n"
      "         from it leave the market, names new to it are new shares. REV.csv\n"
      "         corrects prices of the day before, in the same form. .L, .LON and .UK\n"
      "         are dropped from names. A Saturday, a Sunday, a bank holiday of England\n"
      "         and Wales (when the London market does not trade), a date after today\n"
      "         and a name longer than 9 characters are refused. A share priced at\n"
      "         16,384p or more, beyond the prices file, is added without a price, with\n"
      "         a line.\n"
      "         --pounds            the prices of both files are in pounds (1.2345)\n"
      "         --renames FILE      short names for long ones, one OLD=NEW a line; kept\n"
      "                             in DIR as renames.txt, which every later add-day\n"
      "                             applies\n"
      "         --keep-suffix       keep .L, .LON and .UK at the end of names\n"
      "         --allow-delistings  add the day even though it takes more than a tenth\n"
      "                             of the listed shares, or more than 50, off the\n"
      "                             market; without it such a day is refused, as a\n"
      "                             PRICES.csv cut short would do the same\n"
      "         --dry-run           write nothing; print the date, the shares leaving\n"
      "                             and joining, and every price, and end as the day\n"
      "                             would (status 1 when it would be refused)\n"
      "         --force             add a bank holiday all the same, for a day the\n"
      "                             market opened\n"
      "export-web\n"
      "         Writes the web host's files for any static web server to serve:\n"
      "         WEBROOT/blank.htm naming ADDR:PORT as the price server, and\n"
      "         WEBROOT/Prices/yymmdd.dat for every day file of DIR, each the bytes serve\n"
      "         sends and each written whole (temporary file, then rename). Run again\n"
      "         after add-day, it writes only what is new or changed and leaves the rest\n"
      "         untouched; it never removes a file. A day file serve would refuse stops\n"
      "         the export there (status 1): the days before it are exported, it and the\n"
      "         later ones are not, so that no client skips it. Ends with one line:\n"
      "           exported 3 new day files, 120 unchanged, to WEBROOT\n"
      "fetch    Fetches one day's closing prices of a whole exchange from a market-data\n"
      "         provider and adds them as add-day does (renames.txt, suffixes, the\n"
      "         delisting guard, prices beyond the file). Only the instruments of the\n"
      "         exchange's list (kept in DIR/instruments.csv, fetched again after a week\n"
      "         or when a code it does not hold appears) whose type --types keeps\n"
      "         (default common) and whose currency is pence (GBX, GBp) or pounds (GBP,\n"
      "         converted) are shares; the rest is left out and counted. A split the\n"
      "         provider reports is recorded in DIR/splits.csv and the price taken as\n"
      "         read; a price 30 to 300 times, or a 30th to a 300th of, the day before's\n"
      "         with no split reported is held at the day before's price until the next\n"
      "         day: if it stays, a split read from the prices is recorded, dated then;\n"
      "         if it goes back, it was a slip. What it did goes to DIR/fetch.log too.\n"
      "         --provider eodhd: GET BASE/api/eod-bulk-last-day/EXCHANGE?api_token=..&\n"
      "         date=..&fmt=csv (--base-url, default https://eodhd.com); --provider\n"
      "         csv-url: --url with {date}, {yyyymmdd} and {token} in it. The token comes\n"
      "         from --token-file FILE (readable by its owner alone) or the environment\n"
      "         variable TARNWICK_FETCH_TOKEN, and is never shown. HTTPS certificates are\n"
      "         checked (--ca-file adds an authority); redirects only to HTTPS.\n"
      "         --date        the day (default: the latest market day whose London\n"
      "                       market has closed, at 16:30 London time)\n"
      "         --catch-up    every market day after the folder's latest day up to the\n"
      "                       day, at most 255: weekends and bank holidays are left\n"
      "                       out, and a day without prices is skipped\n"
      "         --types LIST  the instrument types kept as shares, such as\n"
      "                       common,preferred,etf,fund (default common)\n"
      "         --instruments FILE|URL\n"
      "                       csv-url: the exchange's instrument list (Code, Type,\n"
      "                       Currency columns); without it every line is kept\n"
      "         --check       only fetch the instrument list, to check the settings;\n"
      "                       nothing is written (--days may be left out)\n"
      "         A provider's address is https:// (plain http:// only on this machine).\n"
      "         Exit status: 0 days added, 1 failure (the days before it stay), 3 nothing\n"
      "         new (not yet published, a holiday, the folder up to date).\n";
  return usage;
}

}  // namespace tarnwick::priced
