// One desktop notification through the freedesktop notification service on the session
// bus (org.freedesktop.Notifications, method Notify), for the window and tarnwick-update
// alike. It never fails or holds up its caller: without a session bus (a cron job, a
// machine without a desktop), or with no notification service on the bus, it says why and
// returns; the bus and then the service are each waited for at most `timeout`.
//
// The notification names the application "Tarnwick", shows the icon of its desktop
// entry and carries the entry's id in the "desktop-entry" hint, so that the desktop files
// it under Tarnwick. A QCoreApplication (or QApplication) must exist.
#pragma once

#include <QString>
#include <chrono>

namespace tarnwick::notify {

struct DesktopNotification {
  QString summary;  // one line of plain text: "3 alerts on Wed 16 Dec 2026"
  QString body;     // plain text, lines apart by '\n'; escaped here for the service's markup
};

struct NotificationOutcome {
  enum class Result {
    Sent,          // the service took it; `id` is its number for it
    NoSessionBus,  // no session bus could be reached; nothing was sent
    NotDelivered,  // a bus, but the service is not there, refused it or did not answer in time
  };
  Result result = Result::NotDelivered;
  unsigned id = 0;
  QString reason;  // why it was not sent, for a person; empty when it was
};

// The session bus is the one DBUS_SESSION_BUS_ADDRESS names when this is called, else
// the socket a systemd user session keeps at $XDG_RUNTIME_DIR/bus.
NotificationOutcome sendDesktopNotification(const DesktopNotification& notification,
                                            std::chrono::milliseconds timeout = std::chrono::seconds{2});

}  // namespace tarnwick::notify
