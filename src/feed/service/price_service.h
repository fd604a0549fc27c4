// The price service on one process: the binary price server, which answers a 2-byte
// request (the latest MarketDate the program holds) with every later day at once, and
// the HTTP/1.0 web host with "/blank.htm" (the price server's location) and the day files
// under "/Prices/". Both listen on POSIX sockets driven by one poll() loop, so that many
// clients are served at once and a slow one holds up nobody.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/download/exchange.h"
#include "feed/service/service_folder.h"

namespace tarnwick::priced {

constexpr std::size_t MaxDaysPerReply = 255;
constexpr std::size_t MaxRequestHeadBytes = 8192;

// ---------------------------------------------------------------------------
// The price server's bytes.

// The date of a price request; nullopt when the two bytes are no date at all (month or
// day 0 or out of range), which the server answers by closing.
std::optional<MarketDate> parsePriceRequest(std::span<const std::uint8_t, 2> bytes);

struct DayRecord {
  MarketDate date = 0;
  std::vector<std::uint8_t> body;  // the DayPriceFile body
};
// Status 0, the count and one record per day (length with its 8 header bytes, little-endian;
// yymmdd; body), or, with no days, status 1 with a count of 0, since the program reads two
// status bytes.
std::vector<std::uint8_t> priceReply(std::span<const DayRecord> days);

// Why a day file's bytes cannot be served: nullopt when it holds 2 to MaxDayFileBytes
// bytes, else "holds N bytes, not 2 to 8192".
std::optional<std::string> dayFileBodyProblem(std::span<const std::uint8_t> body);
// A day file's bytes as both servers send them; nullopt, with `problem` naming the file
// and why, when it cannot be read or dayFileBodyProblem refuses it.
std::optional<std::vector<std::uint8_t>> readServableDayFile(const std::filesystem::path& path, std::string& problem);

// The days of the folder after `after`, oldest first, at most MaxDaysPerReply. Reading
// stops before a day file that readServableDayFile refuses; `problem` then names it.
std::vector<DayRecord> daysAfter(const std::filesystem::path& folder, MarketDate after, std::string* problem = nullptr);

// ---------------------------------------------------------------------------
// The web host's bytes.

// The length of the request head up to and including its blank line (CR LF CR LF, or
// LF LF from a lenient client); nullopt while it is incomplete.
std::optional<std::size_t> requestHeadLength(std::string_view received);

struct WebRequest {
  enum class Kind { Blank, DayFile, Splits, NotFound, BadRequest };
  Kind kind = Kind::BadRequest;
  MarketDate date = 0;      // of a DayFile request
  std::string requestLine;  // for the log
};
// Reads the request line: "GET /blank.htm" and "GET /Prices/yymmdd.dat" with HTTP/1.0 or
// 1.1; any other path of a GET is NotFound, anything else BadRequest.
WebRequest parseWebRequest(std::string_view head);

// A whole HTTP/1.0 reply. The Content-Length is written with at least four digits
// (leading zeros, which HTTP allows), as the program reads the four characters after
// "Length: ".
std::string httpReply(int status, std::string_view reason, std::string_view contentType, std::string_view body);
// The body of "/blank.htm": the location's 6 bytes.
std::string blankBody(const ServerLocation& location);
std::string blankReply(const ServerLocation& location);
std::string dayFileReply(std::span<const std::uint8_t> body);
// The service folder's splits.csv for the clients: its header alone when it has none.
std::string splitsBody(const std::filesystem::path& folder);
std::string notFoundReply();
std::string badRequestReply();

// ---------------------------------------------------------------------------
// The service.

struct ServeOptions {
  std::filesystem::path days;
  std::string bind = "0.0.0.0";    // dotted IPv4
  std::uint16_t pricePort = 8080;  // 0: any free port
  std::uint16_t webPort = 80;      // 0: any free port
  // What "/blank.htm" names; by default the bound address (or, bound to every address,
  // the one the client reached) and the price server's port.
  std::optional<ServerLocation> location;
  std::chrono::milliseconds idleTimeout{30000};   // a client that makes no progress is dropped
  std::chrono::milliseconds lingerTimeout{2000};  // waiting for the client's close after a reply
  std::size_t maxClients = 1000;

  friend bool operator==(const ServeOptions&, const ServeOptions&) = default;
};

class PriceService {
 public:
  using Log = std::function<void(const std::string& line)>;

  // Opens both listening sockets; throws std::runtime_error with the reason.
  PriceService(ServeOptions options, Log log);
  ~PriceService();
  PriceService(const PriceService&) = delete;
  PriceService& operator=(const PriceService&) = delete;

  std::uint16_t pricePort() const { return pricePort_; }
  std::uint16_t webPort() const { return webPort_; }
  // "listening price-server ADDR:PORT web ADDR:PORT"
  std::string listeningLine() const;

  // Serves until stop(); closes every connection before it returns.
  void run();
  // Ends run() from another thread or from a signal handler (it only writes to a pipe).
  void stop();

 private:
  struct Client;
  void acceptAll(int listener, bool web);
  void readFrom(Client& client);
  void writeTo(Client& client);
  void answerPriceRequest(Client& client);
  void answerWebRequest(Client& client, std::size_t headLength);
  void startReply(Client& client, std::string bytes);
  void closeClient(Client& client, const char* why);
  std::string peerText(const Client& client) const;

  ServeOptions options_;
  Log log_;
  int priceListener_ = -1;
  int webListener_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::uint16_t pricePort_ = 0;
  std::uint16_t webPort_ = 0;
  std::vector<Client> clients_;
  std::chrono::steady_clock::time_point acceptPausedUntil_{};
};

}  // namespace tarnwick::priced
