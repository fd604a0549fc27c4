#include "cli/host_and_port.h"

#include <arpa/inet.h>

#include <algorithm>

namespace tarnwick::cli {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// 1 to 63 letters, digits and hyphens, not starting or ending with a hyphen.
bool isLabel(std::string_view label) {
  return !label.empty() && label.size() <= 63 && label.front() != '-' && label.back() != '-' &&
         std::all_of(label.begin(), label.end(), [](char c) { return isLetter(c) || isDigit(c) || c == '-'; });
}

// An IPv6 address, with or without a zone ("fe80::1%eth0").
bool isIPv6Address(std::string_view text) {
  const auto percent = text.find('%');
  if (percent != std::string_view::npos) {
    const std::string_view zone = text.substr(percent + 1);
    if (zone.empty() || !std::all_of(zone.begin(), zone.end(), [](char c) {
          return isLetter(c) || isDigit(c) || c == '-' || c == '_' || c == '.';
        }))
      return false;
    text = text.substr(0, percent);
  }
  in6_addr address{};
  return ::inet_pton(AF_INET6, std::string(text).c_str(), &address) == 1;
}

}  // namespace

bool isIPv4Address(std::string_view text) {
  // inet_pton takes exactly four decimal numbers to 255 and refuses a leading zero, which
  // other readers would take for an octal number.
  in_addr address{};
  return ::inet_pton(AF_INET, std::string(text).c_str(), &address) == 1;
}

bool isHostOrAddress(std::string_view text) {
  // An address in its usual forms only: IPv6 with its colons, or four dotted numbers
  // (a name of digits and dots alone would be a bad address).
  if (text.find(':') != std::string_view::npos) return isIPv6Address(text);
  if (text.empty() || text.size() > 253) return false;
  if (std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c) || c == '.'; })) return isIPv4Address(text);
  std::string_view last;
  for (std::size_t start = 0;;) {
    const std::size_t dot = text.find('.', start);
    last = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!isLabel(last)) return false;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return std::any_of(last.begin(), last.end(), isLetter);
}

std::optional<int> portNumber(std::string_view text) {
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), isDigit)) return std::nullopt;
  int port = 0;
  for (const char c : text) port = port * 10 + (c - '0');
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

std::optional<HostAndPort> readHostAndPort(std::string_view text, std::string& problem) {
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    problem = "there is no \":PORT\"";
    return std::nullopt;
  }
  std::string_view host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    // "::1:7070" could be the address ::1 with port 7070 or a whole address with no port.
    problem = "an IPv6 address goes in brackets, as in [::1]:7070";
    return std::nullopt;
  }
  const auto port = portNumber(text.substr(colon + 1));
  if (host.empty())
    problem = "there is no host before the colon";
  else if (!isHostOrAddress(host))
    problem = "\"" + std::string(host) + "\" is not a host name or an IP address";
  else if (!port)
    problem = "the port must be a number from 1 to 65535";
  else
    return HostAndPort{std::string(host), std::uint16_t(*port)};
  return std::nullopt;
}

std::string endpointText(std::string_view host, std::uint16_t port) {
  const bool ipv6 = host.find(':') != std::string_view::npos;
  return (ipv6 ? "[" + std::string(host) + "]" : std::string(host)) + ':' + std::to_string(port);
}

}  // namespace tarnwick::cli
