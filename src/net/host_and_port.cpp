#include "net/host_and_port.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>

namespace tarnwick {

bool isHostOrAddress(const QString& text) {
  // Addresses in their usual forms only: four dotted numbers, or IPv6 with its colons
  // (QHostAddress alone would also take "8080" as an IPv4 address).
  static const QRegularExpression dottedQuad("^[0-9]+(\\.[0-9]+){3}$");
  if (text.contains(':') || dottedQuad.match(text).hasMatch()) return QHostAddress().setAddress(text);
  // Labels of 1 to 63 letters, digits and hyphens, not starting or ending with a hyphen,
  // at most 253 characters in all; a name of digits and dots alone would be a bad address.
  static const QRegularExpression label("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$");
  if (text.isEmpty() || text.size() > 253) return false;
  const QStringList labels = text.split('.');
  for (const QString& part : labels)
    if (!label.match(part).hasMatch()) return false;
  return labels.last().contains(QRegularExpression("[A-Za-z]"));
}

std::optional<int> portNumber(const QString& text) {
  static const QRegularExpression digits("^[0-9]{1,5}$");
  if (!digits.match(text).hasMatch()) return std::nullopt;
  const int port = text.toInt();
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

std::optional<HostAndPort> readHostAndPort(const QString& text, QString& problem) {
  const qsizetype colon = text.lastIndexOf(':');
  if (colon < 0) {
    problem = "there is no \":PORT\"";
    return std::nullopt;
  }
  QString host = text.left(colon);
  if (host.startsWith('[') && host.endsWith(']')) {
    host = host.mid(1, host.size() - 2);
  } else if (host.contains(':')) {
    // "::1:7070" could be the address ::1 with port 7070 or a whole address with no port.
    problem = "an IPv6 address goes in brackets, as in [::1]:7070";
    return std::nullopt;
  }
  const auto port = portNumber(text.mid(colon + 1));
  if (host.isEmpty())
    problem = "there is no host before the colon";
  else if (!isHostOrAddress(host))
    problem = "\"" + host + "\" is not a host name or an IP address";
  else if (!port)
    problem = "the port must be a number from 1 to 65535";
  else
    return HostAndPort{host, std::uint16_t(*port)};
  return std::nullopt;
}

QString endpointText(const QString& host, std::uint16_t port) {
  return (host.contains(':') ? "[" + host + "]" : host) + ':' + QString::number(port);
}

}  // namespace tarnwick
