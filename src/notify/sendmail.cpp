/*
 * Checks the address, picks the program (the settings' program, else the first executable of the
 * known places), runs it as "sendmail -i -- address", writes the whole message to its standard
 * input, closes that input and waits. Starting and finishing share one deadline taken from the
 * settings' timeout. The outcome counts as sent only when the program ends normally with status 0.
 * Otherwise the reason names the program and, for a signal or a nonzero status, a trimmed line of
 * its standard error.
 */
#include "notify/sendmail.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include "notify/mail_address.h"

namespace tarnwick::notify {

namespace {

// What sendmail wrote to its standard error, as one line of reasonable length.
QString errorOutput(QProcess& process) {
  // simplified() turns newlines and runs of blanks into single spaces, so an error of several
  // lines reads as one line.
  QString text = QString::fromUtf8(process.readAllStandardError()).simplified();
  constexpr qsizetype longest = 500;
  // A longer text is cut with an ellipsis, so 800 characters become the first 500 and "…".
  if (text.size() > longest) text = text.left(longest) + QStringLiteral("…");
  return text.isEmpty() ? QStringLiteral("(nothing on its standard error)") : text;
}

MailOutcome notSent(const QString& reason) { return {false, reason}; }

}  // namespace

QStringList sendmailPlaces() { return {QStringLiteral("/usr/sbin/sendmail"), QStringLiteral("/usr/lib/sendmail")}; }

QString installedSendmail() {
  for (const QString& place : sendmailPlaces()) {
    const QFileInfo file(place);
    if (file.isFile() && file.isExecutable()) return place;
  }
  return {};
}

MailOutcome sendMail(const QString& address, const QByteArray& message, const SendmailSettings& settings) {
  // Checked here as well as by callers, so a refused address never reaches the argument list and
  // nothing is started.
  if (const auto problem = mailAddressProblem(address)) return notSent(*problem);
  const QString program = settings.program.isEmpty() ? installedSendmail() : settings.program;
  if (program.isEmpty())
    return notSent(QStringLiteral("no sendmail at %1: install a mail transfer agent that provides it, such as "
                                  "exim4-daemon-light, postfix or msmtp-mta")
                       .arg(sendmailPlaces().join(QStringLiteral(" or "))));

  // One deadline covers starting and finishing, so time spent starting comes off the wait for the
  // end: a 60 s timeout with 2 s to start leaves 58 s.
  const QDeadlineTimer deadline(settings.timeout);
  QProcess sendmail;
  // Only standard error is kept for the reason, so standard output is thrown away.
  sendmail.setStandardOutputFile(QProcess::nullDevice());
  // "-i" keeps a line holding a lone "." from ending the message early, and "--" ends the options
  // before the address.
  sendmail.start(program, {QStringLiteral("-i"), QStringLiteral("--"), address});
  if (!sendmail.waitForStarted(int(deadline.remainingTime())))
    return notSent(QStringLiteral("could not start %1: %2").arg(program, sendmail.errorString()));
  sendmail.write(message);
  // Closing the write channel lets sendmail see the end of its input once the buffered message has
  // gone out.
  sendmail.closeWriteChannel();
  // A sendmail that ends without reading all of the message fails the write; it has
  // finished all the same, and its status says why.
  if (!sendmail.waitForFinished(int(deadline.remainingTime())) && sendmail.state() != QProcess::NotRunning) {
    // After the kill the wait has no limit, so the stopped process is collected before returning.
    sendmail.kill();
    sendmail.waitForFinished();
    return notSent(QStringLiteral("%1 did not finish within %2 s and was stopped; the message may not have been sent")
                       .arg(program)
                       .arg(std::chrono::duration<double>(settings.timeout).count()));
  }
  // A signal is checked before the exit code, because Qt gives a meaningful exit code only for a
  // normal exit.
  if (sendmail.exitStatus() == QProcess::CrashExit)
    return notSent(QStringLiteral("%1 was stopped by a signal: %2").arg(program, errorOutput(sendmail)));
  if (sendmail.exitCode() != 0)
    return notSent(
        QStringLiteral("%1 ended with status %2: %3").arg(program).arg(sendmail.exitCode()).arg(errorOutput(sendmail)));
  // Status 0 only means sendmail took the message.
  return {true, {}};
}

}  // namespace tarnwick::notify
