// The servers a download tried to reach, named in the message about a failed download so
// that the user can tell which setting to look at.
#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace tarnwick {

class TriedServers {
 public:
  enum class Role { PriceServer, WebHost, NamedServer };
  // Notes an attempt to reach `endpoint` ("host:port"); each server is named once, in the
  // order first tried.
  void add(Role role, const QString& endpoint);
  // "Tried the price server at 127.0.0.1:8080 and the web host at localhost:80."; empty
  // when nothing was tried.
  QString text() const;

 private:
  std::vector<std::pair<Role, QString>> tried_;
};

}  // namespace tarnwick
