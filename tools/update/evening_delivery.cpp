/*
 * Sends what Delivery asks for once finishEvening is done. The notification only reports its
 * outcome in a line, while the mail's outcome is the return value. The mail's text is the evening
 * alert lines, converted from Windows-1252 to UTF-8 one per line, sent together with the written
 * report's bytes read back from its file.
 */
#include "tools/update/evening_delivery.h"

#include <QFile>

#include "notify/alerts_notification.h"
#include "notify/report_mail.h"

namespace tarnwick::update {
namespace {

// One notification an evening, and only for alerts new to the log: a second run on the
// same day, or the window's Update after this run, tells nothing twice.
void notifyAlerts(const EveningDone& done, MarketDate latestDay, const Lines& line) {
  // With no fired alerts, nothing is sent and no line is printed.
  if (done.alerts.fired.empty()) return;
  const auto outcome = notify::sendDesktopNotification(notify::alertsNotification(done.alerts.fired, latestDay));
  if (outcome.result == notify::NotificationOutcome::Result::Sent)
    line("the alerts were shown as a desktop notification");
  else
    line("no desktop notification: " + outcome.reason);
}

bool mailReport(const EveningDone& done, MarketDate latestDay, const Delivery& delivery, const Lines& line) {
  // mailTo is set here, since deliverEvening calls this only when it is.
  const QString address = QString::fromStdString(*delivery.mailTo);
  // An unwritten report fails the mail, and so the whole delivery.
  if (!done.report) {
    line("the evening report was not written, so it was not mailed to " + address);
    return false;
  }
  QFile file(QString::fromStdString(done.report->string()));
  if (!file.open(QIODevice::ReadOnly)) {
    line("could not read the report " + file.fileName() + " to mail it: " + file.errorString());
    return false;
  }
  QString text;
  for (const std::string& alertLine : alerts::eveningAlertLines(done.alerts))
    text += QString::fromStdString(windows1252ToUtf8(alertLine)) + '\n';
  const auto outcome = notify::mailEveningReport(address, {latestDay, text, file.readAll()}, {delivery.sendmail});
  if (!outcome.sent) {
    line("the evening report was not mailed to " + address + ": " + outcome.reason);
    return false;
  }
  line("the evening report was handed to sendmail for " + address);
  return true;
}

}  // namespace

bool deliverEvening(const EveningDone& done, MarketDate latestDay, const Delivery& delivery, const Lines& line) {
  if (delivery.notify) notifyAlerts(done, latestDay, line);
  // No mail asked for counts as delivered; the notification's outcome never changes the result.
  return !delivery.mailTo || mailReport(done, latestDay, delivery, line);
}

}  // namespace tarnwick::update
