// The exchange with the price service as a state machine: it takes the socket's events
// and returns what to do. It talks to the price server, falls back to the web host for
// the server's location, and then to the web host's day files, one weekday at a time.
// Bytes may arrive in any split; every piece is checked before it changes anything.
//
// How the adapter drives it:
// - Every call returns the actions to carry out, in order. Connect only opens the
//   connection; once it is up, connected() returns what to send (a Send action).
// - When a MergeDay fails, the adapter drops the rest of that batch and carries out what
//   damaged() returns. That holds when the batch went on to end the download too: its
//   Finish was dropped, never carried out, and damaged() still ends the download.
// - After a Restore (and after each MergeDay) the adapter calls setLatest with the store's
//   latest day. A fetch of day files that a socket error restarts therefore begins at the
//   next timer tick, when the restored latest day is known: an error answers with Restore,
//   Close and StartTimer, and timer() chooses the first day (or ends the download when
//   there is none).
// - Every Finish comes after a Close; after it, every call returns nothing.
// - A connection that the other end closes before its reply is complete is no event here:
//   the download waits until the user cancels.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/store/price_text.h"

namespace tarnwick {

// Where the price server is: the 6-byte form kept in the settings value "Key" and at the
// start of "/blank.htm": the port little-endian, then the four address bytes, every byte
// bitwise complemented.
struct ServerLocation {
  std::string address;  // dotted IPv4
  std::uint16_t port = 0;
  friend bool operator==(const ServerLocation&, const ServerLocation&) = default;
};
// An address that is not dotted IPv4 text is written as 0.0.0.0.
std::array<std::uint8_t, 6> encodeServerLocation(const ServerLocation& location);
// nullopt when the bytes name no usable server: port 0 or address 0.0.0.0.
std::optional<ServerLocation> decodeServerLocation(std::span<const std::uint8_t, 6> bytes);

struct ExchangeSettings {
  ServerLocation server{"127.0.0.1", 8080};  // the price server (the stored "Key" already applied)
  std::string webHost = "localhost";
  std::uint16_t webPort = 80;
};

enum class DownloadState { Direct, Seeking, Alternative, Web };

// How a download ended.
enum class DownloadEnd { Success, NotYetAvailable, NoPrices, UpToDate, ConnectionFailed, DamagedData };

namespace action {
struct Connect {  // close any connection, then connect to host:port (connected() gives what to send)
  std::string host;
  std::uint16_t port;
};
struct Close {};
struct Send {
  std::vector<std::uint8_t> bytes;
};
struct Message {  // the dialog's line of text
  std::string text;
};
struct MakeRoom {  // move the store's window on by `days`
  int days;
};
struct MergeDay {  // set the date of column previousDay + 1 and merge the body into it
  MarketDate date;
  int previousDay;
  std::vector<std::uint8_t> body;
};
struct Restore {};  // reload the store from the prices file
struct StoreKey {   // remember the price server's new location in the settings value "Key"
  std::array<std::uint8_t, 6> bytes;
};
struct StartTimer {};  // reconnect for the next day file once the web host has closed
struct Finish {        // the download is over; `message` is shown after the dialog closes
  DownloadEnd end;
  std::string message;
};
}  // namespace action

using Action = std::variant<action::Connect, action::Close, action::Send, action::Message, action::MakeRoom,
                            action::MergeDay, action::Restore, action::StoreKey, action::StartTimer, action::Finish>;
using Actions = std::vector<Action>;

class Exchange {
 public:
  // `latest` is the latest stored day; `today` the system's date.
  Exchange(const ExchangeSettings& settings, MarketDate latest, const CalendarDate& today);

  Actions start();
  Actions connected();
  Actions received(std::span<const std::uint8_t> bytes);
  // A socket error; `webHostReachable` is the result of the short reachability test.
  Actions error(bool webHostReachable);
  // The reconnect timer ticked; `socketOpen` tells whether the web host still holds the
  // previous connection open.
  Actions timer(bool socketOpen);
  // A merge found the day's data damaged (it did not inflate or did not fit the store).
  Actions damaged();
  // The latest stored day after a merge or a restore, so that later checks use it.
  // The records of one price reply are checked against each other, not against this.
  void setLatest(MarketDate latest);

  DownloadState state() const { return state_; }
  bool finished() const { return finished_; }

 private:
  // Where the current connection is.
  enum class Phase { Idle, Connecting, Reading, Waiting, Done };

  Actions readPriceReply(std::span<const std::uint8_t> bytes);
  Actions readLocationReply(std::span<const std::uint8_t> bytes);
  Actions readDayFile(std::span<const std::uint8_t> bytes);
  // Appends to the HTTP reply text; false when the header has grown past any sane size.
  bool appendHttp(std::span<const std::uint8_t> bytes);
  Actions webFetch();     // (re)start fetching day files at the next timer tick
  Actions afterWebDay();  // the current day is done: on to the next, or the end
  bool nextWebDay();      // moves the cursor on; false when it passes today
  Actions end(DownloadEnd end, std::string message);
  Actions damagedEnd();
  void resetReading();

  ExchangeSettings settings_;
  MarketDate latest_;
  CalendarDate today_;
  DownloadState state_ = DownloadState::Direct;
  bool finished_ = false;
  // The batch just returned held a MergeDay: cleared by every later event, so that once the
  // download is over damaged() answers only right after such a batch, and only once.
  bool mergeInBatch_ = false;
  Phase phase_ = Phase::Idle;
  std::vector<std::uint8_t> outgoing_;  // sent once the connection is up

  // Price reply.
  std::vector<std::uint8_t> status_;  // the status byte and the day count
  int dayTotal_ = 0, daysRemaining_ = 0;
  std::vector<std::uint8_t> recordHeader_;
  bool inBody_ = false;
  std::size_t bodyLength_ = 0;
  std::vector<std::uint8_t> body_;
  MarketDate recordDate_ = 0;
  MarketDate previousDate_ = 0;  // the latest stored day, then each record's date

  // HTTP replies.
  std::vector<std::uint8_t> reply_;
  std::size_t headerEnd_ = 0;    // where the content begins; 0 while the header is incomplete
  std::size_t replyLength_ = 0;  // header and content of a day file

  // Day files.
  bool webStartPending_ = false;  // the next timer tick chooses the first day
  CalendarDate cursor_;           // the day whose file is fetched
};

// The messages the user sees.
extern const char* const ContactingMessage;        // "Contacting web site", the first progress line
extern const char* const NotYetAvailableMessage;   // "Today's closing share prices are not yet available."
extern const char* const UpToDateMessage;          // "Your prices are already up-to-date."
extern const char* const ConnectionFailedMessage;  // "Could not connect to server. Please check ..."
extern const char* const DamagedDataMessage;       // the data was damaged; prices not changed

}  // namespace tarnwick
