// Host names, addresses and ports as the user writes them: in the price service settings
// and in tarnwick-update's --server and --web.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace tarnwick {

// A host name (letters, digits and hyphens in dot-separated labels) or an IPv4 or IPv6
// address.
bool isHostOrAddress(const QString& text);
// A port number 1 to 65535 written in digits; nullopt otherwise.
std::optional<int> portNumber(const QString& text);

struct HostAndPort {
  QString host;
  std::uint16_t port = 0;
};

// "HOST:PORT", with an IPv6 address in brackets ("[::1]:7070"); nullopt with the reason in
// `problem` ("there is no port after a colon", ...) when it is not one.
std::optional<HostAndPort> readHostAndPort(const QString& text, QString& problem);

// "host:port" as the user reads and writes it back: "[::1]:7070" for an IPv6 address.
QString endpointText(const QString& host, std::uint16_t port);

}  // namespace tarnwick
