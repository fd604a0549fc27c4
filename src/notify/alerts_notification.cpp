/*
 * Builds the alerts notification from the fired alerts. The summary counts them against the latest
 * day. The body lists the first ListedAlerts alert lines, one to a line, and then counts the rest.
 */
#include "notify/alerts_notification.h"

#include <QStringList>
#include <algorithm>

#include "core/alerts/evening_alerts.h"
#include "core/text/windows1252.h"
#include "notify/day_text.h"

namespace tarnwick::notify {

namespace {

QString summary(const std::vector<alerts::FiredAlert>& fired, MarketDate latestDay) {
  const QString day = dayText(latestDay);
  if (fired.empty()) return QStringLiteral("No alerts on %1").arg(day);
  const bool allOfTheDay =
      std::all_of(fired.begin(), fired.end(), [latestDay](const auto& alert) { return alert.date == latestDay; });
  const QString count = fired.size() == 1 ? QStringLiteral("1 alert") : QStringLiteral("%1 alerts").arg(fired.size());
  return QStringLiteral("%1 %2 %3").arg(count, allOfTheDay ? QStringLiteral("on") : QStringLiteral("up to"), day);
}

QString body(const std::vector<alerts::FiredAlert>& fired) {
  QStringList lines;
  // With 17 alerts and ListedAlerts at 5, five lines are listed and a sixth reads "and 12 more".
  const std::size_t listed = std::min(fired.size(), std::size_t(ListedAlerts));
  for (std::size_t i = 0; i < listed; ++i)
    lines << QString::fromStdString(windows1252ToUtf8(alerts::alertLine(fired[i])));
  if (fired.size() > listed) lines << QStringLiteral("and %1 more").arg(fired.size() - listed);
  return lines.join(u'\n');
}

}  // namespace

DesktopNotification alertsNotification(const std::vector<alerts::FiredAlert>& fired, MarketDate latestDay) {
  return {summary(fired, latestDay), body(fired)};
}

}  // namespace tarnwick::notify
