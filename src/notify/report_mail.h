// The evening report as a mail, handed to sendmail (sendmail.h): To, Subject ("Tarnwick:
// the evening of Wed 16 Dec 2026"), Date, MIME-Version and Auto-Submitted headers, and a
// multipart/alternative body of a short text/plain part and the report as text/html, both
// UTF-8 in base64 lines of 76 characters, so that no line passes the mail limits whatever
// the report holds. The sender is whoever the mail system says runs it.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "core/store/price_store.h"
#include "notify/sendmail.h"

namespace tarnwick::notify {

struct EveningReportMail {
  MarketDate day = 0;  // the latest market day of the report
  QString text;        // lines for a mail reader that shows no HTML, after one naming the day; may be empty
  QByteArray html;     // the report, a UTF-8 HTML document
};

// The whole message for `address`, dated `date`, with "\n" line ends. The address must
// have passed mailAddressProblem.
QByteArray eveningReportMessage(const QString& address, const EveningReportMail& mail, const QDateTime& date);

// Mails the report to `address` (checked first) through sendmail, dated now.
MailOutcome mailEveningReport(const QString& address, const EveningReportMail& mail,
                              const SendmailSettings& settings = {});

}  // namespace tarnwick::notify
