// tarnwick-priced fetch against a stand-in provider: the days it adds, skips and refuses,
// each reply the provider can give, and a token that never shows.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QUrlQuery>
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "feed/service/service_folder.h"
#include "support/service_fixture.h"
#include "support/temp_folder.h"
#include "tools/priced/fetch_command.h"

namespace tarnwick::priced {
namespace {

namespace fs = std::filesystem;
using Outcome = net::ProviderReply::Outcome;

// The token file holds this value and a newline. The lambda in run() requires it as api_token on
// every request, and run() fails the test if it shows up anywhere in the command's output or
// errors.
constexpr const char* Token = "SECRET123";
// Every bulk-day reply starts with this column line; bulkDay fills only Code, Date and Close with
// values of the test's choosing.
const std::string Header = "Code,Ex,Date,Open,High,Low,Close,Adjusted_close,Volume\n";

// The provider's bulk reply of one day: one row a share.
std::string bulkDay(const std::string& date, const std::vector<std::pair<std::string, std::string>>& closes) {
  // For example, bulkDay("2025-06-16", {{"VOD", "641.5"}}) is this header plus
  // "VOD,LSE,2025-06-16,1,1,1,641.5,1,100", and a call with no closes gives the header alone.
  std::string csv = Header;
  for (const auto& [code, close] : closes) csv += code + ",LSE," + date + ",1,1,1," + close + ",1,100\n";
  return csv;
}

net::ProviderReply csvReply(const std::string& body) {
  // A 200 reply marked text/csv that carries the given body, with the last field left empty.
  return {Outcome::Ok, 200, QByteArray::fromStdString(body), "text/csv", {}};
}

// The exchange's instrument list as the provider gives it: a code, its type and currency.
std::string instrumentList(const std::vector<std::tuple<std::string, std::string, std::string>>& instruments) {
  std::string csv = "Code,Name,Country,Exchange,Currency,Type,Isin\n";
  // Each row gives the name as the code plus " plc" in quotes and carries the same ISIN; only
  // Code, Type and Currency vary, the three columns the check test's refusal says the list needs.
  for (const auto& [code, type, currency] : instruments)
    csv += code + ",\"" + code + " plc\",UK,LSE," + currency + "," + type + ",GB0000000000\n";
  return csv;
}

// The default list holds four common stocks: VOD, BP and KGF in GBX and SQZ in GBp. The check test
// expects all 4 kept as shares, whichever spelling of pence is used.
const std::string Shares = instrumentList({{"VOD", "Common Stock", "GBX"},
                                           {"BP", "Common Stock", "GBX"},
                                           {"KGF", "Common Stock", "GBX"},
                                           {"SQZ", "Common Stock", "GBp"}});

struct FetchRun {
  int status = -1;
  std::string out, err;
  // Holds "instruments" for each instrument-list request and the date string for each bulk price
  // request, in the order asked; splits requests are not recorded.
  std::vector<std::string> asked;  // the dates asked for
};

// A service folder listing VOD and BP as of Friday 2025-06-13, with that day's prices in a
// day file, and a token file only its owner reads. The London market last closed on
// Friday 2025-06-20.
class FetchTest : public ::testing::Test {
 protected:
  // Every test starts from a listing of VOD and BP, a 13 June day file with VOD at 640 and BP at
  // 480, and a token file set to mode 0600; the token test later loosens that mode to provoke the
  // refusal.
  FetchTest() {
    std::string error;
    EXPECT_TRUE(
        writeFileAtomically(days() / ListingFileName, encodeListing({date(2025, 6, 12), {"VOD", "BP"}}), error));
    PriceEntry prices[] = {{"VOD", 640, 1}, {"BP", 480, 2}};
    EXPECT_TRUE(addDay(days(), date(2025, 6, 13), prices, {}).outcome.ok);
    writeBytes(tokenFile(), bytesOf(std::string(Token) + "\n"));
    ::chmod(tokenFile().c_str(), 0600);
  }
  fs::path days() const { return days_.path(); }
  // The token lives in a second temporary folder, so it is never among the day folder's entries.
  fs::path tokenFile() const { return other_.path() / "token"; }

  // The options every test starts from; catchUp, check, date and types keep the FetchOptions
  // defaults unless a test sets them.
  FetchOptions options() const {
    FetchOptions options;
    options.days = days();
    options.exchange = "LSE";
    options.baseUrl = "https://provider.test";
    options.tokenFile = tokenFile();
    return options;
  }

  // Runs the command against replies by the date asked for (a date without one is a
  // holiday), the day's splits by date (none when not given) and the instrument list.
  FetchRun run(const FetchOptions& options, const std::map<std::string, net::ProviderReply>& replies,
               const std::map<std::string, std::string>& splits = {}, const std::string& instruments = Shares) {
    FetchRun result;
    // The first field is the market's last close, Friday 2025-06-20, so a plain fetch asks for
    // that date. Every request to the provider goes through the lambda, which answers by URL path
    // and query.
    FetchContext context{{2025, 6, 20}, std::nullopt, [&](const QUrl& url) {
                           const QUrlQuery query(url);
                           // Instrument-list requests carry no date, so day is empty for them.
                           const std::string day = query.queryItemValue("date").toStdString();
                           EXPECT_EQ(query.queryItemValue("api_token").toStdString(), Token);
                           if (url.path() == "/api/exchange-symbol-list/LSE") {
                             result.asked.push_back("instruments");
                             return csvReply(instruments);
                           }
                           EXPECT_EQ(url.path().toStdString(), "/api/eod-bulk-last-day/LSE");
                           // A splits request gets the header plus that date's rows from splits,
                           // or the header alone. It is kept out of asked, so asked shows only day
                           // and list fetches.
                           if (query.queryItemValue("type") == "splits") {
                             const auto found = splits.find(day);
                             return csvReply("Code,Ex,Date,Split\n" + (found != splits.end() ? found->second : ""));
                           }
                           result.asked.push_back(day);
                           const auto found = replies.find(day);
                           // A date without a reply gets a bulk reply dated 2025-06-13 with no
                           // rows, older than the day asked; the catch-up test sees this reported
                           // as "no trading on 2025-06-17".
                           return found != replies.end() ? found->second : csvReply(bulkDay("2025-06-13", {}));
                         }};
    std::ostringstream out, err;
    result.status = runFetch(options, context, out, err);
    result.out = out.str();
    result.err = err.str();
    // This check runs after every run of every test, whatever its outcome.
    EXPECT_EQ((result.out + result.err).find(Token), std::string::npos) << result.out << result.err;
    return result;
  }

  // The ".dat" names in the day folder, used to see which days a run wrote and that a failed run
  // wrote none.
  std::set<std::string> dayFiles() const {
    std::set<std::string> files;
    for (const std::string& file : folderEntries(days()))
      if (file.ends_with(".dat")) files.insert(file);
    return files;
  }

  std::string folderText(const char* file) const {
    const std::vector<std::uint8_t> bytes = fileBytes(days() / file);
    return std::string(bytes.begin(), bytes.end());
  }

 private:
  // days_ is the service folder; other_ holds only the token file.
  TempFolder days_, other_;
};

// Three evenings and a holiday: KGF's 1-for-10 consolidation is reported and taken as
// read; SQZ's 1-for-100 is not, so it is held a day and then recorded from the prices; BP's
// price in pounds for one day is held and then stands as a slip.
TEST_F(FetchTest, CatchUpCarriesSplitsReportedAndReadFromThePricesAndHoldsASlip) {
  // The listing is rewritten with four shares and the 13 June file re-added with four prices, so
  // KGF (250) and SQZ (4) have a price the day before to compare the new closes against.
  std::string error;
  ASSERT_TRUE(writeFileAtomically(days() / ListingFileName,
                                  encodeListing({date(2025, 6, 12), {"VOD", "BP", "KGF", "SQZ"}}), error));
  PriceEntry before[] = {{"VOD", 640, 1}, {"BP", 480, 2}, {"KGF", 250, 3}, {"SQZ", 4, 4}};
  fs::remove(days() / "250613.dat");
  ASSERT_TRUE(addDay(days(), date(2025, 6, 13), before, {}).outcome.ok);
  FetchOptions catchUp = options();
  catchUp.catchUp = true;
  // Catch-up asks each weekday after 13 June up to this date, so 20 June, the last close, is never
  // asked.
  catchUp.date = date(2025, 6, 19);

  // 17 June has no reply, so it reads as a holiday; only KGF's split is reported by the provider,
  // on 16 June.
  const FetchRun result =
      run(catchUp,
          {{"2025-06-16",
            csvReply(bulkDay("2025-06-16", {{"VOD", "641.5"}, {"BP", "6.43"}, {"KGF", "2510"}, {"SQZ", "407.25"}}))},
           {"2025-06-18",
            csvReply(bulkDay("2025-06-18", {{"VOD", "642"}, {"BP", "481"}, {"KGF", "2520"}, {"SQZ", "410"}}))},
           {"2025-06-19",
            csvReply(bulkDay("2025-06-19", {{"VOD", "643"}, {"BP", "482"}, {"KGF", "2530"}, {"SQZ", "411"}}))}},
          {{"2025-06-16", "KGF,LSE,2025-06-16,1.000000/10.000000\n"}});

  ASSERT_EQ(result.status, 0) << result.err;
  // The instrument list is asked once, between the first day's reply and the request for 17 June.
  EXPECT_EQ(result.asked,
            (std::vector<std::string>{"2025-06-16", "instruments", "2025-06-17", "2025-06-18", "2025-06-19"}));
  // No file is written for the holiday of 17 June.
  EXPECT_EQ(dayFiles(), (std::set<std::string>{"250613.dat", "250616.dat", "250618.dat", "250619.dat"}));
  // On 16 June VOD's 641.5 is stored as 641 with the Half flag. BP keeps the 480 of the day before
  // instead of the 6.43 read. KGF's 2510 is taken after its reported split, and SQZ keeps 4 while
  // its jump to 407.25 is held. By 18 June both BP and SQZ stand at the new prices.
  const std::pair<const char*, std::vector<SharePrice>> expected[] = {
      {"250616.dat", {SharePrice(641 | Half), 480, 2510, 4}},
      {"250618.dat", {642, 481, 2520, 410}},
      {"250619.dat", {643, 482, 2530, 411}},
  };
  for (const auto& [file, prices] : expected) {
    // Four columns, one for each listed share in listing order: VOD, BP, KGF, SQZ.
    const auto day = parseDayPriceFile(fileBytes(days() / file), 4);
    ASSERT_TRUE(day) << file;
    EXPECT_EQ(day->prices, prices) << file;
  }
  // KGF's split is dated as reported; SQZ's is dated 18 June, the day its held jump lasted, with a
  // ratio of 1 for 100 read from the prices.
  EXPECT_EQ(folderText("splits.csv"), "Date,Share,New,Old\n2025-06-16,KGF,1,10\n2025-06-18,SQZ,1,100\n");
  // Nothing is left held once the run ends.
  EXPECT_FALSE(fs::exists(days() / "held.csv"));
  for (const char* said : {"no trading on 2025-06-17",
                           "reply for 2025-06-16: SQZ read 407\xC2\xBCp, a jump from 4p that no split explains",
                           "reply for 2025-06-16: BP read 6\xC2\xBDp, a jump from 480p",
                           "reply for 2025-06-16: KGF 1 for 10: a split reported by the provider",
                           "reply for 2025-06-18: SQZ 1 for 100: the jump held on the day before lasted",
                           "reply for 2025-06-18: BP is back at its level"}) {
    EXPECT_NE(result.err.find(said), std::string::npos) << said << "\n" << result.err;
    // The holiday notice goes to err only; every other line must also appear in fetch.log.
    if (!std::string_view(said).starts_with("no trading")) {
      EXPECT_NE(folderText("fetch.log").find(said), std::string::npos) << said;
    }
  }
}

// A whole exchange's reply: only ordinary shares in pence or pounds are stored, in pence;
// a share of the market that the list now calls something else stays; the rest is
// counted; a code the list lacks makes it fetched again once.
TEST_F(FetchTest, KeepsTheSharesOfTheInstrumentListInPenceAndCountsTheRest) {
  // BP, already listed, is now called an ETF. AZN is priced in pounds, 0R1O and EUZ in other
  // currencies, FND is a fund and PRF a preferred share in GBp.
  const std::string instruments = instrumentList({{"VOD", "Common Stock", "GBX"},
                                                  {"BP", "ETF", "GBX"},
                                                  {"AZN", "Common Stock", "GBP"},
                                                  {"VUSA", "ETF", "GBX"},
                                                  {"0R1O", "Common Stock", "USD"},
                                                  {"EUZ", "Common Stock", "EUR"},
                                                  {"FND", "FUND", "GBX"},
                                                  {"PRF", "Preferred Stock", "GBp"}});
  // NEWCO is in the reply but not in the list, and AZN's 110.5 pounds must be stored as 11050
  // pence.
  const std::string reply = bulkDay("2025-06-20", {{"VOD", "641"},
                                                   {"BP", "481"},
                                                   {"AZN", "110.5"},
                                                   {"VUSA", "9000"},
                                                   {"0R1O", "150.25"},
                                                   {"EUZ", "12"},
                                                   {"FND", "100"},
                                                   {"PRF", "120"},
                                                   {"NEWCO", "50"}});
  struct Case {
    const char* types;  // "" for the default
    std::map<std::string, SharePrice> prices;
    const char* leftOut;
    bool withoutDayFile = false;  // as a folder started from a prices file: no price the day before
  };
  // Lines left out are counted by type and currency, in sorted order, and then named in the
  // reply's order.
  const char* const defaultLeftOut =
      "6 lines left out (1 common in EUR, 1 common in USD, 1 etf in GBX, 1 fund in GBX, 1 not in the exchange's "
      "list, 1 preferred in GBp): VUSA, 0R1O, EUZ, FND, PRF, NEWCO";
  // The default rule keeps common shares in pence or pounds, and keeps BP because it is already
  // listed. "common,etf,preferred" also keeps VUSA and PRF, leaving 4 out. The third case repeats
  // the first with no day file for the day before.
  const Case cases[] = {
      {"", {{"VOD", 641}, {"BP", 481}, {"AZN", 11050}}, defaultLeftOut},
      {"common,etf,preferred",
       {{"VOD", 641}, {"BP", 481}, {"AZN", 11050}, {"VUSA", 9000}, {"PRF", 120}},
       "4 lines left out"},
      {"", {{"VOD", 641}, {"BP", 481}, {"AZN", 11050}}, defaultLeftOut, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.types) + (c.withoutDayFile ? " without a day file" : ""));
    if (c.withoutDayFile) fs::remove(days() / "250613.dat");
    FetchOptions fetch = options();
    // readInstrumentRule turns the comma-separated type names into the rule that replaces the
    // default.
    if (*c.types) fetch.types = *provider::readInstrumentRule(c.types);
    const FetchRun result = run(fetch, {{"2025-06-20", csvReply(reply)}}, {}, instruments);

    ASSERT_EQ(result.status, 0) << result.err;
    // Fetched when the folder has no copy; with the copy, fetched again for NEWCO.
    EXPECT_EQ(std::count(result.asked.begin(), result.asked.end(), "instruments"), 1);
    std::string error;
    const auto listing = readListing(days(), error);
    ASSERT_TRUE(listing) << error;
    // The listing after the run includes any shares it added, so the day file is read with that
    // many columns and mapped back to names by position.
    const auto day = parseDayPriceFileListing(fileBytes(days() / "250620.dat"), int(listing->names.size()));
    ASSERT_TRUE(day);
    std::map<std::string, SharePrice> stored;
    for (std::size_t i = 0; i < listing->names.size(); ++i) stored[listing->names[i]] = day->prices[i];
    EXPECT_EQ(stored, c.prices);
    EXPECT_NE(result.err.find(c.leftOut), std::string::npos) << result.err;
    if (!*c.types) {
      EXPECT_NE(result.err.find("BP kept, a share of the market that the instrument list now calls etf in GBX"),
                std::string::npos)
          << result.err;
    }
    // Each case is undone: the 20 June file is removed and the listing reset to VOD and BP, so the
    // next case meets the same folder.
    fs::remove(days() / "250620.dat");
    ASSERT_TRUE(
        writeFileAtomically(days() / ListingFileName, encodeListing({date(2025, 6, 13), {"VOD", "BP"}}), error));
  }
}

// --check asks for the instrument list alone and writes nothing, even without a folder.
TEST_F(FetchTest, CheckAsksForTheInstrumentListAndWritesNothing) {
  FetchOptions check = options();
  check.check = true;
  // With days cleared there is no folder at all, yet the check must still be answered from the
  // instrument list.
  check.days.clear();
  const FetchRun answered = run(check, {});
  EXPECT_EQ(answered.status, 0) << answered.err;
  EXPECT_EQ(answered.out, "the provider answered: 4 instruments of LSE, 4 of them kept as shares\n");
  EXPECT_EQ(answered.asked, std::vector<std::string>{"instruments"});
  EXPECT_FALSE(fs::exists(days() / "instruments.csv"));
  // No copy of the list is left, neither in the day folder nor in the working directory.
  EXPECT_FALSE(fs::exists("instruments.csv"));

  // An HTML page in place of the list is refused with exit status 1.
  const FetchRun refused = run(check, {}, {}, "<html>Sign in</html>");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("check the instrument list's source: the instrument list needs Code, Type and Currency"),
            std::string::npos)
      << refused.err;
}

TEST_F(FetchTest, EveryReplyThatBringsNoWholeDayLeavesTheFolderAsItWas) {
  struct Case {
    const char* what;
    net::ProviderReply reply;
    int status;
    const char* firstLine;
  };
  const std::string url = "https://provider.test/api/eod-bulk-last-day/LSE?api_token=\xE2\x80\xA6";
  // A reply dated 2025-06-19 when 2025-06-20 is asked exits 3 as not yet published, and every
  // other case exits 1. In the rate-limited case the token inside the provider's message must come
  // out masked. The last case keeps only VOD, which would take BP off the market.
  const Case cases[] = {
      {"not yet published", csvReply(bulkDay("2025-06-19", {{"VOD", "641"}})), 3,
       "try again later: the prices of 2025-06-20 are not yet available"},
      {"token refused", {Outcome::Refused, 401, {}, {}, {}}, 1, "check the provider's token ("},
      {"no such exchange",
       {Outcome::NotFound, 404, {}, {}, {}},
       1,
       "check the exchange and the provider's address: https://provider.test/"},
      {"rate limited",
       {Outcome::RateLimited, 429, {}, {}, "the provider asked to wait 9999 s (SECRET123)"},
       1,
       "try again later: the provider asked to wait 9999 s (\xE2\x80\xA6)"},
      {"server error",
       {Outcome::ServerError, 503, {}, {}, "503 from the provider"},
       1,
       "try again later: 503 from the provider"},
      {"certificate not trusted",
       {Outcome::Untrusted, 0, {}, {}, "provider.test's certificate is not trusted (self-signed); give --ca-file"},
       1,
       "check the provider's certificate: provider.test's certificate is not trusted"},
      {"web page",
       {Outcome::Ok, 200, "<html><body>Sign in</body></html>", "text/html", {}},
       1,
       "check the provider's address: it sent a web page"},
      {"web page sent as CSV", csvReply("\n<!DOCTYPE html>\n<html></html>"), 1,
       "check the provider's address: the provider sent a web page"},
      {"no columns needed", csvReply("Code,Value\nVOD,1\n"), 1,
       "check the provider's reply for 2025-06-20: it does not read as a CSV of prices"},
      {"too many shares leaving", csvReply(bulkDay("2025-06-20", {{"VOD", "641"}})), 1,
       "the day would take 1 of 2 listed shares off the market"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The listing's bytes are read before each run so the check after it can compare against them.
    const std::vector<std::uint8_t> listing = fileBytes(days() / ListingFileName);
    const FetchRun result = run(options(), {{"2025-06-20", c.reply}});
    EXPECT_EQ(result.status, c.status);
    // Each message starts with the command's name, followed by the reason's first words.
    EXPECT_TRUE(result.err.starts_with(std::string("tarnwick-priced: ") + c.firstLine)) << result.err;
    EXPECT_EQ(dayFiles(), std::set<std::string>{"250613.dat"});
    EXPECT_EQ(fileBytes(days() / ListingFileName), listing);
  }
}

TEST_F(FetchTest, TheTokenComesFromAFileOnlyItsOwnerReadsOrTheEnvironment) {
  ::chmod(tokenFile().c_str(), 0644);
  FetchRun result = run(options(), {});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("make the token file readable by you alone (chmod 600 "), std::string::npos) << result.err;
  EXPECT_TRUE(result.asked.empty());

  FetchOptions fromEnvironment = options();
  // With no token file the command turns to the environment variable named in the message; the
  // test expects that refusal.
  fromEnvironment.tokenFile.reset();
  result = run(fromEnvironment, {});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("give the provider's token in a file with --token-file FILE, or in TARNWICK_FETCH_TOKEN"),
            std::string::npos)
      << result.err;
}

}  // namespace
}  // namespace tarnwick::priced
