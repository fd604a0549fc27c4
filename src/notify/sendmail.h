// Handing one message to the system's sendmail, the command every mail transfer agent
// installs (exim4, postfix, msmtp-mta, dma): `sendmail -i -- ADDRESS` with the message on
// its standard input, started directly with an argument list (no shell), and given a
// bounded time. The address is checked first (mail_address.h); a refused one starts
// nothing.
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>

namespace tarnwick::notify {

struct SendmailSettings {
  QString program;  // the sendmail to run; empty for the first of installedSendmail()'s places
  std::chrono::milliseconds timeout = std::chrono::minutes{1};  // then it is stopped
};

struct MailOutcome {
  bool sent = false;  // sendmail took the message (status 0); delivery is the mail system's
  QString reason;     // why not, for a person, with sendmail's status and error output
};

// The places sendmail is looked for, in order, and the first of them that is an
// executable file; empty when none is.
QStringList sendmailPlaces();
QString installedSendmail();

// `message` is the whole message, headers first, lines ending in "\n".
MailOutcome sendMail(const QString& address, const QByteArray& message, const SendmailSettings& settings);

}  // namespace tarnwick::notify
