/*
 * Records each server a download tried, in the order first tried and without repeats, and joins
 * them into one sentence that names each by its role and its endpoint.
 */
#include "net/tried_servers.h"

#include <algorithm>

namespace tarnwick {

void TriedServers::add(Role role, const QString& endpoint) {
  const std::pair<Role, QString> server{role, endpoint};
  // A linear search keeps out repeats, but only exact ones: the same endpoint under two roles is
  // listed twice.
  if (std::find(tried_.begin(), tried_.end(), server) == tried_.end()) tried_.push_back(server);
}

QString TriedServers::text() const {
  if (tried_.empty()) return {};
  QString text = "Tried ";
  for (std::size_t i = 0; i < tried_.size(); ++i) {
    // The last item is joined with " and " and earlier ones with ", ", so three servers read "A, B
    // and C".
    if (i > 0) text += i + 1 == tried_.size() ? " and " : ", ";
    const auto& [role, endpoint] = tried_[i];
    switch (role) {
      case Role::PriceServer:
        text += "the price server";
        break;
      case Role::WebHost:
        text += "the web host";
        break;
      case Role::NamedServer:
        text += "the price server the web host named";
        break;
    }
    text += " at " + endpoint;
  }
  return text + '.';
}

}  // namespace tarnwick
