/*
 * Probes a D-Bus address without libdbus. It takes the first Unix socket named in the address and
 * connects a non-blocking socket to it. It then sends the opening of the handshake and polls for
 * any bytes back. Each failure becomes a sentence for a person. An address with no usable Unix
 * socket yields nullopt, leaving the decision to the caller's own connection.
 */
#include "notify/bus_answers.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QStringList>
#include <cerrno>
#include <cstring>

namespace tarnwick::notify {

namespace {

// The socket of the first Unix entry of a D-Bus address ("unix:path=/run/user/1000/bus",
// "unix:abstract=/tmp/dbus-x,guid=..."), as sockaddr_un spells it (an abstract name after
// a 0 byte); empty when there is none.
QByteArray unixSocketName(const QString& address) {
  // Entries are scanned in order, and the first path= or abstract= pair in any unix: entry wins;
  // other keys such as guid are skipped.
  for (const QString& entry : address.split(u';')) {
    if (!entry.startsWith(QStringLiteral("unix:"))) continue;
    for (const QString& pair : entry.mid(5).split(u',')) {
      const QByteArray value = QByteArray::fromPercentEncoding(pair.section(u'=', 1).toUtf8());
      if (pair.startsWith(QStringLiteral("path="))) return value;
      // The leading 0 byte marks an abstract name, and it counts toward sun_path's length.
      if (pair.startsWith(QStringLiteral("abstract="))) return '\0' + value;
    }
  }
  return {};
}

class Socket {
 public:
  Socket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

std::optional<QString> whyBusDoesNotAnswer(const QString& address, std::chrono::milliseconds timeout) {
  const QByteArray name = unixSocketName(address);
  sockaddr_un socketAddress{};
  // A name too long for sun_path gives nullopt, as an address with no Unix entry does.
  if (name.isEmpty() || std::size_t(name.size()) > sizeof socketAddress.sun_path) return std::nullopt;
  socketAddress.sun_family = AF_UNIX;
  std::memcpy(socketAddress.sun_path, name.constData(), std::size_t(name.size()));
  // The length covers just the name, with no terminating 0, as abstract names need. A path still
  // works because sun_path was zero-filled.
  const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + std::size_t(name.size()));

  const Socket bus;
  if (bus.fd() < 0) return systemError(errno);
  if (::connect(bus.fd(), reinterpret_cast<const sockaddr*>(&socketAddress), length) != 0)
    return errno == EAGAIN ? QStringLiteral("it takes no more connections") : systemError(errno);
  // A 0 byte, then AUTH naming no mechanism: a bus answers at once with the mechanisms
  // it takes.
  const char opening[] = "\0AUTH\r\n";
  // sizeof opening - 1 drops the array's own terminating 0, so the 7 bytes are sent. MSG_NOSIGNAL
  // turns a closed peer into an error instead of SIGPIPE.
  if (::send(bus.fd(), opening, sizeof opening - 1, MSG_NOSIGNAL) < 0) return systemError(errno);
  pollfd answer{bus.fd(), POLLIN, 0};
  const int ready = ::poll(&answer, 1, int(timeout.count()));
  if (ready < 0) return systemError(errno);
  if (ready == 0) return QStringLiteral("it did not answer within %1 ms").arg(timeout.count());
  char reply[64];
  // Any bytes count as an answer, and their content is not examined. A hang-up also wakes poll,
  // and recv then returns 0.
  if (::recv(bus.fd(), reply, sizeof reply, 0) <= 0) return QStringLiteral("it closed the connection unanswered");
  return std::nullopt;
}

}  // namespace tarnwick::notify
