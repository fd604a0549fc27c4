/*
 * Drives an Exchange through sequences of events (start, connected, received bytes, error, timer,
 * damaged) and compares the actions it returns, one line each, with the expected conversation. A
 * download first tries the price server. On failure it asks the web host for a server location,
 * which leads either to an alternative server or to fetching day files over HTTP, one weekday at a
 * time. Helpers build the binary price replies and the HTTP replies, and can feed them in pieces
 * of any size.
 */
#include "core/download/exchange.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace tarnwick {
namespace {

const ServerLocation HomeServer{"192.168.1.5", 8080};
const ExchangeSettings Settings{HomeServer, "prices.example", 80};

constexpr MarketDate day(int year, int month, int dayOfMonth) {
  // Example: 3 March 2005 is 5 × 512 + 3 × 32 + 3 = 2659 = 0x0A63, which the server is sent low
  // byte first as "c\n".
  return MarketDate((year - 2000) * 512 + month * 32 + dayOfMonth);
}

// Carriage return and newline become backslash escapes, printable ASCII stays as it is, and any
// other byte becomes a backslash-x escape with two hex digits, so 0xFF shows as \xff.
std::string escaped(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  for (std::uint8_t b : bytes) {
    if (b == '\r')
      text += "\\r";
    else if (b == '\n')
      text += "\\n";
    else if (b >= 0x20 && b < 0x7F)
      text += char(b);
    else {
      // Four characters plus the terminating null that snprintf writes.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      text += hex;
    }
  }
  return text;
}

const char* endName(DownloadEnd end) {
  switch (end) {
    case DownloadEnd::Success:
      return "Success";
    case DownloadEnd::NotYetAvailable:
      return "NotYetAvailable";
    case DownloadEnd::NoPrices:
      return "NoPrices";
    case DownloadEnd::UpToDate:
      return "UpToDate";
    case DownloadEnd::ConnectionFailed:
      return "ConnectionFailed";
    case DownloadEnd::DamagedData:
      return "DamagedData";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}

// One line per action, so that a failure shows the whole conversation.
std::string shown(const Action& action) {
  struct Visitor {
    std::string operator()(const action::Connect& a) { return "Connect " + a.host + ":" + std::to_string(a.port); }
    std::string operator()(const action::Close&) { return "Close"; }
    std::string operator()(const action::Send& a) { return "Send " + escaped(a.bytes); }
    std::string operator()(const action::Message& a) { return "Message " + a.text; }
    std::string operator()(const action::MakeRoom& a) { return "MakeRoom " + std::to_string(a.days); }
    std::string operator()(const action::MergeDay& a) {
      return "MergeDay " + marketDateText(a.date) + " after " + std::to_string(a.previousDay) + " " + escaped(a.body);
    }
    std::string operator()(const action::Restore&) { return "Restore"; }
    std::string operator()(const action::StoreKey& a) {
      return "StoreKey " + escaped({a.bytes.begin(), a.bytes.end()});
    }
    std::string operator()(const action::StartTimer&) { return "StartTimer"; }
    // The message is appended only when it is non-empty, so "Finish NoPrices" has no trailing
    // space.
    std::string operator()(const action::Finish& a) {
      return std::string("Finish ") + endName(a.end) + (a.message.empty() ? "" : " " + a.message);
    }
  };
  // std::visit needs an overload for every alternative of Action, so a new kind of action fails to
  // compile here until it gets a line.
  return std::visit(Visitor{}, action);
}

using Lines = std::vector<std::string>;

Lines shown(const Actions& actions) {
  Lines lines;
  for (const Action& a : actions) lines.push_back(shown(a));
  return lines;
}

// Feeds events to an exchange as the socket adapter would.
struct Driver {
  Exchange exchange;

  Driver(MarketDate latest, CalendarDate today) : exchange(Settings, latest, today) {}

  // The reply in pieces of `chunk` bytes (0: whole); the actions of every piece in order.
  Lines receive(const std::string& reply, std::size_t chunk = 0) {
    // An empty reply skips the loop, so received is never called.
    if (chunk == 0) chunk = reply.size();
    Lines lines;
    for (std::size_t at = 0; at < reply.size(); at += chunk) {
      // substr clamps the last piece: a 10-byte reply in chunks of 3 arrives as 3, 3, 3 and then 1
      // byte.
      const std::string piece = reply.substr(at, chunk);
      const Lines more =
          shown(exchange.received(std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size())));
      lines.insert(lines.end(), more.begin(), more.end());
    }
    return lines;
  }
};

// Low byte first: le16(17) gives the bytes 0x11, 0x00.
std::string le16(std::size_t n) { return {char(n & 0xFF), char(n >> 8 & 0xFF)}; }
// The length counts the two length bytes and the six date digits as well as the body, so
// record("050307", "first day") starts with 17.
std::string record(const std::string& yymmdd, const std::string& body) { return le16(body.size() + 8) + yymmdd + body; }
std::string locationBody(const ServerLocation& location) {
  const auto bytes = encodeServerLocation(location);
  return std::string(bytes.begin(), bytes.end());
}
std::string locationReply(const ServerLocation& location) {
  // Status 200, with the six encoded location bytes at the start of the body, followed by page
  // text.
  return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + locationBody(location) + "<html></html>";
}
// Content-Length 9 covers exactly "Not Found".
const std::string NotFoundReply =
    "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 9\r\n\r\nNot Found";

// Price server refused, the web host naming the same server: ready to read the first day file.
Driver atFirstDayFile(MarketDate latest, CalendarDate today) {
  Driver d(latest, today);
  d.exchange.start();
  d.exchange.connected();
  // A refused price server that is still reachable makes the exchange restore and connect to the
  // web host; the following connected asks for the location page.
  d.exchange.error(true);
  d.exchange.connected();
  // A location naming the server that already failed yields Close and a timer instead of a new
  // connection.
  d.receive(locationReply(HomeServer));
  // timer(false) connects to the web host again, and connected then sends the GET for the first
  // day file.
  d.exchange.timer(false);
  d.exchange.connected();
  return d;
}

TEST(ServerLocation, EncodesComplementedPortAndOctets) {
  // Port 2048 is 0x0800; complemented it is 0xF7FF, stored low byte first as 0xFF, 0xF7. The
  // octets 10, 0, 0, 1 complemented give 0xF5, 0xFF, 0xFF, 0xFE.
  const std::array<std::uint8_t, 6> bytes{0xFF, 0xF7, 0xF5, 0xFF, 0xFF, 0xFE};
  EXPECT_EQ(encodeServerLocation({"10.0.0.1", 2048}), bytes);
  EXPECT_EQ(decodeServerLocation(bytes), (ServerLocation{"10.0.0.1", 2048}));
  EXPECT_EQ(decodeServerLocation(encodeServerLocation(HomeServer)), HomeServer);
  // Text that is no dotted address gets 0.0.0.0, which names no server.
  for (const char* address : {"prices.example", "10.0.0", "10.0.0.256", "10.0.0.1.2", "10..0.1", "10.0.0.1 "}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(decodeServerLocation(encodeServerLocation({address, 2048})), std::nullopt);
  }
  EXPECT_EQ(decodeServerLocation(encodeServerLocation({"10.0.0.1", 0})), std::nullopt);
}

TEST(Exchange, StartsWithThePriceServerAndSendsOnceConnected) {
  Driver d(day(2005, 3, 4), {2005, 3, 8});
  EXPECT_EQ(shown(d.exchange.start()), (Lines{"Message Contacting web site", "Connect 192.168.1.5:8080"}));
  EXPECT_EQ(d.receive(std::string("\x00\x01", 2)), Lines{}) << "nothing is read before the connection is up";
  // 4 March 2005 is 0x0A64, low byte first.
  EXPECT_EQ(shown(d.exchange.connected()), (Lines{"Message Talking with server", "Send d\\n"}));
  // A second connected, or a second start, returns nothing once the exchange is under way.
  EXPECT_EQ(shown(d.exchange.connected()), Lines{});
  EXPECT_EQ(shown(d.exchange.start()), Lines{});
}

// Every reply gives the same actions however the bytes are split.
class SplitReply : public testing::TestWithParam<std::size_t> {};
// Chunk size 0 means the whole reply; the lambda names each case By1, By3 and so on, or Whole.
INSTANTIATE_TEST_SUITE_P(Chunks, SplitReply, testing::Values(1, 3, 7, 64, 0), [](const auto& info) {
  return info.param ? "By" + std::to_string(info.param) : std::string("Whole");
});

TEST_P(SplitReply, PriceReplyOfTwoDays) {
  Driver d(day(2005, 3, 4), {2005, 3, 8});
  d.exchange.start();
  d.exchange.connected();
  // Status byte 0 is followed by a count of 2. The second body imitates a record header and a
  // blank line, yet it is merged whole because the length prefix sets its end. Bytes after the
  // last counted record are ignored.
  const std::string reply = std::string("\x00\x02", 2) + record("050307", "first day") +
                            record("050308", std::string("\x00\x08"
                                                         "050309\r\n\r\n",
                                                         12)) +
                            "late bytes";
  // MakeRoom comes once, for the whole count, before any day is merged. Close and Finish follow
  // the last counted record.
  EXPECT_EQ(d.receive(reply, GetParam()),
            (Lines{"MakeRoom 2", "Message Downloading prices for day 1 of 2", "MergeDay 7/3/05 after 497 first day",
                   "Message Downloading prices for day 2 of 2",
                   "MergeDay 8/3/05 after 498 \\x00\\x08050309\\r\\n\\r\\n", "Close", "Finish Success"}));
  EXPECT_TRUE(d.exchange.finished());
}

TEST_P(SplitReply, LocationNamingAnotherServer) {
  Driver d(day(2005, 3, 4), {2005, 3, 8});
  d.exchange.start();
  // A failure of the price server while the host is reachable restores the store before the web
  // host is tried.
  EXPECT_EQ(shown(d.exchange.error(true)),
            (Lines{"Restore", "Message Seeking alternative server", "Connect prices.example:80"}));
  EXPECT_EQ(shown(d.exchange.connected()), Lines{"Send GET /blank.htm HTTP/1.0\\r\\nHost: prices.example\\r\\n\\r\\n"});
  // A location naming a different server is stored as its encoded key bytes and then connected to
  // directly.
  EXPECT_EQ(d.receive(locationReply({"10.0.0.1", 2048}), GetParam()),
            (Lines{"StoreKey \\xff\\xf7\\xf5\\xff\\xff\\xfe", "Connect 10.0.0.1:2048"}));
  EXPECT_EQ(d.exchange.state(), DownloadState::Alternative);
}

TEST_P(SplitReply, DayFile) {
  Driver d = atFirstDayFile(day(2005, 3, 4), {2005, 3, 7});
  // A lower-case header name and two spaces before the number are accepted. The 12 body bytes are
  // taken as data even though they begin "Not Found", because the status is 200; the bytes after
  // them are ignored.
  const std::string reply =
      "HTTP/1.0 200 OK\r\ncontent-length:  12\r\n\r\nNot Found\r\n\r"
      "more after the file";
  // Today is 7 March, so this single weekday file ends the download.
  EXPECT_EQ(d.receive(reply, GetParam()),
            (Lines{"Message Downloading prices for 07/03/05", "MakeRoom 1",
                   "MergeDay 7/3/05 after 498 Not Found\\r\\n\\r", "Close", "Finish Success"}));
}

TEST_P(SplitReply, DayWithoutAFile) {
  Driver d = atFirstDayFile(day(2005, 3, 4), {2005, 3, 8});
  // A 404 closes the connection and waits for the timer, whatever follows the body.
  EXPECT_EQ(d.receive(NotFoundReply + "trailing", GetParam()), (Lines{"Close", "StartTimer"}));
  // After the timer, the next weekday, 8 March, is asked for.
  EXPECT_EQ(shown(d.exchange.timer(false)), Lines{"Connect prices.example:80"});
  EXPECT_EQ(shown(d.exchange.connected()),
            Lines{"Send GET /Prices/050308.dat HTTP/1.0\\r\\nHost: prices.example\\r\\n\\r\\n"});
}

// Which day files the web host is asked for, with every day answered "Not Found".
TEST(Exchange, WebFetchAsksForEachWeekdayAfterTheLatestUpToToday) {
  struct Case {
    MarketDate latest;
    CalendarDate today;
    Lines files;
    ServerLocation named = HomeServer;  // by the web host
  };
  // Weekends are skipped, but other weekdays are not. From Friday 24 December 2004 the files run
  // from 27 to 31 December, then 3 and 4 January, passing over Saturday 1 and Sunday 2 January.
  const Case cases[] = {
      {day(2005, 3, 4), {2005, 3, 7}, {"050307"}},                  // Friday to Monday
      {day(2005, 3, 4), {2005, 3, 7}, {"050307"}, {"0.0.0.0", 0}},  // a location naming no server
      {day(2004, 12, 24), {2005, 1, 4}, {"041227", "041228", "041229", "041230", "041231", "050103", "050104"}},
      {day(2004, 2, 29), {2005, 3, 3}, {"050301", "050302", "050303"}},  // no 29 February in 2005: from the 28th
      {day(2005, 3, 4), {2005, 3, 6}, {}},                               // only the weekend since
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(marketDateText(c.latest));
    Driver d(c.latest, c.today);
    d.exchange.start();
    d.exchange.error(true);
    d.exchange.connected();
    // The location reply alone moves the exchange to the web fetch: Close and a timer rather than
    // a connection.
    EXPECT_EQ(d.receive(locationReply(c.named)), (Lines{"Close", "StartTimer"}));
    EXPECT_EQ(d.exchange.state(), DownloadState::Web);
    // Each round is timer, connect, send and 404. The loop ends when the timer yields anything
    // other than a new connection, which should be the closing Finish.
    Lines files, last = shown(d.exchange.timer(false));
    while (last == Lines{"Connect prices.example:80"}) {
      const std::string send = shown(d.exchange.connected()).at(0);
      // The six yymmdd characters that follow the request path prefix.
      files.push_back(send.substr(std::string("Send GET /Prices/").size(), 6));
      last = d.receive(NotFoundReply);
      if (last == Lines{"Close", "StartTimer"}) {
        EXPECT_EQ(shown(d.exchange.timer(true)), Lines{}) << "waits while the host holds the connection";
        last = shown(d.exchange.timer(false));
      }
    }
    EXPECT_EQ(files, c.files);
    // With no weekday to fetch, the end is UpToDate with its message. Otherwise it is Success,
    // even though every day was Not Found.
    EXPECT_EQ(last, (Lines{"Close", c.files.empty() ? "Finish UpToDate Your prices are already up-to-date."
                                                    : "Finish Success"}));
  }
}

TEST(Exchange, FallsBackFromServerToAlternativeToWebHost) {
  Driver d(day(2005, 3, 4), {2005, 3, 8});
  d.exchange.start();
  d.exchange.error(true);
  // setLatest changes the day the exchange reports and fetches from, here one day earlier than the
  // date it was built with.
  d.exchange.setLatest(day(2005, 3, 3));  // the restored store lacks an unsaved day
  d.exchange.connected();
  d.receive(locationReply({"10.0.0.1", 2048}));
  EXPECT_EQ(shown(d.exchange.connected()), (Lines{"Message Talking with server", "Send c\\n"}))
      << "the new server is told the restored latest day";
  d.receive(std::string("\x00\x02", 2) + record("050304", "one"));
  d.exchange.setLatest(day(2005, 3, 4));
  // The alternative server fails halfway; the day files start from the restored store.
  EXPECT_EQ(shown(d.exchange.error(true)), (Lines{"Restore", "Close", "StartTimer"}));
  EXPECT_EQ(d.exchange.state(), DownloadState::Web);
  // With the store restored to 3 March, the first day file is 050304.
  d.exchange.setLatest(day(2005, 3, 3));
  EXPECT_EQ(shown(d.exchange.timer(false)), Lines{"Connect prices.example:80"});
  EXPECT_EQ(shown(d.exchange.connected()),
            Lines{"Send GET /Prices/050304.dat HTTP/1.0\\r\\nHost: prices.example\\r\\n\\r\\n"});
  // A failing web host restarts the fetch while it stays reachable, and gives up when it is not.
  EXPECT_EQ(shown(d.exchange.error(true)), (Lines{"Restore", "Close", "StartTimer"}));
  // With the host unreachable, the fetch restores the store and gives up with ConnectionFailed.
  EXPECT_EQ(shown(d.exchange.error(false)),
            (Lines{"Restore", "Close",
                   "Finish ConnectionFailed Could not connect to server. Please check your internet connection and "
                   "then try again."}));
}

TEST(Exchange, EndsWithoutPricesOnStatusOrUnreachableHost) {
  struct Case {
    std::string reply;
    bool reachable;
    Lines end;
  };
  // A first byte other than 0 ends the download without a day count. 1 means not yet available
  // even with no second byte, and 7 gives NoPrices. An empty reply makes the case send an error
  // event instead of bytes.
  const Case cases[] = {
      {std::string("\x01", 1),
       true,
       {"Close", "Finish NotYetAvailable Today's closing share prices are not yet available."}},
      {std::string("\x01\x00", 2),
       true,
       {"Close", "Finish NotYetAvailable Today's closing share prices are not yet available."}},
      {std::string("\x07\x03", 2), true, {"Close", "Finish NoPrices"}},
      {"",
       false,
       {"Restore", "Close",
        "Finish ConnectionFailed Could not connect to server. Please check your internet "
        "connection and then try again."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(escaped({c.reply.begin(), c.reply.end()}));
    Driver d(day(2005, 3, 4), {2005, 3, 8});
    d.exchange.start();
    d.exchange.connected();
    EXPECT_EQ(c.reply.empty() ? shown(d.exchange.error(c.reachable)) : d.receive(c.reply), c.end);
    EXPECT_TRUE(d.exchange.finished());
    // Nothing more happens once the download is over.
    EXPECT_EQ(d.receive(std::string("\x00\x01", 2) + record("050307", "x")), Lines{});
    // The braced list makes all five calls, in order, before any result is checked; each must
    // return nothing.
    for (const Actions& after : {d.exchange.connected(), d.exchange.error(true), d.exchange.timer(false),
                                 d.exchange.damaged(), d.exchange.start()})
      EXPECT_EQ(shown(after), Lines{});
  }
}

TEST(Exchange, DamagedInputRestoresAndEnds) {
  const Lines damagedEnd{"Restore", "Close",
                         "Finish DamagedData The prices received were damaged, so your prices have not been changed. "
                         "Please try again later."};
  const std::string http = "HTTP/1.0 200 OK\r\n";
  struct Case {
    const char* what;
    bool fromWeb;
    std::string reply;
  };
  // Binary cases break the day count, the record length, the body size, the yymmdd date, or the
  // order after the latest day and the previous record. Web cases break Content-Length or send
  // 20000 header bytes with no blank line.
  const Case cases[] = {
      {"no days", false, std::string("\x00\x00", 2)},
      {"record shorter than its header", false, std::string("\x00\x01", 2) + le16(7) + "050307"},
      {"body too long", false, std::string("\x00\x01", 2) + le16(8 + 8193) + "050307"},
      {"no such month", false, std::string("\x00\x01", 2) + record("051307", "x")},
      {"no such day", false, std::string("\x00\x01", 2) + record("050230", "x")},
      {"not digits", false, std::string("\x00\x01", 2) + record("05 307", "x")},
      {"not after the latest day", false, std::string("\x00\x01", 2) + record("050304", "x")},
      {"days out of order", false, std::string("\x00\x02", 2) + record("050308", "y") + record("050307", "x")},
      {"no Content-Length", true, http + "Content-Type: text/html\r\n\r\nx"},
      {"Content-Length not a number", true, http + "Content-Length: 1x\r\n\r\nx"},
      {"Content-Length empty", true, http + "Content-Length:\r\n\r\nx"},
      {"Content-Length too long", true, http + "Content-Length: 8193\r\n\r\nx"},
      {"endless header", true, http + std::string(20000, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Web cases start at the first day-file request; the other cases have the price server
    // connected.
    Driver d = c.fromWeb ? atFirstDayFile(day(2005, 3, 4), {2005, 3, 8}) : Driver(day(2005, 3, 4), {2005, 3, 8});
    if (!c.fromWeb) {
      d.exchange.start();
      d.exchange.connected();
    }
    const Lines lines = d.receive(c.reply);
    ASSERT_GE(lines.size(), damagedEnd.size());
    // Earlier lines may merge good records, as in the out-of-order case, so only the last three
    // are fixed.
    EXPECT_EQ(Lines(lines.end() - 3, lines.end()), damagedEnd);
    for (const std::string& line : lines)  // the bad piece's body is "x"
      EXPECT_FALSE(line.starts_with("MergeDay") && line.ends_with(" x")) << line;
    EXPECT_TRUE(d.exchange.finished());
  }

  // A merge that fails in the adapter ends the same way.
  Driver d(day(2005, 3, 4), {2005, 3, 8});
  d.exchange.start();
  d.exchange.connected();
  // The first of two records is merged; damaged() then reports the adapter's merge of it failing.
  d.receive(std::string("\x00\x02", 2) + record("050307", "x"));
  EXPECT_EQ(shown(d.exchange.damaged()), damagedEnd);
  // Once the download has ended, even the remaining record is ignored.
  EXPECT_EQ(d.receive(record("050308", "y")), Lines{});

  // So does one of the last day, whose batch also held the Finish that the adapter drops.
  Driver lastRecord(day(2005, 3, 4), {2005, 3, 8});
  lastRecord.exchange.start();
  lastRecord.exchange.connected();
  // The batch ended in Finish Success, yet damaged() still ends the download as damaged, and only
  // once.
  EXPECT_EQ(lastRecord.receive(std::string("\x00\x01", 2) + record("050307", "x")).back(), "Finish Success");
  EXPECT_EQ(shown(lastRecord.exchange.damaged()), damagedEnd);
  EXPECT_EQ(shown(lastRecord.exchange.damaged()), Lines{});
  Driver lastFile = atFirstDayFile(day(2005, 3, 4), {2005, 3, 7});
  EXPECT_EQ(lastFile.receive("HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nx").back(), "Finish Success");
  EXPECT_EQ(shown(lastFile.exchange.damaged()), damagedEnd);
  // And one whose batch went on to a damaged record, which ended the download there.
  Driver badAfter(day(2005, 3, 4), {2005, 3, 8});
  badAfter.exchange.start();
  badAfter.exchange.connected();
  // The second record's length 7 is shorter than its header, so this batch already ends damaged.
  // damaged() for the first record's merge still returns the full damaged end.
  EXPECT_EQ(badAfter.receive(std::string("\x00\x02", 2) + record("050307", "x") + le16(7) + "050308").back(),
            damagedEnd.back());
  EXPECT_EQ(shown(badAfter.exchange.damaged()), damagedEnd);
  // Once any other event has come, that Finish was carried out and the download is over.
  Driver done(day(2005, 3, 4), {2005, 3, 8});
  done.exchange.start();
  done.exchange.connected();
  done.receive(std::string("\x00\x01", 2) + record("050307", "x"));
  // Any other event after the Finish batch completes the download, so a later damaged() is
  // ignored.
  EXPECT_EQ(shown(done.exchange.timer(false)), Lines{});
  EXPECT_EQ(shown(done.exchange.damaged()), Lines{});
}

}  // namespace
}  // namespace tarnwick
