#include "notify/desktop_notification.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QFileInfo>
#include <QScopeGuard>
#include <QVariantMap>
#include <atomic>

#include "notify/bus_answers.h"

namespace tarnwick::notify {

namespace {

const QString NotificationService = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationPath = QStringLiteral("/org/freedesktop/Notifications");
const QString ApplicationName = QStringLiteral("Tarnwick");
const QString DesktopEntryId = QStringLiteral("org.orrinbury.Tarnwick");
// The Icon key of that desktop entry: the icon installed under the hicolor theme.
const QString ApplicationIcon = QStringLiteral("tarnwick");

struct BusAddress {
  QString address;  // empty when there is none
  QString problem;  // why, when there is none
};

// Read from the environment on every call: libdbus would keep its first answer for the
// life of the process, and a long-running window may outlive the session it started in.
BusAddress sessionBusAddress() {
  const QString named = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  if (!named.isEmpty()) return {named, {}};
  const QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QString socket = runtimeFolder + QStringLiteral("/bus");
  if (!runtimeFolder.isEmpty() && QFileInfo(socket).exists()) return {QStringLiteral("unix:path=") + socket, {}};
  return {{},
          runtimeFolder.isEmpty()
              ? QStringLiteral("DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR are not set")
              : QStringLiteral("DBUS_SESSION_BUS_ADDRESS is not set and there is no %1").arg(socket)};
}

// The body as the service's markup reads it (a subset of HTML): the text itself, whatever
// it holds.
QString markupEscaped(QString text) {
  return text.replace(u'&', QStringLiteral("&amp;"))
      .replace(u'<', QStringLiteral("&lt;"))
      .replace(u'>', QStringLiteral("&gt;"));
}

QDBusMessage notifyCall(const DesktopNotification& notification) {
  QDBusMessage call = QDBusMessage::createMethodCall(NotificationService, NotificationPath, NotificationService,
                                                     QStringLiteral("Notify"));
  const unsigned replacesNone = 0;
  const int serverDefaultExpiry = -1;
  call << ApplicationName << replacesNone << ApplicationIcon << notification.summary << markupEscaped(notification.body)
       << QStringList{} << QVariantMap{{QStringLiteral("desktop-entry"), DesktopEntryId}} << serverDefaultExpiry;
  return call;
}

// Why the service's error reply means the notification is not shown.
QString refusal(const QDBusMessage& reply, std::chrono::milliseconds timeout) {
  const QDBusError::ErrorType error = QDBusError(reply).type();
  if (error == QDBusError::ServiceUnknown)
    return QStringLiteral("no notification service (%1) on the session bus").arg(NotificationService);
  if (error == QDBusError::NoReply || error == QDBusError::Timeout)
    return QStringLiteral("the notification service did not answer within %1 ms").arg(timeout.count());
  return QStringLiteral("the notification service refused it: %1 (%2)").arg(reply.errorMessage(), reply.errorName());
}

NotificationOutcome notSent(NotificationOutcome::Result result, const QString& reason) { return {result, 0, reason}; }

}  // namespace

NotificationOutcome sendDesktopNotification(const DesktopNotification& notification,
                                            std::chrono::milliseconds timeout) {
  using Result = NotificationOutcome::Result;
  const BusAddress bus = sessionBusAddress();
  if (bus.address.isEmpty()) return notSent(Result::NoSessionBus, QStringLiteral("no session bus: ") + bus.problem);

  if (const auto silence = whyBusDoesNotAnswer(bus.address, timeout))
    return notSent(Result::NoSessionBus, QStringLiteral("no session bus at %1: %2").arg(bus.address, *silence));

  // A connection of its own, closed again, so that each call finds the bus of its moment.
  static std::atomic<int> connections = 0;
  const QString name = QStringLiteral("tarnwick-notification-%1").arg(++connections);
  const auto closeConnection = qScopeGuard([&name] { QDBusConnection::disconnectFromBus(name); });
  QDBusConnection connection = QDBusConnection::connectToBus(bus.address, name);
  if (!connection.isConnected())
    return notSent(Result::NoSessionBus,
                   QStringLiteral("no session bus at %1: %2").arg(bus.address, connection.lastError().message()));

  const QDBusMessage reply = connection.call(notifyCall(notification), QDBus::Block, int(timeout.count()));
  if (reply.type() == QDBusMessage::ErrorMessage) return notSent(Result::NotDelivered, refusal(reply, timeout));
  if (reply.signature() != u"u")
    return notSent(
        Result::NotDelivered,
        QStringLiteral("the notification service answered \"%1\" instead of a number").arg(reply.signature()));
  return {Result::Sent, reply.arguments().constFirst().toUInt(), {}};
}

}  // namespace tarnwick::notify
