// Host names, addresses and ports as the user writes them: in the price service settings,
// in tarnwick-update's --server and --web, and in tarnwick-priced's --location.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::cli {

// A host name (letters, digits and hyphens in dot-separated labels, the last one not all
// digits) or an IPv4 address in four dotted decimal numbers or an IPv6 address.
bool isHostOrAddress(std::string_view text);
// Four dotted decimal numbers from 0 to 255, none written with a leading zero.
bool isIPv4Address(std::string_view text);
// A port number 1 to 65535 written in digits; nullopt otherwise.
std::optional<int> portNumber(std::string_view text);

struct HostAndPort {
  std::string host;  // an IPv6 address without its brackets
  std::uint16_t port = 0;
  friend bool operator==(const HostAndPort&, const HostAndPort&) = default;
};

// "HOST:PORT", with an IPv6 address in brackets ("[::1]:7070"); nullopt with the reason in
// `problem` ("there is no host before the colon", ...) when it is not one.
std::optional<HostAndPort> readHostAndPort(std::string_view text, std::string& problem);

// "host:port" as the user reads and writes it back: "[::1]:7070" for an IPv6 address.
std::string endpointText(std::string_view host, std::uint16_t port);

}  // namespace tarnwick::cli
