// tarnwick-priced fetch against a stand-in provider: the days it adds, skips and refuses,
// each reply the provider can give, and a token that never shows.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QUrlQuery>
#include <map>
#include <sstream>
#include <string>

#include "feed/service/service_folder.h"
#include "support/service_fixture.h"
#include "support/temp_folder.h"
#include "tools/priced/fetch_command.h"

namespace tarnwick::priced {
namespace {

namespace fs = std::filesystem;
using Outcome = net::ProviderReply::Outcome;

constexpr const char* Token = "SECRET123";
const std::string Header = "Code,Ex,Date,Open,High,Low,Close,Adjusted_close,Volume\n";

// The provider's bulk reply of one day: one row a share.
std::string bulkDay(const std::string& date, const std::vector<std::pair<std::string, std::string>>& closes) {
  std::string csv = Header;
  for (const auto& [code, close] : closes) csv += code + ",LSE," + date + ",1,1,1," + close + ",1,100\n";
  return csv;
}

net::ProviderReply csvReply(const std::string& body) {
  return {Outcome::Ok, 200, QByteArray::fromStdString(body), "text/csv", {}};
}

struct FetchRun {
  int status = -1;
  std::string out, err;
  std::vector<std::string> asked;  // the dates asked for
};

// A service folder listing VOD and BP as of Friday 2025-06-13, with that day's prices in a
// day file, and a token file only its owner reads. The London market last closed on
// Friday 2025-06-20.
class FetchTest : public ::testing::Test {
 protected:
  FetchTest() {
    std::string error;
    EXPECT_TRUE(writeFileAtomically(days() / ListingFileName, encodeListing({date(2025, 6, 12), {"VOD", "BP"}}),
                                    error));
    PriceEntry prices[] = {{"VOD", 640, 1}, {"BP", 480, 2}};
    EXPECT_TRUE(addDay(days(), date(2025, 6, 13), prices, {}).outcome.ok);
    writeBytes(tokenFile(), bytesOf(std::string(Token) + "\n"));
    ::chmod(tokenFile().c_str(), 0600);
  }
  fs::path days() const { return days_.path(); }
  fs::path tokenFile() const { return other_.path() / "token"; }

  FetchOptions options() const {
    FetchOptions options;
    options.days = days();
    options.exchange = "LSE";
    options.baseUrl = "https://provider.test";
    options.tokenFile = tokenFile();
    return options;
  }

  // Runs the command against replies by the date asked for; a date without one is a holiday.
  FetchRun run(const FetchOptions& options, const std::map<std::string, net::ProviderReply>& replies) {
    FetchRun result;
    FetchContext context{{2025, 6, 20}, std::nullopt, [&](const QUrl& url) {
                           const std::string day = QUrlQuery(url).queryItemValue("date").toStdString();
                           EXPECT_EQ(QUrlQuery(url).queryItemValue("api_token").toStdString(), Token);
                           EXPECT_EQ(url.path().toStdString(), "/api/eod-bulk-last-day/LSE");
                           result.asked.push_back(day);
                           const auto found = replies.find(day);
                           return found != replies.end() ? found->second : csvReply(bulkDay("2025-06-13", {}));
                         }};
    std::ostringstream out, err;
    result.status = runFetch(options, context, out, err);
    result.out = out.str();
    result.err = err.str();
    EXPECT_EQ((result.out + result.err).find(Token), std::string::npos) << result.out << result.err;
    return result;
  }

  std::set<std::string> dayFiles() const {
    std::set<std::string> files = folderEntries(days());
    files.erase(ListingFileName);
    return files;
  }

 private:
  TempFolder days_, other_;
};

TEST_F(FetchTest, CatchUpAddsEachPublishedDaySkipsHolidaysAndPutsBackAPriceInPounds) {
  FetchOptions catchUp = options();
  catchUp.catchUp = true;
  catchUp.date = date(2025, 6, 18);
  const FetchRun result =
      run(catchUp, {{"2025-06-16", csvReply(bulkDay("2025-06-16", {{"VOD", "641.5"}, {"BP", "6.43"}}))},
                    {"2025-06-18", csvReply(bulkDay("2025-06-18", {{"VOD", "642"}, {"BP", "644.25"}}))}});

  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.asked, (std::vector<std::string>{"2025-06-16", "2025-06-17", "2025-06-18"}));
  EXPECT_EQ(dayFiles(), (std::set<std::string>{"250613.dat", "250616.dat", "250618.dat"}));
  const auto monday = parseDayPriceFile(fileBytes(days() / "250616.dat"), 2);
  ASSERT_TRUE(monday);
  EXPECT_EQ(monday->prices, (std::vector<SharePrice>{SharePrice(641 | Half), 643}));
  EXPECT_NE(result.err.find("no trading on 2025-06-17"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("BP read 6\xC2\xBDp, about a hundred times from the day before, put back as 643p"),
            std::string::npos)
      << result.err;
}

TEST_F(FetchTest, EveryReplyThatBringsNoWholeDayLeavesTheFolderAsItWas) {
  struct Case {
    const char* what;
    net::ProviderReply reply;
    int status;
    const char* firstLine;
  };
  const std::string url = "https://provider.test/api/eod-bulk-last-day/LSE?api_token=\xE2\x80\xA6";
  const Case cases[] = {
      {"not yet published", csvReply(bulkDay("2025-06-19", {{"VOD", "641"}})), 3,
       "try again later: the prices of 2025-06-20 are not yet available"},
      {"token refused", {Outcome::Refused, 401, {}, {}, {}}, 1, "check the provider's token ("},
      {"no such exchange", {Outcome::NotFound, 404, {}, {}, {}}, 1,
       "check the exchange and the provider's address: https://provider.test/"},
      {"rate limited", {Outcome::RateLimited, 429, {}, {}, "the provider asked to wait 9999 s (SECRET123)"}, 1,
       "try again later: the provider asked to wait 9999 s (\xE2\x80\xA6)"},
      {"server error", {Outcome::ServerError, 503, {}, {}, "503 from the provider"}, 1,
       "try again later: 503 from the provider"},
      {"web page", {Outcome::Ok, 200, "<html><body>Sign in</body></html>", "text/html", {}}, 1,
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
    const std::vector<std::uint8_t> listing = fileBytes(days() / ListingFileName);
    const FetchRun result = run(options(), {{"2025-06-20", c.reply}});
    EXPECT_EQ(result.status, c.status);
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
  fromEnvironment.tokenFile.reset();
  result = run(fromEnvironment, {});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("give the provider's token in a file with --token-file FILE, or in TARNWICK_FETCH_TOKEN"),
            std::string::npos)
      << result.err;
}

}  // namespace
}  // namespace tarnwick::priced
