/*
 * Serves the day files in two ways from one poll loop. The price server reads two bytes naming a
 * date and answers with every servable day file after it in one binary reply. The web host answers
 * HTTP/1.0 GETs for blank.htm (the price server's location), the splits file and single day files.
 * The constructor opens both listeners and a wake-up pipe; run() polls them and every client until
 * stop() writes to the pipe or poll fails. Each client moves from Reading to Writing to Draining,
 * each phase with its own deadline. A client whose fd is -1 has been closed, and each pass ends by
 * erasing those clients.
 */
#include "feed/service/price_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "core/store/generation_file.h"
#include "feed/csv/price_csv.h"
#include "feed/provider/splits.h"

namespace tarnwick::priced {
namespace {

using Clock = std::chrono::steady_clock;

// Dotted IPv4 text of an address.
std::string addressText(const in_addr& address) {
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

// The length as at least four digits with leading zeros: 37 gives "0037", and 12345 is written in
// full.
std::string lengthText(std::size_t length) {
  char text[32];
  std::snprintf(text, sizeof text, "%04zu", length);
  return text;
}

// A request line fit for one line of the log: printable ASCII only, and not too long.
std::string printable(std::string_view text) {
  // Any byte outside printable ASCII becomes '?'. Only the first 200 characters are kept, and
  // "..." marks the cut.
  std::string out;
  for (const char c : text.substr(0, 200)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
  if (text.size() > 200) out += "...";
  return out;
}

// Opens a non-blocking listener with SO_REUSEADDR. boundPort receives the port actually bound,
// which the kernel chooses when port is 0. It throws on failure after closing the socket.
int openListener(const in_addr& address, std::uint16_t port, std::uint16_t& boundPort) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error(std::string("cannot open a socket: ") + std::strerror(errno));
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in socketAddress{};
  socketAddress.sin_family = AF_INET;
  socketAddress.sin_addr = address;
  socketAddress.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress) != 0 ||
      ::listen(fd, SOMAXCONN) != 0) {
    // errno is saved before close(), which may change it.
    const int error = errno;
    ::close(fd);
    throw std::runtime_error("cannot listen on " + addressText(address) + ":" + std::to_string(port) + ": " +
                             std::strerror(error));
  }
  // The port is read back from the socket, so a requested port of 0 reports the one the kernel
  // gave.
  socklen_t length = sizeof socketAddress;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&socketAddress), &length);
  boundPort = ntohs(socketAddress.sin_port);
  return fd;
}

// Setting fd to -1 makes a second call do nothing. For a client, -1 also marks it for removal at
// the end of the pass.
void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// The price server's bytes.

std::optional<MarketDate> parsePriceRequest(std::span<const std::uint8_t, 2> bytes) {
  // The date comes low byte first: bytes 0x34, 0x12 give 0x1234. Only the month (1 to 12) and day
  // (1 to 31) are checked, not whether the day fits the month.
  const MarketDate date = MarketDate(bytes[0] | bytes[1] << 8);
  const CalendarDate parts = marketDateParts(date);
  if (parts.month < 1 || parts.month > 12 || parts.day < 1 || parts.day > 31) return std::nullopt;
  return date;
}

std::vector<std::uint8_t> priceReply(std::span<const DayRecord> days) {
  // With no days, the reply is status 1 and a count of 0.
  if (days.empty()) return {1, 0};
  // Status 0, then the number of days in one byte. daysAfter stops at MaxDaysPerReply.
  std::vector<std::uint8_t> reply{0, std::uint8_t(days.size())};
  for (const DayRecord& day : days) {
    // Each record is a two-byte length, low byte first, counting 8 plus the body. Then come the
    // date's yymmddText digits and the body. For example, a 1000-byte body gives length 1008,
    // written 0xF0, 0x03.
    const std::size_t length = 8 + day.body.size();
    reply.push_back(std::uint8_t(length & 0xFF));
    reply.push_back(std::uint8_t(length >> 8));
    const std::string digits = yymmddText(day.date);
    reply.insert(reply.end(), digits.begin(), digits.end());
    reply.insert(reply.end(), day.body.begin(), day.body.end());
  }
  return reply;
}

std::optional<std::string> dayFileBodyProblem(std::span<const std::uint8_t> body) {
  // A body is servable only with 2 to MaxDayFileBytes bytes; otherwise this returns the reason.
  if (body.size() >= 2 && body.size() <= MaxDayFileBytes) return std::nullopt;
  return "holds " + std::to_string(body.size()) + " bytes, not 2 to " + std::to_string(MaxDayFileBytes);
}

// On failure, problem names the path and why, and nothing is returned.
std::optional<std::vector<std::uint8_t>> readServableDayFile(const std::filesystem::path& path, std::string& problem) {
  auto body = readWholeFile(path);
  if (!body) {
    problem = path.string() + " cannot be read";
    return std::nullopt;
  }
  if (const auto why = dayFileBodyProblem(*body)) {
    problem = path.string() + " " + *why;
    return std::nullopt;
  }
  return body;
}

// Collects the day files dated after `after`, in the order listDayFiles gives them. It stops at
// MaxDaysPerReply, or at the first file that cannot be served. The days gathered before that file
// are still returned, and problem, if given, says why it stopped.
std::vector<DayRecord> daysAfter(const std::filesystem::path& folder, MarketDate after, std::string* problem) {
  std::vector<DayRecord> days;
  for (const DayFile& file : listDayFiles(folder)) {
    if (file.date <= after) continue;
    // The limit is checked before reading, so no file beyond it is read.
    if (days.size() == MaxDaysPerReply) break;
    std::string why;
    auto body = readServableDayFile(file.path, why);
    if (!body) {
      if (problem) *problem = why;
      break;
    }
    days.push_back({file.date, std::move(*body)});
  }
  return days;
}

// ---------------------------------------------------------------------------
// The web host's bytes.

std::optional<std::size_t> requestHeadLength(std::string_view received) {
  // The head ends at the first blank line, written either CRLF CRLF or LF LF, whichever comes
  // first. The length includes that ending: "GET / HTTP/1.0\n\n" gives 16.
  std::optional<std::size_t> length;
  if (const auto at = received.find("\r\n\r\n"); at != std::string_view::npos) length = at + 4;
  if (const auto at = received.find("\n\n"); at != std::string_view::npos && (!length || at + 2 < *length))
    length = at + 2;
  return length;
}

// The request line must be GET, a target starting with '/', and HTTP/1.0 or HTTP/1.1. Otherwise
// the request comes back with only requestLine set, its kind untouched.
WebRequest parseWebRequest(std::string_view head) {
  WebRequest request;
  const std::string_view line = takeLine(head);
  request.requestLine = printable(line);

  // The target is what lies between the first and the last space, so the line needs two distinct
  // spaces.
  const auto firstSpace = line.find(' ');
  const auto lastSpace = line.rfind(' ');
  if (firstSpace == std::string_view::npos || lastSpace == firstSpace) return request;
  const std::string_view method = line.substr(0, firstSpace);
  std::string_view target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
  const std::string_view version = line.substr(lastSpace + 1);
  // A target that would hold a space (a line with more than two spaces) is refused like any other
  // malformed line.
  if (method != "GET" || (version != "HTTP/1.0" && version != "HTTP/1.1") || !target.starts_with('/') ||
      target.find(' ') != std::string_view::npos)
    return request;

  // A query string is dropped: "/blank.htm?x=1" is matched as "/blank.htm".
  target = target.substr(0, std::min(target.find('?'), target.size()));
  // From here on, any well-formed GET that names nothing known is NotFound.
  request.kind = WebRequest::Kind::NotFound;
  constexpr std::string_view PricesFolder = "/Prices/";
  if (target == "/blank.htm") {
    request.kind = WebRequest::Kind::Blank;
  } else if (target == std::string(PricesFolder) + SplitsFileName) {
    request.kind = WebRequest::Kind::Splits;
  } else if (target.starts_with(PricesFolder)) {
    // The rest of the path must be a name that dayFileDate reads as a day file; anything else
    // under /Prices/ stays NotFound.
    if (const auto date = dayFileDate(target.substr(PricesFolder.size()))) {
      request.kind = WebRequest::Kind::DayFile;
      request.date = *date;
    }
  }
  return request;
}

// Every reply is HTTP/1.0 with Connection: close, and the Content-Length is the body's size.
std::string httpReply(int status, std::string_view reason, std::string_view contentType, std::string_view body) {
  std::string reply = "HTTP/1.0 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  reply += "Content-Length: " + lengthText(body.size()) + "\r\n";
  reply += "Content-Type: " + std::string(contentType) + "\r\n";
  reply += "Connection: close\r\n\r\n";
  reply += body;
  return reply;
}

std::string blankBody(const ServerLocation& location) {
  const auto bytes = encodeServerLocation(location);
  return std::string(bytes.begin(), bytes.end());
}

std::string blankReply(const ServerLocation& location) {
  return httpReply(200, "OK", "application/octet-stream", blankBody(location));
}

std::string dayFileReply(std::span<const std::uint8_t> body) {
  return httpReply(200, "OK", "application/octet-stream",
                   std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
}

// If the splits file is missing or cannot be read, the body is just SplitsHeader.
std::string splitsBody(const std::filesystem::path& folder) {
  std::string text;
  if (!readWholeFileInto(folder / SplitsFileName, text)) text = SplitsHeader;
  return text;
}

std::string notFoundReply() { return httpReply(404, "Not Found", "text/plain", "404 Not Found\n"); }
std::string badRequestReply() { return httpReply(400, "Bad Request", "text/plain", "400 Bad Request\n"); }

namespace {
std::string serverErrorReply() {
  return httpReply(500, "Internal Server Error", "text/plain", "500 Internal Server Error\n");
}
}  // namespace

// ---------------------------------------------------------------------------
// The service.

struct PriceService::Client {
  // Reading, then Writing once a reply is started, then Draining after the reply has been sent and
  // shut down.
  enum class Phase { Reading, Writing, Draining };
  // -1 once closed; run() erases such clients at the end of a pass.
  int fd = -1;
  bool web = false;
  Phase phase = Phase::Reading;
  // The bytes gathered so far: for a price client the first two are used, and for a web client the
  // head.
  std::string received;
  std::string reply;
  // How much of reply has been sent.
  std::size_t sent = 0;
  sockaddr_in peer{};
  // The address the connection came in on, used for blank.htm when the service is bound to
  // 0.0.0.0.
  in_addr local{};
  // When the current phase times out: idleTimeout while reading or writing, lingerTimeout while
  // draining.
  Clock::time_point deadline;
};

// Checks the bind address and the folder, makes the wake-up pipe, then opens both listeners. If a
// listener fails, everything opened so far is closed before rethrowing. webListener_ is set only
// by the last step, so it needs no closing there.
PriceService::PriceService(ServeOptions options, Log log) : options_(std::move(options)), log_(std::move(log)) {
  in_addr address{};
  if (::inet_pton(AF_INET, options_.bind.c_str(), &address) != 1)
    throw std::runtime_error("--bind wants a dotted IPv4 address, not \"" + options_.bind + "\"");
  std::error_code ec;
  if (!std::filesystem::is_directory(options_.days, ec))
    throw std::runtime_error("no folder " + options_.days.string());
  int pipeFds[2];
  if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  try {
    priceListener_ = openListener(address, options_.pricePort, pricePort_);
    webListener_ = openListener(address, options_.webPort, webPort_);
  } catch (...) {
    closeFd(priceListener_);
    closeFd(wakeRead_);
    closeFd(wakeWrite_);
    throw;
  }
}

// Closes every client socket, both listeners and both ends of the pipe; closeFd skips any that are
// already -1.
PriceService::~PriceService() {
  for (Client& client : clients_) closeFd(client.fd);
  closeFd(priceListener_);
  closeFd(webListener_);
  closeFd(wakeRead_);
  closeFd(wakeWrite_);
}

std::string PriceService::listeningLine() const {
  return "listening price-server " + options_.bind + ":" + std::to_string(pricePort_) + " web " + options_.bind + ":" +
         std::to_string(webPort_);
}

// Writes one byte to the non-blocking wake-up pipe; run() sees it readable and leaves its loop.
void PriceService::stop() {
  const char byte = 1;
  // Nothing to do about a full pipe: a wake-up is already pending.
  [[maybe_unused]] const ssize_t ignored = ::write(wakeWrite_, &byte, 1);
}

std::string PriceService::peerText(const Client& client) const {
  return addressText(client.peer.sin_addr) + ":" + std::to_string(ntohs(client.peer.sin_port));
}

// With a null reason the client is closed without a log line.
void PriceService::closeClient(Client& client, const char* why) {
  if (why) log_(std::string(client.web ? "web " : "price-server ") + peerText(client) + ": " + why);
  closeFd(client.fd);
}

// Accepts until the listener has nothing pending or maxClients is reached. EINTR and ECONNABORTED
// move on to the next connection. When descriptors or memory run out, accepting pauses for 100 ms,
// so poll does not keep waking on a connection it cannot take.
void PriceService::acceptAll(int listener, bool web) {
  while (clients_.size() < options_.maxClients) {
    Client client;
    socklen_t length = sizeof client.peer;
    client.fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&client.peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client.fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        log_(std::string("cannot accept a client: ") + std::strerror(errno));
        acceptPausedUntil_ = Clock::now() + std::chrono::milliseconds(100);
      }
      return;
    }
    sockaddr_in local{};
    length = sizeof local;
    ::getsockname(client.fd, reinterpret_cast<sockaddr*>(&local), &length);
    // Records the local address the client reached, for blank.htm's location.
    client.local = local.sin_addr;
    client.web = web;
    client.deadline = Clock::now() + options_.idleTimeout;
    clients_.push_back(std::move(client));
  }
}

// Switches to Writing and tries to send at once. writeTo may send the whole reply and move
// straight to Draining.
void PriceService::startReply(Client& client, std::string bytes) {
  client.reply = std::move(bytes);
  client.sent = 0;
  client.phase = Client::Phase::Writing;
  client.deadline = Clock::now() + options_.idleTimeout;
  writeTo(client);
}

// Called once at least two bytes are in, and only those two are read. An invalid date closes the
// connection with the two bytes logged in hex.
void PriceService::answerPriceRequest(Client& client) {
  const std::uint8_t bytes[2] = {std::uint8_t(client.received[0]), std::uint8_t(client.received[1])};
  const auto after = parsePriceRequest(std::span<const std::uint8_t, 2>(bytes));
  if (!after) {
    char text[64];
    std::snprintf(text, sizeof text, "request %02X %02X is no date; closed", bytes[0], bytes[1]);
    closeClient(client, text);
    return;
  }
  std::string problem;
  const std::vector<DayRecord> days = daysAfter(options_.days, *after, &problem);
  // Even when a file could not be served, the reply still carries the days found before it.
  if (!problem.empty()) log_("cannot serve " + problem);
  std::vector<std::uint8_t> reply = priceReply(days);
  std::string line = "price-server " + peerText(client) + " after " + yymmddText(*after) + ": ";
  if (days.empty())
    line += "no days (status 1)";
  else
    line += std::to_string(days.size()) + (days.size() == 1 ? " day " : " days ") + yymmddText(days.front().date) +
            (days.size() > 1 ? ".." + yymmddText(days.back().date) : "") + ", " + std::to_string(reply.size()) +
            " bytes";
  log_(line);
  startReply(client, std::string(reply.begin(), reply.end()));
}

// Only the head is parsed; any bytes after it are ignored.
void PriceService::answerWebRequest(Client& client, std::size_t headLength) {
  const WebRequest request = parseWebRequest(std::string_view(client.received).substr(0, headLength));
  const std::string prefix = "web " + peerText(client) + " \"" + request.requestLine + "\" ";
  switch (request.kind) {
    case WebRequest::Kind::Blank: {
      ServerLocation location;
      if (options_.location) {
        location = *options_.location;
      } else {
        location.address = options_.bind == "0.0.0.0" ? addressText(client.local) : options_.bind;
        location.port = pricePort_;
      }
      log_(prefix + "200 location " + location.address + ":" + std::to_string(location.port));
      startReply(client, blankReply(location));
      return;
    }
    case WebRequest::Kind::DayFile: {
      const auto path = options_.days / dayFileName(request.date);
      const auto body = readWholeFile(path);
      // A day file that cannot be read is 404, one with the wrong size is 500, and anything else
      // is sent as it stands.
      if (!body) {
        log_(prefix + "404");
        startReply(client, notFoundReply());
      } else if (const auto problem = dayFileBodyProblem(*body)) {
        log_(prefix + "500: " + path.string() + " " + *problem);
        startReply(client, serverErrorReply());
      } else {
        log_(prefix + "200 " + std::to_string(body->size()) + " bytes");
        startReply(client, dayFileReply(*body));
      }
      return;
    }
    case WebRequest::Kind::Splits: {
      const std::string body = splitsBody(options_.days);
      log_(prefix + "200 splits, " + std::to_string(body.size()) + " bytes");
      startReply(client, httpReply(200, "OK", "text/csv", body));
      return;
    }
    case WebRequest::Kind::NotFound:
      log_(prefix + "404");
      startReply(client, notFoundReply());
      return;
    case WebRequest::Kind::BadRequest:
      log_(prefix + "400");
      startReply(client, badRequestReply());
      return;
  }
}

// Reads until recv would block, the peer closes or fails, or a reply is started, which ends the
// loop by moving the phase to Writing. While Draining, it reads and discards until the peer
// closes.
void PriceService::readFrom(Client& client) {
  char buffer[4096];
  while (client.fd >= 0 && client.phase != Client::Phase::Writing) {
    const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      // A failure while Draining closes the client silently, since the reply has already gone.
      closeClient(client, client.phase == Client::Phase::Reading ? "connection failed before a request" : nullptr);
      return;
    }
    if (n == 0) {
      // Closing while Draining is the expected end and is not logged; while Reading, the log says
      // whether anything had come in.
      const char* why = client.phase != Client::Phase::Reading ? nullptr
                        : client.received.empty()              ? "closed without a request"
                                                               : "closed before a complete request";
      closeClient(client, why);
      return;
    }
    if (client.phase == Client::Phase::Draining) continue;  // whatever follows a request is not read

    client.received.append(buffer, std::size_t(n));
    // Each arrival of data restarts the idle deadline.
    client.deadline = Clock::now() + options_.idleTimeout;
    if (!client.web) {
      // A price client is answered as soon as two bytes are in. A web client is answered when its
      // head is complete, and gets a 400 once it passes MaxRequestHeadBytes without a head ending.
      if (client.received.size() >= 2) answerPriceRequest(client);
    } else if (const auto headLength = requestHeadLength(client.received)) {
      answerWebRequest(client, *headLength);
    } else if (client.received.size() > MaxRequestHeadBytes) {
      log_("web " + peerText(client) + " \"" + printable(client.received.substr(0, client.received.find('\n'))) +
           "\" 400: no end to the request head");
      startReply(client, badRequestReply());
    }
  }
}

// Sends until the whole reply is gone or send would block; run() calls it again when the socket is
// writable. MSG_NOSIGNAL makes a vanished peer an error to handle rather than a SIGPIPE.
void PriceService::writeTo(Client& client) {
  while (client.fd >= 0 && client.sent < client.reply.size()) {
    const ssize_t n =
        ::send(client.fd, client.reply.data() + client.sent, client.reply.size() - client.sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      closeClient(client, "went away before the whole reply was sent");
      return;
    }
    client.sent += std::size_t(n);
    client.deadline = Clock::now() + options_.idleTimeout;
  }
  if (client.fd < 0) return;
  // All sent: say so, and wait a moment for the client to close first, so that the
  // reply is not cut off by a reset should the client have sent more than it needed to.
  ::shutdown(client.fd, SHUT_WR);
  // Frees the reply's memory; the client is kept only until it closes or lingerTimeout passes.
  client.reply = std::string();
  client.phase = Client::Phase::Draining;
  client.deadline = Clock::now() + options_.lingerTimeout;
}

// Each pass rebuilds the poll list: entry 0 is the wake-up pipe, 1 the price listener, 2 the web
// listener, and 3 + i client i. The loops below rely on that order. When not accepting, the
// listeners' entries get fd -1, which poll ignores.
void PriceService::run() {
  std::vector<pollfd> fds;
  while (true) {
    const auto now = Clock::now();
    const bool accepting = clients_.size() < options_.maxClients && now >= acceptPausedUntil_;
    fds.clear();
    fds.push_back({wakeRead_, POLLIN, 0});
    fds.push_back({accepting ? priceListener_ : -1, POLLIN, 0});
    fds.push_back({accepting ? webListener_ : -1, POLLIN, 0});
    // The wait lasts at most a second, ending earlier at the end of an accept pause or at the
    // nearest client deadline.
    auto wakeAt = now + std::chrono::seconds(1);
    if (!accepting && acceptPausedUntil_ > now) wakeAt = std::min(wakeAt, acceptPausedUntil_);
    for (const Client& client : clients_) {
      fds.push_back({client.fd, short(client.phase == Client::Phase::Writing ? POLLOUT : POLLIN), 0});
      wakeAt = std::min(wakeAt, client.deadline);
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wakeAt - now).count();
    // One millisecond is added because the wait is cut down to whole milliseconds. For example,
    // 0.4 ms left becomes 0 + 1, so poll does not wake just before a deadline and spin. A deadline
    // already past waits 1 ms.
    if (::poll(fds.data(), fds.size(), int(std::max<long long>(0, wait) + 1)) < 0) {
      if (errno == EINTR) continue;
      log_(std::string("poll failed: ") + std::strerror(errno));
      break;
    }
    // Any event on the wake-up pipe, from stop(), ends the loop.
    if (fds[0].revents) break;

    // The poll list holds entries only for the clients present when it was built; acceptAll adds
    // new ones after this loop.
    const std::size_t known = clients_.size();
    for (std::size_t i = 0; i < known; ++i) {
      Client& client = clients_[i];
      const short events = fds[3 + i].revents;
      // Skips clients with no event, and any client already closed.
      if (events == 0 || client.fd < 0) continue;
      if (client.phase == Client::Phase::Writing)
        writeTo(client);
      else
        readFrom(client);
    }
    // New clients are accepted after the others have been served and join the poll list on the
    // next pass.
    if (fds[1].revents) acceptAll(priceListener_, false);
    if (fds[2].revents) acceptAll(webListener_, true);

    // The time is read again, since the work above takes time; a client whose deadline has passed
    // is closed, with a reason that depends on its phase.
    const auto later = Clock::now();
    for (Client& client : clients_) {
      if (client.fd < 0 || later < client.deadline) continue;
      switch (client.phase) {
        case Client::Phase::Reading:
          closeClient(client, "sent no complete request in time; closed");
          break;
        case Client::Phase::Writing:
          closeClient(client, "took too long over the reply; closed");
          break;
        case Client::Phase::Draining:
          closeClient(client, nullptr);
          break;
      }
    }
    // Drops every client closed during this pass.
    std::erase_if(clients_, [](const Client& client) { return client.fd < 0; });
  }
  // On leaving, every client is closed. The pipe is drained so that the bytes left by stop() are
  // gone.
  for (Client& client : clients_) closeFd(client.fd);
  clients_.clear();
  char drain[64];
  while (::read(wakeRead_, drain, sizeof drain) > 0) {
  }
}

}  // namespace tarnwick::priced
