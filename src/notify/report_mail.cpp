#include "notify/report_mail.h"

#include "notify/day_text.h"
#include "notify/mail_address.h"

namespace tarnwick::notify {

namespace {

// Base64 holds no "-", so no line of a part can be taken for a boundary line.
const QByteArray Boundary = "=_tarnwick_evening_report";

QByteArray base64Lines(const QByteArray& content) {
  const QByteArray encoded = content.toBase64();
  constexpr qsizetype lineLength = 76;
  QByteArray lines;
  for (qsizetype start = 0; start < encoded.size(); start += lineLength) lines += encoded.mid(start, lineLength) + '\n';
  return lines;
}

QByteArray part(const QByteArray& contentType, const QByteArray& content) {
  return "--" + Boundary + "\nContent-Type: " + contentType + "; charset=utf-8\nContent-Transfer-Encoding: base64\n\n" +
         base64Lines(content);
}

}  // namespace

QByteArray eveningReportMessage(const QString& address, const EveningReportMail& mail, const QDateTime& date) {
  const QString day = dayText(mail.day);
  QString text = QStringLiteral("Tarnwick's evening report of %1 is the HTML part of this message.\n").arg(day);
  if (!mail.text.isEmpty()) text += u'\n' + mail.text + (mail.text.endsWith(u'\n') ? QString() : QStringLiteral("\n"));
  return "To: " + address.toLatin1() + "\nSubject: Tarnwick: the evening of " + day.toLatin1() +
         "\nDate: " + date.toString(Qt::RFC2822Date).toLatin1() +
         "\nMIME-Version: 1.0\nAuto-Submitted: auto-generated\nContent-Type: multipart/alternative; boundary=\"" +
         Boundary + "\"\n\n" + part("text/plain", text.toUtf8()) + part("text/html", mail.html) + "--" + Boundary +
         "--\n";
}

MailOutcome mailEveningReport(const QString& address, const EveningReportMail& mail, const SendmailSettings& settings) {
  // Checked before it goes into the To: header, and by sendMail again before it goes
  // onto sendmail's command line.
  if (const auto problem = mailAddressProblem(address)) return {false, *problem};
  return sendMail(address, eveningReportMessage(address, mail, QDateTime::currentDateTime()), settings);
}

}  // namespace tarnwick::notify
