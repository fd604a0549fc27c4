/*
 * Drives the download as an event-fed state machine: each public call checks the phase, reads or
 * reacts, and returns the actions for the adapter to carry out. A direct price request comes
 * first. A socket error turns it into an HTTP request to the web host for the server's 6-byte
 * location. A second error, or an unusable location, turns to fetching day files one weekday at a
 * time, with a timer between them. Incoming bytes gather in member buffers across calls and are
 * reset on each connection, and any damaged piece ends the download with a Restore.
 */
#include "core/download/exchange.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <string_view>

#include "core/download/day_file_date.h"
#include "core/download/day_price_file.h"
#include "core/text/calendar.h"

namespace tarnwick {

const char* const ContactingMessage = "Contacting web site";
const char* const NotYetAvailableMessage = "Today's closing share prices are not yet available.";
const char* const UpToDateMessage = "Your prices are already up-to-date.";
const char* const ConnectionFailedMessage =
    "Could not connect to server. Please check your internet connection and then try again.";
const char* const DamagedDataMessage =
    "The prices received were damaged, so your prices have not been changed. Please try again later.";

namespace {

namespace chr = std::chrono;

// No real HTTP header comes near this; a reply that does is not worth waiting for.
constexpr std::size_t MaxHttpHeaderBytes = 16384;

constexpr std::string_view HeaderEndMark = "\r\n\r\n";

std::optional<std::array<std::uint8_t, 4>> parseDottedAddress(std::string_view text) {
  std::array<std::uint8_t, 4> octets{};
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (text.empty() || text.front() != '.') return std::nullopt;
      text.remove_prefix(1);
    }
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == 0 || digits > 3) return std::nullopt;
    int value = 0;
    // The result needs no check: the text holds one to three digits, so it always parses and fits
    // an int.
    std::from_chars(text.data(), text.data() + digits, value);
    if (value > 255) return std::nullopt;
    octets[i] = static_cast<std::uint8_t>(value);
    text.remove_prefix(digits);
  }
  if (!text.empty()) return std::nullopt;
  return octets;
}

std::optional<chr::sys_days> validDay(int year, int month, int day) {
  if (!isCalendarDate(year, month, day)) return std::nullopt;
  return sysDays({year, month, day});
}

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// The request is the low two bytes of the latest stored day, low byte first.
std::vector<std::uint8_t> priceRequest(MarketDate latest) {
  return {static_cast<std::uint8_t>(latest & 0xFF), static_cast<std::uint8_t>(latest >> 8)};
}

std::string httpGet(std::string_view path, const std::string& host) {
  return "GET " + std::string(path) + " HTTP/1.0\r\nHost: " + host + "\r\n\r\n";
}

// The six ASCII digits yymmdd of a record header; nullopt unless they are a real date.
std::optional<MarketDate> recordDate(std::span<const std::uint8_t> digits) {
  const auto date = parseYymmdd(std::string_view(reinterpret_cast<const char*>(digits.data()), digits.size()));
  if (!date) return std::nullopt;
  return makeMarketDate(*date);
}

// The day before the first day file to fetch: the latest stored day's day and month in
// today's year, or a year earlier when that lies after today. 29 February in a year that
// has none is taken as 28 February, so nothing is skipped and nothing asked for twice.
CalendarDate webFetchStart(MarketDate latest, const CalendarDate& today) {
  const CalendarDate stored = marketDateParts(latest);
  const chr::sys_days todayDays = sysDays(today);
  auto inYear = [&](int year) -> std::optional<chr::sys_days> {
    if (stored.month == 2 && stored.day == 29 && !chr::year{year}.is_leap()) return validDay(year, 2, 28);
    return validDay(year, stored.month, stored.day);
  };
  // When the stored day and month fall later in the year than today, this year's date lies in the
  // future, so the previous year's is taken instead.
  auto start = inYear(today.year);
  if (start && *start > todayDays) start = inYear(today.year - 1);
  // A store without a real latest date asks for today's file only.
  if (!start) start = todayDays - chr::days{1};
  return calendarDate(*start);
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The value of the first Content-Length line of a header (the status line and header lines,
// without the blank line); nullopt when there is none or its value is not a plain decimal
// number. The name is matched without regard to case and any number of digits is read, as
// servers write it.
std::optional<std::size_t> contentLength(std::string_view header) {
  constexpr std::string_view Name = "content-length";
  // Each pass moves to the line after lineEnd. The last line has no CRLF of its own, because the
  // blank line is cut off, so it is taken up to the header's end.
  std::size_t lineEnd = header.find("\r\n");  // the status line is skipped
  while (lineEnd != std::string_view::npos) {
    const std::size_t lineStart = lineEnd + 2;
    lineEnd = header.find("\r\n", lineStart);
    const std::string_view line =
        header.substr(lineStart, lineEnd == std::string_view::npos ? lineEnd : lineEnd - lineStart);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = trimmed(line.substr(0, colon));
    if (!std::equal(name.begin(), name.end(), Name.begin(), Name.end(),
                    [](char a, char b) { return lowerAscii(a) == b; }))
      continue;
    const std::string_view value = trimmed(line.substr(colon + 1));
    // Nine digits hold any length worth reading; more is no length this program accepts.
    if (value.empty() || value.size() > 9) return std::nullopt;
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return length;
  }
  return std::nullopt;
}

// Moves bytes from the front of `bytes` into `into` until it holds `want`; true when it does.
bool fill(std::vector<std::uint8_t>& into, std::size_t want, std::span<const std::uint8_t>& bytes) {
  // Takes only what is missing, so into.size() must not exceed want. The span is advanced past
  // what was moved, so the caller can go on reading the rest of the same chunk.
  const std::size_t n = std::min(want - into.size(), bytes.size());
  into.insert(into.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
  bytes = bytes.subspan(n);
  return into.size() == want;
}

void append(Actions& to, Actions&& more) {
  to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace

std::array<std::uint8_t, 6> encodeServerLocation(const ServerLocation& location) {
  // An address that does not parse encodes as all-zero octets, which decodeServerLocation then
  // rejects as naming no usable server.
  const auto octets = parseDottedAddress(location.address).value_or(std::array<std::uint8_t, 4>{});
  return {static_cast<std::uint8_t>(~location.port & 0xFF),
          static_cast<std::uint8_t>(~location.port >> 8 & 0xFF),
          static_cast<std::uint8_t>(~octets[0]),
          static_cast<std::uint8_t>(~octets[1]),
          static_cast<std::uint8_t>(~octets[2]),
          static_cast<std::uint8_t>(~octets[3])};
}

std::optional<ServerLocation> decodeServerLocation(std::span<const std::uint8_t, 6> bytes) {
  std::array<std::uint8_t, 6> plain;
  for (int i = 0; i < 6; ++i) plain[i] = static_cast<std::uint8_t>(~bytes[i]);
  ServerLocation location;
  location.port = static_cast<std::uint16_t>(plain[0] | plain[1] << 8);
  location.address = std::to_string(plain[2]) + "." + std::to_string(plain[3]) + "." + std::to_string(plain[4]) + "." +
                     std::to_string(plain[5]);
  if (location.port == 0 || (plain[2] | plain[3] | plain[4] | plain[5]) == 0) return std::nullopt;
  return location;
}

Exchange::Exchange(const ExchangeSettings& settings, MarketDate latest, const CalendarDate& today)
    : settings_(settings), latest_(latest), today_(today) {}

// Only an Idle exchange starts; a second call, or one after the end, returns nothing. The price
// request is built here and sent by connected().
Actions Exchange::start() {
  mergeInBatch_ = false;
  if (phase_ != Phase::Idle) return {};
  state_ = DownloadState::Direct;
  outgoing_ = priceRequest(latest_);
  phase_ = Phase::Connecting;
  return {action::Message{ContactingMessage}, action::Connect{settings_.server.address, settings_.server.port}};
}

Actions Exchange::connected() {
  mergeInBatch_ = false;
  if (phase_ != Phase::Connecting) return {};
  phase_ = Phase::Reading;
  // Each new connection reads into empty buffers, so a retry never mixes with bytes of the reply
  // that came before.
  resetReading();
  Actions out;
  if (state_ == DownloadState::Direct || state_ == DownloadState::Alternative)
    out.push_back(action::Message{"Talking with server"});
  out.push_back(action::Send{outgoing_});
  return out;
}

Actions Exchange::received(std::span<const std::uint8_t> bytes) {
  mergeInBatch_ = false;
  // Bytes of a reply already complete, or of a connection not yet announced, are not read.
  if (phase_ != Phase::Reading) return {};
  switch (state_) {
    case DownloadState::Direct:
    case DownloadState::Alternative:
      return readPriceReply(bytes);
    case DownloadState::Seeking:
      return readLocationReply(bytes);
    case DownloadState::Web:
      return readDayFile(bytes);
  }
  return {};
}

Actions Exchange::error(bool webHostReachable) {
  mergeInBatch_ = false;
  if (phase_ == Phase::Idle || phase_ == Phase::Done) return {};
  // Restore comes first so the store is back as it was at the start before any retry; the
  // adapter's setLatest then updates latest_.
  Actions out{action::Restore{}};
  // Only a Direct failure seeks another server. From Seeking, Alternative or Web, a reachable web
  // host means day files; otherwise the download ends.
  if (state_ == DownloadState::Direct && webHostReachable) {
    state_ = DownloadState::Seeking;
    outgoing_ = bytesOf(httpGet("/blank.htm", settings_.webHost));
    phase_ = Phase::Connecting;
    out.push_back(action::Message{"Seeking alternative server"});
    out.push_back(action::Connect{settings_.webHost, settings_.webPort});
  } else if (webHostReachable) {
    append(out, webFetch());
  } else {
    append(out, end(DownloadEnd::ConnectionFailed, ConnectionFailedMessage));
  }
  return out;
}

Actions Exchange::timer(bool socketOpen) {
  mergeInBatch_ = false;
  // Ticks are ignored while the web host still holds the last connection open; the next tick tries
  // again.
  if (phase_ != Phase::Waiting || socketOpen) return {};
  if (webStartPending_) {
    webStartPending_ = false;
    // The first day is chosen here rather than in webFetch, so that it starts from latest_ as
    // setLatest left it after the Restore.
    cursor_ = webFetchStart(latest_, today_);
    if (!nextWebDay()) return end(DownloadEnd::UpToDate, UpToDateMessage);
  }
  phase_ = Phase::Connecting;
  return {action::Connect{settings_.webHost, settings_.webPort}};
}

Actions Exchange::damaged() {
  // The failed merge dropped the rest of its batch, which may have ended the download.
  const bool droppedEnd = mergeInBatch_;
  mergeInBatch_ = false;
  // After the end, damaged() acts only when the batch just returned held a MergeDay. A damaged
  // merge whose Finish the adapter dropped therefore still ends the download, and does so once.
  if (phase_ == Phase::Idle || (phase_ == Phase::Done && !droppedEnd)) return {};
  return damagedEnd();
}

void Exchange::setLatest(MarketDate latest) { latest_ = latest; }

Actions Exchange::readPriceReply(std::span<const std::uint8_t> bytes) {
  Actions out;
  // The status acts as soon as it arrives; only status 0 is followed by a day count.
  if (status_.empty()) {
    if (!fill(status_, 1, bytes)) return out;
    // Status 1 means the prices are not yet available; any status other than 0 or 1 ends with
    // NoPrices and no message.
    if (status_[0] == 1) return end(DownloadEnd::NotYetAvailable, NotYetAvailableMessage);
    if (status_[0] != 0) return end(DownloadEnd::NoPrices, "");
  }
  if (status_.size() < 2) {
    if (!fill(status_, 2, bytes)) return out;
    // A status of 0 with a day count of 0 is treated as damaged data, not as an up-to-date store.
    if (status_[1] == 0) return damagedEnd();
    dayTotal_ = daysRemaining_ = status_[1];
    previousDate_ = latest_;
    // The window moves on by the whole count at once; the records then fill its last dayTotal_
    // columns in order.
    out.push_back(action::MakeRoom{dayTotal_});
  }
  for (;;) {
    if (!inBody_) {
      if (!fill(recordHeader_, 8, bytes)) return out;
      // The 8-byte record header holds the total length, header included and low byte first, then
      // six date digits.
      const std::size_t length = recordHeader_[0] | recordHeader_[1] << 8;
      const auto date = recordDate(std::span(recordHeader_).subspan(2));
      // Rejects a length too short for the header, a body over MaxDayFileBytes, a date that is not
      // real, and any date not later than the one before, so the records must rise strictly from
      // latest_.
      if (length < 8 || length - 8 > MaxDayFileBytes || !date || *date <= previousDate_) {
        append(out, damagedEnd());
        return out;
      }
      out.push_back(action::Message{"Downloading prices for day " + std::to_string(dayTotal_ - daysRemaining_ + 1) +
                                    " of " + std::to_string(dayTotal_)});
      recordDate_ = *date;
      bodyLength_ = length - 8;
      body_.clear();
      inBody_ = true;
    }
    if (!fill(body_, bodyLength_, bytes)) return out;
    // Example: with 3 days, previousDay is DayCount - 4, then DayCount - 3, then DayCount - 2, so
    // the days land in the last three columns that MakeRoom opened.
    out.push_back(action::MergeDay{recordDate_, DayCount - 1 - daysRemaining_, body_});
    mergeInBatch_ = true;
    previousDate_ = recordDate_;
    // Clearing the header lets the loop read the next record from the same chunk.
    recordHeader_.clear();
    inBody_ = false;
    if (--daysRemaining_ == 0) {
      append(out, end(DownloadEnd::Success, ""));
      return out;
    }
  }
}

bool Exchange::appendHttp(std::span<const std::uint8_t> bytes) {
  // The search restarts 3 bytes before the new data, so a blank-line mark split across two chunks
  // is still found.
  const std::size_t searchFrom = headerEnd_ == 0 && reply_.size() > 3 ? reply_.size() - 3 : 0;
  reply_.insert(reply_.end(), bytes.begin(), bytes.end());
  if (headerEnd_ == 0) {
    const auto found = std::search(reply_.begin() + std::ptrdiff_t(searchFrom), reply_.end(), HeaderEndMark.begin(),
                                   HeaderEndMark.end());
    if (found != reply_.end()) headerEnd_ = std::size_t(found - reply_.begin()) + HeaderEndMark.size();
  }
  // Judged by where the header ends (or must end), whatever the split.
  return headerEnd_ == 0 ? reply_.size() <= MaxHttpHeaderBytes : headerEnd_ <= MaxHttpHeaderBytes;
}

Actions Exchange::readLocationReply(std::span<const std::uint8_t> bytes) {
  if (!appendHttp(bytes)) return damagedEnd();
  // The location is the first 6 bytes after the header; nothing happens until all of them are in.
  if (headerEnd_ == 0 || reply_.size() < headerEnd_ + 6) return {};
  std::array<std::uint8_t, 6> key;
  std::copy_n(reply_.begin() + std::ptrdiff_t(headerEnd_), 6, key.begin());
  const auto location = decodeServerLocation(key);
  // Falls back to day files when the bytes name no usable server, or the same server as
  // configured. The two are compared in encoded form, so a configured address that does not parse
  // counts as 0.0.0.0.
  if (!location || encodeServerLocation(*location) == encodeServerLocation(settings_.server)) return webFetch();
  // The request tells the new server the latest day of the store as it is now, after the
  // restore that the failed connection caused.
  state_ = DownloadState::Alternative;
  outgoing_ = priceRequest(latest_);
  phase_ = Phase::Connecting;
  return {action::StoreKey{key}, action::Connect{location->address, location->port}};
}

Actions Exchange::readDayFile(std::span<const std::uint8_t> bytes) {
  Actions out;
  if (headerEnd_ == 0) {
    if (!appendHttp(bytes)) return damagedEnd();
    if (headerEnd_ == 0) return out;
    const std::string_view header(reinterpret_cast<const char*>(reply_.data()), headerEnd_ - HeaderEndMark.size());
    // Any Not Found in the header skips this day without merging it and moves on to the next
    // weekday.
    if (header.find("Not Found") != std::string_view::npos) return afterWebDay();
    const auto length = contentLength(header);
    if (!length || *length > MaxDayFileBytes) return damagedEnd();
    // replyLength_ counts from the start of the reply, so bytes already read past the header count
    // toward the content.
    replyLength_ = headerEnd_ + *length;
    const std::string digits = yymmddText(cursor_);
    out.push_back(action::Message{"Downloading prices for " + digits.substr(4, 2) + "/" + digits.substr(2, 2) + "/" +
                                  digits.substr(0, 2)});
  } else {
    // Bytes past the stated length are dropped. The first chunk, which may overrun, is trimmed
    // when the body is sliced below.
    reply_.insert(reply_.end(), bytes.begin(),
                  bytes.begin() + std::ptrdiff_t(std::min(bytes.size(), replyLength_ - reply_.size())));
  }
  if (reply_.size() < replyLength_) return out;
  // Each day file opens one column and fills the last one, DayCount - 1, through previousDay
  // DayCount - 2.
  out.push_back(action::MakeRoom{1});
  out.push_back(action::MergeDay{makeMarketDate(cursor_), DayCount - 2,
                                 std::vector<std::uint8_t>(reply_.begin() + std::ptrdiff_t(headerEnd_),
                                                           reply_.begin() + std::ptrdiff_t(replyLength_))});
  mergeInBatch_ = true;
  append(out, afterWebDay());
  return out;
}

Actions Exchange::webFetch() {
  state_ = DownloadState::Web;
  // Close and StartTimer let the old connection end first; webStartPending_ makes the next tick
  // pick the first day.
  webStartPending_ = true;
  phase_ = Phase::Waiting;
  return {action::Close{}, action::StartTimer{}};
}

Actions Exchange::afterWebDay() {
  if (!nextWebDay()) return end(DownloadEnd::Success, "");
  phase_ = Phase::Waiting;
  return {action::Close{}, action::StartTimer{}};
}

bool Exchange::nextWebDay() {
  const chr::sys_days today = sysDays(today_);
  chr::sys_days day = sysDays(cursor_) + chr::days{1};
  while (!isWeekday(calendarDate(day)) && day <= today) day += chr::days{1};
  cursor_ = calendarDate(day);
  if (day > today) return false;
  outgoing_ = bytesOf(httpGet("/Prices/" + yymmddText(cursor_) + ".dat", settings_.webHost));
  return true;
}

Actions Exchange::end(DownloadEnd how, std::string message) {
  // Phase Done makes every later call except damaged() return nothing.
  finished_ = true;
  phase_ = Phase::Done;
  return {action::Close{}, action::Finish{how, std::move(message)}};
}

Actions Exchange::damagedEnd() {
  // Restore comes before the end so that no part of the download stays in the store.
  Actions out{action::Restore{}};
  append(out, end(DownloadEnd::DamagedData, DamagedDataMessage));
  return out;
}

void Exchange::resetReading() {
  status_.clear();
  dayTotal_ = daysRemaining_ = 0;
  recordHeader_.clear();
  inBody_ = false;
  bodyLength_ = 0;
  body_.clear();
  reply_.clear();
  headerEnd_ = 0;
  replyLength_ = 0;
}

}  // namespace tarnwick
