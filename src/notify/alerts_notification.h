// The desktop notification of the alerts an update fired: "3 alerts on Wed 16 Dec 2026"
// and the first alerts, one a line, as the box that names the new days lists them, with
// "and 12 more" for the rest.
#pragma once

#include <vector>

#include "core/alerts/alert_evaluation.h"
#include "notify/desktop_notification.h"

namespace tarnwick::notify {

// The alerts a notification lists one by one; the rest are counted.
inline constexpr int ListedAlerts = 5;

// `latestDay` is the latest market day the update brought. The summary says "on" that day
// when every alert is of it, "up to" it when some are of earlier new days; with no alerts
// it says "No alerts on" the day and the body is empty.
DesktopNotification alertsNotification(const std::vector<alerts::FiredAlert>& fired, MarketDate latestDay);

}  // namespace tarnwick::notify
