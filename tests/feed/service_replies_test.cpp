// The bytes of the price service's replies and how it reads requests.

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "feed/service/price_service.h"
#include "feed/service/service_folder.h"
#include "support/service_fixture.h"
#include "support/temp_folder.h"

namespace tarnwick::priced {
namespace {

// An empty reply is status 1 with a count of 0. Otherwise it is status 0, the count, then for each
// record a two-byte length (low byte first), six yymmdd digits and the body. The length counts its
// own two bytes and the digits: 8 + 3 = 11, 8 + 2 = 10.
TEST(PricedReplies, PriceReplyCarriesStatusCountAndRecords) {
  const std::vector<DayRecord> none;
  EXPECT_EQ(priceReply(none), (std::vector<std::uint8_t>{1, 0}));
  const std::vector<DayRecord> two = {{date(2025, 6, 16), {0xAA, 0xBB, 0xCC}}, {date(2025, 6, 17), {0xDD, 0xEE}}};
  std::vector<std::uint8_t> expected = {0, 2, 11, 0};
  for (const char c : std::string("250616")) expected.push_back(std::uint8_t(c));
  expected.insert(expected.end(), {0xAA, 0xBB, 0xCC, 10, 0});
  for (const char c : std::string("250617")) expected.push_back(std::uint8_t(c));
  expected.insert(expected.end(), {0xDD, 0xEE});
  EXPECT_EQ(priceReply(two), expected);
}

// The two bytes, low byte first, pack the day in the low five bits, the month in the next four,
// and the years since 2000 above. 0x01A1 = 13 * 32 + 1 gives month 13, which is refused.
TEST(PricedReplies, PriceRequestIsAMarketDate) {
  struct Case {
    std::uint8_t low, high;
    std::optional<MarketDate> date;
  };
  const Case cases[] = {
      {0xCD, 0x32, date(2025, 6, 13)},  // 25 * 512 + 6 * 32 + 13
      {0x21, 0x00, date(2000, 1, 1)},
      {0x00, 0x00, std::nullopt},
      {0x20, 0x00, std::nullopt},  // day 0
      {0x01, 0x00, std::nullopt},  // month 0
      {0xA1, 0x01, std::nullopt},  // month 13
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.low) | int(c.high) << 8);
    const std::uint8_t bytes[2] = {c.low, c.high};
    EXPECT_EQ(parsePriceRequest(std::span<const std::uint8_t, 2>(bytes)), c.date);
  }
}

TEST(PricedReplies, DaysAfterADateComeOldestFirstAtMost255AndStopAtABrokenFile) {
  TempFolder folder;
  // 300 days of 2024, one file each, holding its own name.
  std::vector<MarketDate> dates;
  // Twelve months of 28 days would give 336 dates; stopping at 300 still leaves more than
  // MaxDaysPerReply, so the cap is reached.
  for (int month = 1; month <= 12 && dates.size() < 300; ++month)
    for (int day = 1; day <= 28 && dates.size() < 300; ++day) dates.push_back(date(2024, month, day));
  for (const MarketDate d : dates) writeBytes(folder.path() / dayFileName(d), bytesOf(dayFileName(d)));
  // A bad date, a seven-digit name, a temporary suffix and other files must all be skipped, or the
  // counts below would change.
  for (const char* stray : {"notes.txt", "240230.dat", "2401011.dat", "240101.dat.tmp", "listing.txt"})
    writeBytes(folder.path() / stray, {1, 2, 3});

  // Asking after a date before every file returns the oldest MaxDaysPerReply days, oldest first,
  // each with its body as written.
  const auto all = daysAfter(folder.path(), date(2023, 12, 29));
  ASSERT_EQ(all.size(), MaxDaysPerReply);
  EXPECT_EQ(all.front().date, dates.front());
  EXPECT_EQ(all.back().date, dates[MaxDaysPerReply - 1]);
  for (const DayRecord& record : all) ASSERT_EQ(record.body, bytesOf(dayFileName(record.date)));

  EXPECT_EQ(daysAfter(folder.path(), dates.back()).size(), 0u);
  // After the third-last date only the last two days remain.
  const auto lastTwo = daysAfter(folder.path(), dates[dates.size() - 3]);
  ASSERT_EQ(lastTwo.size(), 2u);
  EXPECT_EQ(lastTwo[0].date, dates[dates.size() - 2]);

  // One byte over MaxDayFileBytes breaks the second-last file. From the fourth-last date only one
  // day comes back, and the newest day behind the broken file is not returned, so reading stops
  // rather than skips. The message names 8193 bytes, so the limit is 8192.
  writeBytes(folder.path() / dayFileName(dates[dates.size() - 2]), std::vector<std::uint8_t>(MaxDayFileBytes + 1));
  std::string problem;
  EXPECT_EQ(daysAfter(folder.path(), dates[dates.size() - 4], &problem).size(), 1u);
  EXPECT_NE(problem.find("8193 bytes"), std::string::npos) << problem;
}

TEST(PricedReplies, WebRequestsAreReadFromTheRequestLine) {
  using Kind = WebRequest::Kind;
  struct Case {
    const char* head;
    Kind kind;
    MarketDate date;
  };
  const Case cases[] = {
      {"GET /blank.htm HTTP/1.0\r\nHost: example\r\n\r\n", Kind::Blank, 0},
      {"GET /blank.htm?x=1 HTTP/1.1\r\n\r\n", Kind::Blank, 0},
      {"GET /Prices/050307.dat HTTP/1.0\r\nHost: example\r\n\r\n", Kind::DayFile, date(2005, 3, 7)},
      {"GET /Prices/050230.dat HTTP/1.0\r\n\r\n", Kind::NotFound, 0},
      {"GET /Prices/../listing.txt HTTP/1.0\r\n\r\n", Kind::NotFound, 0},
      {"GET /prices/050307.dat HTTP/1.0\r\n\r\n", Kind::NotFound, 0},
      {"GET / HTTP/1.0\r\n\r\n", Kind::NotFound, 0},
      {"POST /blank.htm HTTP/1.0\r\n\r\n", Kind::BadRequest, 0},
      {"GET /blank.htm\r\n\r\n", Kind::BadRequest, 0},
      {"GET /blank.htm HTTP/2\r\n\r\n", Kind::BadRequest, 0},
      {"GET blank.htm HTTP/1.0\r\n\r\n", Kind::BadRequest, 0},
      {"\x16\x03\x01 binary", Kind::BadRequest, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    const WebRequest request = parseWebRequest(c.head);
    EXPECT_EQ(request.kind, c.kind);
    // Only DayFile carries a date, so the date is checked for that kind alone.
    if (c.kind == Kind::DayFile) {
      EXPECT_EQ(request.date, c.date);
    }
  }

  // The head ends at the first blank line, and no blank line gives nullopt. The length includes
  // the blank line but not what follows: 14 + 4 = 18, or 14 + 2 = 16 with bare newlines.
  EXPECT_EQ(requestHeadLength("GET / HTTP/1.0\r\nHost: x\r\n"), std::nullopt);
  EXPECT_EQ(requestHeadLength("GET / HTTP/1.0\r\n\r\nextra"), 18u);
  EXPECT_EQ(requestHeadLength("GET / HTTP/1.0\n\n"), 16u);
}

// The program takes the four characters after "Length: " as the length, and treats any
// reply that mentions "Not Found" as a missing day.
TEST(PricedReplies, HttpRepliesSuitTheProgramsReading) {
  struct Case {
    std::string reply;
    std::string lengthText;
    std::size_t bodyLength;
  };
  // 8192 bytes, the largest day body, still fits the four length digits.
  const std::vector<std::uint8_t> small(37, 0x55), large(8192, 0x66);
  const Case cases[] = {
      {dayFileReply(small), "0037", 37},
      {dayFileReply(large), "8192", 8192},
      {blankReply({"10.0.0.1", 2048}), "0006", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lengthText);
    EXPECT_TRUE(c.reply.starts_with("HTTP/1.0 200 OK\r\n"));
    const auto at = c.reply.find("Length: ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(c.reply.substr(at + 8, 4), c.lengthText);
    const auto headEnd = c.reply.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos);
    EXPECT_EQ(c.reply.size() - headEnd - 4, c.bodyLength);
    EXPECT_EQ(c.reply.substr(0, headEnd).find("Not Found"), std::string::npos);
  }
  const std::string blank = blankReply({"10.0.0.1", 2048});
  // The blank reply's body is the six bytes that encode the location given.
  EXPECT_EQ(blank.substr(blank.size() - 6), std::string("\xFF\xF7\xF5\xFF\xFF\xFE", 6));
  EXPECT_TRUE(notFoundReply().starts_with("HTTP/1.0 404 Not Found\r\n"));
  EXPECT_TRUE(badRequestReply().starts_with("HTTP/1.0 400 Bad Request\r\n"));
}

}  // namespace
}  // namespace tarnwick::priced
