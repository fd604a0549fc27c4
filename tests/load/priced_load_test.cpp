// tarnwick-priced under load: 200 clients at once on the loopback address, most asking
// the price server or the web host properly, some leaving early, stalling or sending
// rubbish. Every proper request must get exactly the right bytes, the rubbish must hold up
// nobody, and afterwards the service must still answer and hold no connection it was
// given. Prints the requests per second and the slowest reply.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/download/exchange.h"
#include "feed/demo/market_generator.h"
#include "feed/service/price_service.h"
#include "core/store/price_text.h"
#include "support/loopback_service.h"

namespace tarnwick::priced {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int ClientCount = 200;
constexpr int ActionsPerClient = 10;
constexpr auto RunLimit = 60s;  // no client starts another action after this (each call has 10 s)
constexpr auto IdleTimeout = 2s;

std::string digitsOf(MarketDate date) {
  const CalendarDate parts = marketDateParts(date);
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d", parts.year % 100, parts.month, parts.day);
  return text;
}

MarketDate shifted(MarketDate date, int days) {
  const CalendarDate parts = marketDateParts(date);
  const std::chrono::year_month_day moved{
      std::chrono::sys_days(std::chrono::year(parts.year) / std::chrono::month(unsigned(parts.month)) /
                            std::chrono::day(unsigned(parts.day))) +
      std::chrono::days(days)};
  return makeMarketDate({int(moved.year()), int(unsigned(moved.month())), int(unsigned(moved.day()))});
}

// A fresh folder under the system's temporary folder, removed with its content.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "tarnwick-load-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The day files as they lie on disk, read here without the service's own code.
struct DayOnDisk {
  MarketDate date = 0;
  std::string body;
};

std::vector<DayOnDisk> readDayFiles(const fs::path& folder) {
  std::vector<DayOnDisk> days;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() != 10 || !name.ends_with(".dat")) continue;
    const int yy = std::stoi(name.substr(0, 2)), mm = std::stoi(name.substr(2, 2)), dd = std::stoi(name.substr(4, 2));
    std::ifstream in(entry.path(), std::ios::binary);
    days.push_back({makeMarketDate({2000 + yy, mm, dd}), std::string(std::istreambuf_iterator<char>(in), {})});
  }
  std::sort(days.begin(), days.end(), [](const DayOnDisk& a, const DayOnDisk& b) { return a.date < b.date; });
  return days;
}

// Status 0, the count and one record per later day (length with the 8 header bytes, low
// byte first; yymmdd; body), or 01 00 when there is none.
std::string expectedPriceReply(const std::vector<DayOnDisk>& days, MarketDate after) {
  std::string records;
  int count = 0;
  for (const DayOnDisk& day : days) {
    if (day.date <= after || count == 255) continue;
    const std::size_t length = 8 + day.body.size();
    records += char(length & 0xFF);
    records += char(length >> 8);
    records += digitsOf(day.date);
    records += day.body;
    ++count;
  }
  if (count == 0) return std::string("\x01\x00", 2);
  return std::string(1, '\0') + char(count) + records;
}

std::string requestBytes(MarketDate date) { return {char(date & 0xFF), char(date >> 8)}; }

struct HttpReply {
  std::string statusLine;
  std::optional<std::size_t> contentLength;
  std::string body;
};

std::optional<HttpReply> splitHttpReply(const std::string& reply) {
  const auto headEnd = reply.find("\r\n\r\n");
  if (headEnd == std::string::npos) return std::nullopt;
  HttpReply split;
  split.statusLine = reply.substr(0, reply.find("\r\n"));
  split.body = reply.substr(headEnd + 4);
  const auto at = reply.find("\r\nContent-Length: ");
  if (at != std::string::npos && at < headEnd) {
    const auto from = at + 18;
    const std::string digits = reply.substr(from, reply.find("\r\n", from) - from);
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos)
      split.contentLength = std::stoul(digits);
  }
  return split;
}

int openDescriptors() { return int(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator())); }

// What one client thread saw.
struct Tally {
  int proper = 0;      // well-formed requests answered correctly
  int misbehaved = 0;  // connections that left early, stalled or sent rubbish
  Clock::duration slowest{};
  std::vector<std::string> failures;

  void fail(int client, int action, const std::string& what) {
    if (failures.size() < 5)
      failures.push_back("client " + std::to_string(client) + " action " + std::to_string(action) + ": " + what);
  }
};

struct World {
  std::uint16_t pricePort = 0, webPort = 0;
  std::vector<DayOnDisk> days;
  std::vector<MarketDate> askDates;      // dates asked for: around and between the day files
  std::vector<MarketDate> missingDates;  // calendar dates with no day file
};

void runClient(const World& world, int index, Clock::time_point stopAt, Tally& tally) {
  std::mt19937 random(std::uint32_t(1000 + index));
  auto pick = [&random](std::size_t size) { return std::size_t(random() % size); };

  for (int action = 0; action < ActionsPerClient && Clock::now() < stopAt; ++action) {
    const unsigned roll = random() % 100;
    const auto started = Clock::now();
    auto answered = [&] {
      tally.slowest = std::max(tally.slowest, Clock::now() - started);
      ++tally.proper;
    };
    auto fail = [&](const std::string& what) { tally.fail(index, action, what); };

    if (roll < 60) {
      // The price server, asked properly: every day after the date, read from disk.
      const MarketDate after = world.askDates[pick(world.askDates.size())];
      LoopbackConnection connection(world.pricePort);
      const std::string request = requestBytes(after);
      if (!connection.connected() || !(roll < 10 ? connection.sendInTwo(request) : connection.send(request))) {
        fail("price request " + digitsOf(after) + " could not be sent");
        continue;
      }
      const auto reply = connection.readToEnd();
      if (!reply)
        fail("price request " + digitsOf(after) + ": no whole reply in time");
      else if (*reply != expectedPriceReply(world.days, after))
        fail("price request " + digitsOf(after) + ": wrong reply of " + std::to_string(reply->size()) + " bytes");
      else
        answered();
      continue;
    }

    if (roll < 85) {
      // The web host, asked properly: the location, a day file, a day with no file.
      const unsigned kind = random() % 4;
      std::string target, expectedBody;
      std::string expectedStatus = "HTTP/1.0 200 OK";
      if (kind == 0) {
        target = "/blank.htm";
      } else if (kind == 1) {
        const DayOnDisk& day = world.days[pick(world.days.size())];
        target = "/Prices/" + digitsOf(day.date) + ".dat";
        expectedBody = day.body;
      } else {
        const char* odd[] = {"/Prices/250230.dat", "/Prices/../listing.txt", "/index.html"};
        target = kind == 2 ? "/Prices/" + digitsOf(world.missingDates[pick(world.missingDates.size())]) + ".dat"
                           : odd[pick(3)];
        expectedStatus = "HTTP/1.0 404 Not Found";
      }
      const std::string request = action % 2 ? "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n"
                                             : "GET " + target + " HTTP/1.1\nHost: 127.0.0.1\nUser-Agent: load\n\n";
      LoopbackConnection connection(world.webPort);
      if (!connection.connected() || !(random() % 4 ? connection.send(request) : connection.sendInTwo(request))) {
        fail("GET " + target + " could not be sent");
        continue;
      }
      const auto reply = connection.readToEnd();
      const auto split = reply ? splitHttpReply(*reply) : std::nullopt;
      if (!split) {
        fail("GET " + target + ": no whole reply in time");
        continue;
      }
      bool right = split->statusLine == expectedStatus && split->contentLength == split->body.size();
      if (kind == 0) {
        const std::vector<std::uint8_t> body(split->body.begin(), split->body.end());
        right = right && body.size() == 6 &&
                decodeServerLocation(std::span<const std::uint8_t, 6>(body.data(), 6)) ==
                    ServerLocation{"127.0.0.1", world.pricePort};
      } else if (kind == 1) {
        right = right && split->body == expectedBody;
      }
      if (right)
        answered();
      else
        fail("GET " + target + ": wrong reply \"" + split->statusLine + "\" with " +
             std::to_string(split->body.size()) + " body bytes");
      continue;
    }

    // Misbehaving clients. They must hold up nobody; where the service owes them an answer,
    // that is checked too.
    ++tally.misbehaved;
    const bool web = random() % 2;
    LoopbackConnection connection(web ? world.webPort : world.pricePort);
    if (!connection.connected()) {
      fail("could not connect");
      continue;
    }
    switch (random() % 7) {
      case 0:  // gone at once
        break;
      case 1:  // half a request, then gone
        connection.send(web ? std::string("GET /Prices/2506") : std::string(1, char(world.askDates[0] & 0xFF)));
        break;
      case 2: {  // rubbish with no end, then gone
        std::string rubbish(1 + pick(300), '\0');
        for (char& c : rubbish) c = char(random() % 256);
        if (web)
          std::replace(rubbish.begin(), rubbish.end(), '\n', 'x');
        else
          rubbish.resize(1);  // the price server reads two bytes; one is half a request
        connection.send(rubbish);
        break;
      }
      case 3: {  // rubbish that the service must turn away
        const std::string rubbish = web ? std::string("\x16\x03\x01\x02\x00\x01\r\n\r\n", 10)
                                        : std::string(pick(2) ? "\x00\x00" : "\xFF\xFF", 2);  // month 0, month 15
        if (!connection.send(rubbish)) {
          fail("rubbish could not be sent");
          break;
        }
        const auto reply = connection.readToEnd();
        if (!reply)
          fail("rubbish: the service neither answered nor closed in time");
        else if (web ? !reply->starts_with("HTTP/1.0 400 Bad Request\r\n") : !reply->empty())
          fail("rubbish: answered with " + std::to_string(reply->size()) + " bytes");
        break;
      }
      case 4:  // connected, says nothing for a while, then gone
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + pick(250)));
        break;
      case 5:  // asks, and resets the connection before the reply
        connection.send(web ? "GET /blank.htm HTTP/1.0\r\n\r\n" : requestBytes(world.askDates[0]));
        connection.abort();
        break;
      case 6: {  // a request with more behind it: the reply must still come whole
        const MarketDate after = world.askDates[pick(world.askDates.size())];
        const std::string request = web ? "GET /blank.htm HTTP/1.0\r\n\r\nGET /blank.htm HTTP/1.0\r\n\r\n"
                                        : requestBytes(after) + "\x01\x02\x03";
        if (!connection.send(request)) {
          fail("request with a tail could not be sent");
          break;
        }
        const auto reply = connection.readToEnd();
        const bool right = reply && (web ? reply->starts_with("HTTP/1.0 200 OK\r\n") && reply->size() > 6 &&
                                               reply->find("HTTP/1.0", 1) == std::string::npos
                                         : *reply == expectedPriceReply(world.days, after));
        if (!right) fail("request with a tail: wrong or no reply");
        break;
      }
    }
  }
}

TEST(PricedLoad, TwoHundredClientsAtOnceAllGetTheirRepliesAndTheServiceStaysUp) {
  ScratchFolder folder;
  const demo::DemoMarket market =
      demo::generateMarket({.seed = 5, .today = {2025, 6, 18}, .shareCount = 1500, .missingDays = 25});
  ASSERT_EQ(demo::writeServiceFolder(folder.path(), market), std::vector<std::string>{});

  World world;
  world.days = readDayFiles(folder.path());
  ASSERT_EQ(world.days.size(), 25u);
  for (MarketDate date = shifted(world.days.front().date, -7); date <= shifted(world.days.back().date, 3);
       date = shifted(date, 1)) {
    world.askDates.push_back(date);
    if (std::none_of(world.days.begin(), world.days.end(), [date](const DayOnDisk& day) { return day.date == date; }))
      world.missingDates.push_back(date);
  }
  world.askDates.push_back(makeMarketDate({2001, 1, 1}));
  const std::size_t largestReply = expectedPriceReply(world.days, world.askDates.back()).size();

  ServeOptions options = loopbackOptions(folder.path());
  options.idleTimeout = IdleTimeout;
  RunningService running(options);
  world.pricePort = running.service().pricePort();
  world.webPort = running.service().webPort();
  const int descriptorsBefore = openDescriptors();

  // Clients that never finish their request stay connected through the whole run.
  std::vector<std::unique_ptr<LoopbackConnection>> stalled;
  for (int i = 0; i < 10; ++i) {
    stalled.push_back(std::make_unique<LoopbackConnection>(i % 2 ? world.webPort : world.pricePort));
    ASSERT_TRUE(stalled.back()->connected());
    ASSERT_TRUE(stalled.back()->send(i % 2 ? std::string("GET /blank.htm HTTP/1.0\r\n") : std::string(1, '\x01')));
  }
  const auto stalledSince = Clock::now();

  std::vector<Tally> tallies(ClientCount);
  std::latch ready(ClientCount + 1);
  Clock::time_point began;
  {
    std::vector<std::jthread> clients;
    for (int i = 0; i < ClientCount; ++i)
      clients.emplace_back([&, i] {
        ready.arrive_and_wait();
        runClient(world, i, Clock::now() + RunLimit, tallies[i]);
      });
    began = Clock::now();
    ready.arrive_and_wait();
  }
  const auto elapsed = Clock::now() - began;

  Tally all;
  for (const Tally& tally : tallies) {
    all.proper += tally.proper;
    all.misbehaved += tally.misbehaved;
    all.slowest = std::max(all.slowest, tally.slowest);
    all.failures.insert(all.failures.end(), tally.failures.begin(), tally.failures.end());
  }
  for (std::size_t i = 0; i < all.failures.size() && i < 20; ++i) ADD_FAILURE() << all.failures[i];
  EXPECT_EQ(all.failures.size(), 0u);
  EXPECT_EQ(all.proper + all.misbehaved, ClientCount * ActionsPerClient) << "the run ran out of time";

  const double seconds = std::chrono::duration<double>(elapsed).count();
  std::printf("priced load: %d clients, %d proper requests and %d misbehaving connections in %.2f s\n", ClientCount,
              all.proper, all.misbehaved, seconds);
  std::printf("priced load: requests per second: %.0f (proper only), %.0f (all connections)\n", all.proper / seconds,
              (all.proper + all.misbehaved) / seconds);
  std::printf("priced load: largest reply: %zu bytes\n", largestReply);
  std::printf("priced load: slowest reply: %.1f ms\n", std::chrono::duration<double, std::milli>(all.slowest).count());

  // The stalled clients are dropped once idle too long, and not before.
  for (const auto& connection : stalled) EXPECT_EQ(connection->readToEnd(), "");
  EXPECT_GE(Clock::now() - stalledSince, IdleTimeout - 100ms);
  stalled.clear();

  // Still up: a fresh client gets the right bytes from both ports.
  {
    LoopbackConnection connection(world.pricePort);
    ASSERT_TRUE(connection.connected());
    ASSERT_TRUE(connection.send(requestBytes(world.days.front().date)));
    EXPECT_EQ(connection.readToEnd(), expectedPriceReply(world.days, world.days.front().date));
  }
  {
    LoopbackConnection connection(world.webPort);
    ASSERT_TRUE(connection.connected());
    const DayOnDisk& last = world.days.back();
    ASSERT_TRUE(connection.send("GET /Prices/" + digitsOf(last.date) + ".dat HTTP/1.0\r\n\r\n"));
    const auto reply = connection.readToEnd();
    const auto split = reply ? splitHttpReply(*reply) : std::nullopt;
    ASSERT_TRUE(split);
    EXPECT_EQ(split->statusLine, "HTTP/1.0 200 OK");
    EXPECT_EQ(split->body, last.body);
  }

  // Every client has gone, so the service holds none of their connections.
  const auto settleBy = Clock::now() + 5s;
  while (openDescriptors() > descriptorsBefore && Clock::now() < settleBy) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(openDescriptors(), descriptorsBefore) << "connections left open";

  const auto stopping = Clock::now();
  running.stop();
  EXPECT_LT(Clock::now() - stopping, 2s);

  for (const std::string& line : running.log()) {
    EXPECT_EQ(line.find("cannot serve"), std::string::npos) << line;
    EXPECT_EQ(line.find("cannot accept"), std::string::npos) << line;
    EXPECT_EQ(line.find("poll failed"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace tarnwick::priced
