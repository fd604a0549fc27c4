#include "core/alerts/alert_log.h"

#include <set>
#include <tuple>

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

}  // namespace

std::string alertLogLine(const FiredAlert& alert) {
  return isoDateText(alert.date) + "," + field(windows1252ToUtf8(trimmed(alert.share))) + "," + field(alert.rule) +
         "," + priceText(alert.close) + "," + field(windows1252ToUtf8(alert.detail)) + "\n";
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

}  // namespace tarnwick::alerts
