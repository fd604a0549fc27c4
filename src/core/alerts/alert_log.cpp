#include "core/alerts/alert_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

std::string trimmed(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

// The first three fields of a log line (date, share, rule), quotes undone.
std::tuple<std::string, std::string, std::string> keyOf(std::string_view line) {
  std::string fields[3];
  std::size_t at = 0;
  for (std::string& value : fields) {
    if (at >= line.size()) break;
    if (line[at] == '"') {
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
    } else {
      const std::size_t comma = line.find(',', at);
      value = std::string(line.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
      at = comma == std::string_view::npos ? line.size() : comma;
    }
    if (at < line.size() && line[at] == ',') ++at;
  }
  return {fields[0], fields[1], fields[2]};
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
  while (!log.empty()) {
    const std::size_t end = log.find('\n');
    std::string_view line = log.substr(0, end);
    log.remove_prefix(end == std::string_view::npos ? log.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty()) logged.insert(keyOf(line));
  }
  std::vector<FiredAlert> fresh;
  for (const FiredAlert& alert : fired) {
    auto key = std::make_tuple(isoDateText(alert.date), windows1252ToUtf8(trimmed(alert.share)), alert.rule);
    if (logged.insert(std::move(key)).second) fresh.push_back(alert);
  }
  return fresh;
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
