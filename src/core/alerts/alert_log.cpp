#include "core/alerts/alert_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "core/store/generation_file.h"
#include "core/store/price_text.h"
#include "core/text/windows1252.h"

namespace tarnwick::alerts {

namespace {

std::string field(std::string_view text) {
  if (text.find_first_of(",\"\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

const std::string_view HeaderLine =
    std::string_view(AlertLogHeader).substr(0, std::string_view(AlertLogHeader).size() - 1);

std::string trimmed(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

// The fields of a log line, quotes undone.
std::vector<std::string> fieldsOf(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  do {
    std::string& value = fields.emplace_back();
    if (at < line.size() && line[at] == '"') {
      for (++at; at < line.size(); ++at) {
        if (line[at] == '"' && at + 1 < line.size() && line[at + 1] == '"') {
          value += '"';
          ++at;
        } else if (line[at] == '"') {
          ++at;
          break;
        } else {
          value += line[at];
        }
      }
      at = std::min(line.find(',', at), line.size());
    } else {
      const std::size_t comma = std::min(line.find(',', at), line.size());
      value = std::string(line.substr(at, comma - at));
      at = comma;
    }
  } while (at++ < line.size());
  return fields;
}

// Calls `each` with every line of the text and its number, without its line end.
template <class Each>
void forEachLine(std::string_view text, Each each) {
  for (int number = 1; !text.empty(); ++number) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    each(line, number);
  }
}

// A close as the log writes it: "-" for none, else the whole pence and a quarter symbol,
// in UTF-8 or, as logs written before the close was converted hold it, in Windows-1252.
std::optional<SharePrice> closeOf(const std::string& text) {
  if (text == "-") return SharePrice(0);
  const std::string stored = utf8ToWindows1252(text).value_or(text);
  const auto price = parseKeepablePrice(stored);
  if (!price || *price == 0 || priceText(*price) != stored) return std::nullopt;
  return price;
}

std::optional<LoggedAlert> loggedAlertOf(std::string_view line, int number) {
  const std::vector<std::string> fields = fieldsOf(line);
  if (fields.size() != 5) return std::nullopt;
  const auto date = parseIsoDate(fields[0]);
  const auto share = utf8ToWindows1252(fields[1]);
  const auto close = closeOf(fields[3]);
  if (!date || date->year < 2000 || date->year > 2127 || !share || share->empty() ||
      share->size() > std::size_t(NameWidth) || fields[2].empty() || !close)
    return std::nullopt;
  return LoggedAlert{makeMarketDate(*date), *share, fields[2], *close, fields[4], number};
}

// The flock on the log file, held from before the log is read until it has been replaced.
// A writer that replaced the file while this one waited for the lock leaves it holding a
// file no longer at the path: it lets go and locks the new one.
class LogLock {
 public:
  explicit LogLock(const std::filesystem::path& file) {
    while (lock(file)) {
      struct stat held, named;
      if (::fstat(descriptor_, &held) != 0) {
        fail(errno);
        return;
      }
      if (::stat(file.c_str(), &named) == 0) {
        if (held.st_dev == named.st_dev && held.st_ino == named.st_ino) return;
      } else if (errno != ENOENT) {
        fail(errno);
        return;
      }
      ::close(std::exchange(descriptor_, -1));
    }
  }
  ~LogLock() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  LogLock(const LogLock&) = delete;
  LogLock& operator=(const LogLock&) = delete;
  // The errno value of the step that failed; 0 while the lock is held.
  int error() const { return error_; }

 private:
  // Opens (creating it when missing) and locks the file; false on a failure.
  bool lock(const std::filesystem::path& file) {
    descriptor_ = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (descriptor_ < 0) return fail(errno);
    int locked;
    while ((locked = ::flock(descriptor_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    return locked == 0 || fail(errno);
  }
  bool fail(int error) {
    error_ = error;
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    return false;
  }

  int descriptor_ = -1;
  int error_ = 0;
};

}  // namespace

std::string alertLogLine(const FiredAlert& alert) {
  return isoDateText(alert.date) + "," + field(windows1252ToUtf8(trimmed(alert.share))) + "," + field(alert.rule) +
         "," + windows1252ToUtf8(priceText(alert.close)) + "," + field(windows1252ToUtf8(alert.detail)) + "\n";
}

std::vector<FiredAlert> alertsNotLogged(const std::vector<FiredAlert>& fired, std::string_view log) {
  std::set<std::tuple<std::string, std::string, std::string>> logged;
  forEachLine(log, [&logged](std::string_view line, int) {
    if (line.empty()) return;
    std::vector<std::string> fields = fieldsOf(line);
    fields.resize(std::max<std::size_t>(fields.size(), 3));
    logged.emplace(std::move(fields[0]), std::move(fields[1]), std::move(fields[2]));
  });
  std::vector<FiredAlert> fresh;
  for (const FiredAlert& alert : fired) {
    auto key = std::make_tuple(isoDateText(alert.date), windows1252ToUtf8(trimmed(alert.share)), alert.rule);
    if (logged.insert(std::move(key)).second) fresh.push_back(alert);
  }
  return fresh;
}

AlertLog readAlertLog(std::string_view log) {
  AlertLog read;
  forEachLine(log, [&read](std::string_view line, int number) {
    if (line.find_first_not_of(" \t") == std::string_view::npos || line == HeaderLine) return;
    if (auto alert = loggedAlertOf(line, number))
      read.alerts.push_back(std::move(*alert));
    else
      read.unreadLines.push_back(number);
  });
  std::reverse(read.alerts.begin(), read.alerts.end());
  std::stable_sort(read.alerts.begin(), read.alerts.end(),
                   [](const LoggedAlert& a, const LoggedAlert& b) { return a.date > b.date; });
  return read;
}

LogAppend appendToAlertLog(const std::filesystem::path& logFile, const std::vector<FiredAlert>& fired) {
  LogAppend appended;
  if (fired.empty()) return appended;
  const auto failed = [&](int error) {
    appended.error = "could not write " + logFile.string() + ": " + std::strerror(error);
    return appended;
  };
  const LogLock lock(logFile);
  if (lock.error()) return failed(lock.error());
  std::string log;
  readWholeFileInto(logFile, log);
  appended.added = alertsNotLogged(fired, log);
  if (appended.added.empty()) return appended;
  if (log.empty()) log = AlertLogHeader;
  if (!log.ends_with('\n')) log += '\n';
  for (const FiredAlert& alert : appended.added) log += alertLogLine(alert);
  if (const auto failure = replaceFile(logFile, std::vector<std::uint8_t>(log.begin(), log.end())))
    return failed(failure->error);
  return appended;
}

}  // namespace tarnwick::alerts
