// Whether a D-Bus bus answers at all, asked with a time limit. libdbus, and Qt D-Bus with
// it, waits without end on a bus that takes a connection and then says nothing (a
// dbus-daemon stopped or stuck), so the notification asks this first: it connects to the
// bus's Unix socket itself and waits, at most until the deadline, for any answer to the
// opening of the D-Bus handshake.
#pragma once

#include <QString>
#include <chrono>
#include <optional>

namespace tarnwick::notify {

// nullopt when the bus at `address` answered within `timeout`, or when its address names
// no Unix socket (a TCP bus, say; the connection itself then decides); else why not, for
// a person: "Connection refused", "it did not answer within 2000 ms".
std::optional<QString> whyBusDoesNotAnswer(const QString& address, std::chrono::milliseconds timeout);

}  // namespace tarnwick::notify
