// The price service itself on the loopback address.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "feed/service/price_service.h"
#include "support/loopback_service.h"
#include "support/service_fixture.h"
#include "support/temp_folder.h"

namespace tarnwick::priced {
namespace {

// Takes the options by value and returns the changed copy, so a fresh loopbackOptions result can
// be adjusted in one expression.
ServeOptions withIdleTimeout(ServeOptions options, std::chrono::milliseconds idle) {
  options.idleTimeout = idle;
  return options;
}

// Every call of a client here may take at most five seconds.
struct Client : LoopbackConnection {
  // The five-second bound turns a service that never answers into a failed call instead of a hung
  // test. It is longer than the 1.5-second idle timeout used below, so a stalled client is dropped
  // before its own call gives up.
  explicit Client(std::uint16_t port) : LoopbackConnection(port, std::chrono::seconds(5)) {}
};

TEST(PricedService, ServesPriceRequestsAndTheWebHostToManyClientsAtOnce) {
  TempFolder folder;
  const std::vector<std::uint8_t> day1 = {0x10, 0x00, 0x78, 0x9C}, day2(5000, 0x42);
  writeBytes(folder.path() / "250616.dat", day1);
  writeBytes(folder.path() / "250617.dat", day2);

  // The short idle timeout lets the stalled clients below be dropped while the test still runs.
  RunningService running(withIdleTimeout(loopbackOptions(folder.path()), std::chrono::milliseconds(1500)));
  PriceService& service = running.service();
  ASSERT_NE(service.pricePort(), 0);
  ASSERT_NE(service.webPort(), 0);
  // Both ports are read back from the service, and the line must name each with the loopback
  // address.
  EXPECT_EQ(service.listeningLine(), "listening price-server 127.0.0.1:" + std::to_string(service.pricePort()) +
                                         " web 127.0.0.1:" + std::to_string(service.webPort()));

  // Clients that stall or leave early hold up nobody.
  Client stalledPrice(service.pricePort()), stalledWeb(service.webPort());
  // One byte of a two-byte price request, and a web head with no blank line. Both connections stay
  // open and idle while the later clients are served.
  ASSERT_TRUE(stalledPrice.send(std::string(1, '\xCD')));
  ASSERT_TRUE(stalledWeb.send("GET /blank.htm HTTP/1.0\r\n"));
  for (const std::uint16_t port : {service.pricePort(), service.webPort()}) {
    Client leaver(port);  // asks, and is gone before the reply
    // Each leaver is destroyed at the end of its iteration, which closes the connection right
    // after the request is sent.
    ASSERT_TRUE(leaver.send(port == service.webPort() ? "GET /Prices/250617.dat HTTP/1.0\r\n\r\n" : "\xCD\x32"));
  }

  {
    Client client(service.pricePort());
    ASSERT_TRUE(client.connected());
    // The request is a two-byte little-endian date: 0x32CD = 13005 = 25 * 512 + 6 * 32 + 13. Both
    // day files are later, so both come back, oldest first.
    ASSERT_TRUE(client.send(std::string("\xCD\x32", 2)));  // after 13 June 2025
    const auto reply = client.readToEnd();
    ASSERT_TRUE(reply);
    std::vector<DayRecord> expected = {{date(2025, 6, 16), day1}, {date(2025, 6, 17), day2}};
    EXPECT_EQ(bytesOf(*reply), priceReply(expected));
  }
  {
    Client client(service.pricePort());
    // 0x32D1 = 13009 = 25 * 512 + 6 * 32 + 17. No later file exists, so the reply is status 1 with
    // a count of 0.
    ASSERT_TRUE(client.send(std::string("\xD1\x32", 2)));  // after 17 June 2025
    EXPECT_EQ(client.readToEnd(), std::string("\x01\x00", 2));
  }
  {
    Client client(service.webPort());
    // One byte at a time, as a slow line would deliver it.
    for (const char c : std::string("GET /blank.htm HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n"))
      ASSERT_TRUE(client.send(std::string(1, c)));
    // The service must have kept every byte of the split head until the blank line arrived.
    const auto reply = client.readToEnd();
    ASSERT_TRUE(reply);
    ASSERT_GE(reply->size(), 6u);
    // The last six bytes of the blank reply encode a location; here they decode to the loopback
    // address and the price port.
    const auto tail = bytesOf(reply->substr(reply->size() - 6));
    EXPECT_EQ(decodeServerLocation(std::span<const std::uint8_t, 6>(tail.data(), 6)),
              (ServerLocation{"127.0.0.1", service.pricePort()}));
  }
  {
    Client client(service.webPort());
    ASSERT_TRUE(client.send("GET /Prices/250617.dat HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n"));
    const auto reply = client.readToEnd();
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, dayFileReply(day2));
  }
  const std::pair<const char*, const char*> others[] = {
      {"GET /Prices/250618.dat HTTP/1.0\r\n\r\n", "HTTP/1.0 404 Not Found\r\n"},
      {"BREW /pot HTTP/1.0\r\n\r\n", "HTTP/1.0 400 Bad Request\r\n"},
  };
  for (const auto& [request, status] : others) {
    Client client(service.webPort());
    ASSERT_TRUE(client.send(request));
    const auto reply = client.readToEnd();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->starts_with(status)) << *reply;
  }
  {
    Client client(service.webPort());
    // A head longer than MaxRequestHeadBytes that never ends is answered with 400 instead of
    // waiting for more.
    ASSERT_TRUE(client.send(std::string(MaxRequestHeadBytes + 10, 'x')));
    const auto reply = client.readToEnd();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->starts_with("HTTP/1.0 400 Bad Request\r\n"));
  }
  {
    Client client(service.pricePort());
    // Two zero bytes are not a valid date.
    ASSERT_TRUE(client.send(std::string("\x00\x00", 2)));  // no date: closed without a word
    EXPECT_EQ(client.readToEnd(), "");
  }

  // The stalled clients are dropped once they have been idle too long.
  EXPECT_EQ(stalledPrice.readToEnd(), "");
  // Both stalled connections read as empty once the idle timeout closes them, well inside a
  // client's five seconds.
  EXPECT_EQ(stalledWeb.readToEnd(), "");

  // Each expectation searches the logged lines for a fragment; dates appear there as YYMMDD.
  const auto log = running.log();
  auto logged = [&log](std::string_view text) {
    return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(logged("after 250613: 2 days 250616..250617"));
  EXPECT_TRUE(logged("after 250617: no days (status 1)"));
  EXPECT_TRUE(logged("\"GET /Prices/250618.dat HTTP/1.0\" 404"));
  EXPECT_TRUE(logged("sent no complete request in time"));
}

TEST(PricedService, BlankNamesTheGivenLocationAndStopEndsTheLoop) {
  TempFolder folder;
  ServeOptions options = loopbackOptions(folder.path());
  // A given location replaces the one the blank reply would otherwise carry.
  options.location = ServerLocation{"10.0.0.1", 2048};
  PriceService service(options, [](const std::string&) {});
  // run() blocks, so it gets its own thread and this thread calls stop().
  std::thread thread([&service] { service.run(); });
  {
    Client client(service.webPort());
    ASSERT_TRUE(client.send("GET /blank.htm HTTP/1.0\r\n\r\n"));
    const auto reply = client.readToEnd();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->ends_with(std::string("\xFF\xF7\xF5\xFF\xFF\xFE", 6)));
  }
  const auto started = std::chrono::steady_clock::now();
  service.stop();
  thread.join();
  // stop() must end run() within two seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));

  options = loopbackOptions(folder.path() / "missing");
  // The constructor throws std::runtime_error for a folder that does not exist, and also for the
  // bind value "localhost".
  EXPECT_THROW(PriceService(options, [](const std::string&) {}), std::runtime_error);
  options = loopbackOptions(folder.path());
  options.bind = "localhost";
  EXPECT_THROW(PriceService(options, [](const std::string&) {}), std::runtime_error);
}

}  // namespace
}  // namespace tarnwick::priced
