// The exchange with the price service, driven as the socket driver drives it, with the
// fuzz input as everything the far ends send: a price reply, a location reply that may
// name another server (whose price reply follows), and day files from the web host, in
// pieces of any size, with a socket error at any point. The merges are real ones into a
// small store, so a day that does not fit ends the download as damaged.
//
// Input: a byte of choices (where the download starts, the store, today's date), a byte
// for a socket error (before which piece, whether the web host is reachable), a count of
// piece sizes and the sizes (used in turn, 0 for the whole rest of a reply), then the
// replies, one per connection, each as a 16-bit little-endian length and its bytes.
//
// The exchange never asks for a merge of a body longer than a day file may be, nor into
// a column the window has not just cleared, nor out of date order within a price reply;
// a download that ends well has filled every column it cleared; a restore brings the
// store back as it was; Finish comes last, after a Close, and nothing follows it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "core/download/day_price_file.h"
#include "core/download/exchange.h"
#include "core/download/store_updater.h"
#include "fuzz_support.h"

using namespace tarnwick;

namespace {

const ServerLocation HomeServer{"192.168.1.5", 8080};
const ExchangeSettings Settings{HomeServer, "prices.example", 80};

// Today's date: the next market day, the day after, a week on, and a year on.
const CalendarDate Todays[4] = {{2005, 3, 7}, {2005, 3, 8}, {2005, 3, 14}, {2006, 3, 8}};

std::vector<std::uint8_t> locationReply(const ServerLocation& location) {
  const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";
  std::vector<std::uint8_t> reply(head.begin(), head.end());
  const auto key = encodeServerLocation(location);
  reply.insert(reply.end(), key.begin(), key.end());
  return reply;
}

// With TARNWICK_FUZZ_TRACE set, every action is printed: run the target on one input to
// see the conversation it makes.
const bool Trace = std::getenv("TARNWICK_FUZZ_TRACE") != nullptr;

void trace(const Action& action) {
  struct Describe {
    std::string operator()(const action::Connect& a) { return "Connect " + a.host + ":" + std::to_string(a.port); }
    std::string operator()(const action::Close&) { return "Close"; }
    std::string operator()(const action::Send& a) { return "Send " + std::to_string(a.bytes.size()) + " bytes"; }
    std::string operator()(const action::Message& a) { return "Message " + a.text; }
    std::string operator()(const action::MakeRoom& a) { return "MakeRoom " + std::to_string(a.days); }
    std::string operator()(const action::MergeDay& a) {
      return "MergeDay " + marketDateText(a.date) + " after " + std::to_string(a.previousDay) + ", " +
             std::to_string(a.body.size()) + " bytes";
    }
    std::string operator()(const action::Restore&) { return "Restore"; }
    std::string operator()(const action::StoreKey&) { return "StoreKey"; }
    std::string operator()(const action::StartTimer&) { return "StartTimer"; }
    std::string operator()(const action::Finish& a) { return "Finish " + std::to_string(int(a.end)) + " " + a.message; }
  };
  if (Trace) std::fprintf(stderr, "  %s\n", std::visit(Describe{}, action).c_str());
}

class Harness {
 public:
  Harness(int shape, const CalendarDate& today)
      : store_(fuzz::sampleStore(shape)),
        initial_(store_),
        updater_(store_),
        exchange_(Settings, updater_.latestDay(), today),
        lastDate_(updater_.latestDay()) {}

  bool finished() const { return finished_; }
  bool connectPending() const { return connectPending_; }
  bool timerRunning() const { return timerRunning_; }
  // Goes up with every Connect and Close.
  int connection() const { return connection_; }

  void start() { apply(exchange_.start(), Event::Other); }
  void connected() {
    connectPending_ = false;
    apply(exchange_.connected(), Event::Connected);
  }
  void received(std::span<const std::uint8_t> bytes) { apply(exchange_.received(bytes), Event::Other); }
  void error(bool reachable) { apply(exchange_.error(reachable), Event::Other); }
  void timer() {
    // While the web host still holds the last connection the tick does nothing.
    FUZZ_CHECK(exchange_.timer(true).empty());
    timerRunning_ = false;
    apply(exchange_.timer(false), Event::Other);
  }

  // Once the download is over, nothing the sockets or the timer do has any effect.
  void checkOver(std::span<const std::uint8_t> rest) {
    FUZZ_CHECK(finished_ && exchange_.finished());
    FUZZ_CHECK(exchange_.received(rest).empty());
    FUZZ_CHECK(exchange_.connected().empty());
    FUZZ_CHECK(exchange_.error(true).empty());
    FUZZ_CHECK(exchange_.error(false).empty());
    FUZZ_CHECK(exchange_.timer(false).empty());
    FUZZ_CHECK(exchange_.damaged().empty());
    FUZZ_CHECK(exchange_.start().empty());
  }

 private:
  enum class Event { Connected, Other };

  // What the socket driver does with each action, with the checks on it.
  void apply(const Actions& actions, Event event) {
    if (finished_) FUZZ_CHECK(actions.empty());
    for (std::size_t i = 0; i < actions.size(); ++i) {
      const Action& action = actions[i];
      trace(action);
      if (auto* connect = std::get_if<action::Connect>(&action)) {
        FUZZ_CHECK(!connect->host.empty() && connect->port != 0);
        connectPending_ = true;
        timerRunning_ = false;
        ++connection_;
      } else if (std::holds_alternative<action::Close>(action)) {
        connectPending_ = false;
        ++connection_;
      } else if (std::holds_alternative<action::Send>(action)) {
        FUZZ_CHECK(event == Event::Connected);
      } else if (auto* room = std::get_if<action::MakeRoom>(&action)) {
        FUZZ_CHECK(room->days >= 1 && room->days <= DayCount);
        updater_.makeRoomForDays(room->days);
        // The cleared columns are the last `days`; those cleared before move left with them.
        std::set<int> moved;
        for (const int column : cleared_)
          if (column - room->days >= 0) moved.insert(column - room->days);
        cleared_ = moved;
        for (int column = DayCount - room->days; column < DayCount; ++column) cleared_.insert(column);
        lastMerged_ = -1;
      } else if (auto* merge = std::get_if<action::MergeDay>(&action)) {
        FUZZ_CHECK(merge->body.size() <= MaxDayFileBytes);
        FUZZ_CHECK(merge->previousDay >= 0 && merge->previousDay <= DayCount - 2);
        const int column = merge->previousDay + 1;
        FUZZ_CHECK(cleared_.count(column) == 1);
        FUZZ_CHECK(column > lastMerged_);
        if (exchange_.state() == DownloadState::Direct || exchange_.state() == DownloadState::Alternative) {
          FUZZ_CHECK(merge->date > lastDate_);
          lastDate_ = merge->date;
        }
        if (!updater_.mergeDay(merge->date, merge->previousDay, merge->body)) {
          if (Trace) std::fprintf(stderr, "  (the merge fails)\n");
          // The rest of the batch is dropped.
          apply(exchange_.damaged(), Event::Other);
          return;
        }
        fuzz::checkStoreShape(store_);
        cleared_.erase(column);
        lastMerged_ = column;
        exchange_.setLatest(updater_.latestDay());
      } else if (std::holds_alternative<action::Restore>(action)) {
        updater_.restorePrices();
        FUZZ_CHECK(store_ == initial_);
        cleared_.clear();
        lastMerged_ = -1;
        lastDate_ = updater_.latestDay();
        exchange_.setLatest(updater_.latestDay());
      } else if (auto* key = std::get_if<action::StoreKey>(&action)) {
        const auto location = decodeServerLocation(key->bytes);
        FUZZ_CHECK(location.has_value() && *location != HomeServer);
      } else if (std::holds_alternative<action::StartTimer>(action)) {
        timerRunning_ = true;
      } else if (auto* finish = std::get_if<action::Finish>(&action)) {
        FUZZ_CHECK(i + 1 == actions.size());
        FUZZ_CHECK(i > 0 && std::holds_alternative<action::Close>(actions[i - 1]));
        FUZZ_CHECK(exchange_.finished());
        if (finish->end == DownloadEnd::Success) FUZZ_CHECK(cleared_.empty());
        finished_ = true;
        connectPending_ = timerRunning_ = false;
      }
    }
    FUZZ_CHECK(exchange_.finished() == finished_);
  }

  PriceStore store_;
  const PriceStore initial_;
  StoreUpdater updater_;
  Exchange exchange_;
  bool finished_ = false, connectPending_ = false, timerRunning_ = false;
  int connection_ = 0;
  std::set<int> cleared_;  // columns cleared by the window's moves and not yet merged
  int lastMerged_ = -1;
  MarketDate lastDate_;  // the latest stored day, then that of each merge of a price reply
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputReader in(data, size);
  const std::uint8_t choices = in.byte();
  const std::uint8_t failure = in.byte();
  std::vector<std::size_t> pieces(1 + in.byte() % 8);
  for (auto& piece : pieces) piece = in.byte();

  Harness h(choices >> 2 & 3, Todays[choices >> 4 & 3]);
  h.start();
  switch (choices & 3) {
    case 0:  // the price server answers
      break;
    case 1:  // the price server cannot be reached; the web host says where it is now
      h.error(true);
      break;
    default:  // the web host names the same server, so its day files are fetched
      h.error(true);
      h.connected();
      h.received(locationReply(HomeServer));
      break;
  }

  // The error comes before piece number `failure & 15`, if at all.
  const bool fails = failure & 0x80;
  const std::size_t failBefore = failure & 15;
  const bool reachable = failure & 0x40;
  std::size_t piecesFed = 0;
  bool failed = false;
  std::span<const std::uint8_t> reply;  // what the far end still sends on this connection
  // Between two pieces there are at most a tick, a connection and an error, so a
  // download that goes on longer than this is going round in circles.
  const std::size_t maxSteps = 4 * (size + 2);
  for (std::size_t step = 0; !h.finished(); ++step) {
    FUZZ_CHECK(step < maxSteps);
    if (h.timerRunning()) {
      h.timer();
    } else if (h.connectPending()) {
      h.connected();
      // Each connection gets the next reply, its length first.
      const std::size_t length = in.byte();
      reply = in.take(length | std::size_t(in.byte()) << 8);
    } else if (fails && !failed && piecesFed == failBefore) {
      h.error(reachable);
      failed = true;
    } else if (!reply.empty()) {
      const std::size_t n = pieces[piecesFed++ % pieces.size()];
      const auto piece = reply.first(n == 0 ? reply.size() : std::min(n, reply.size()));
      reply = reply.subspan(piece.size());
      const int connection = h.connection();
      h.received(piece);
      // Whatever was still on its way is lost with a connection that is closed or replaced.
      if (h.connection() != connection) reply = {};
    } else {
      // The far end has sent all it will and the download still waits: the user gives up,
      // as a connection lost for good would.
      h.error(false);
      FUZZ_CHECK(h.finished());
    }
  }
  h.checkOver(reply);
  return 0;
}
