// A market day as the notification and the mail name it: "Wed 16 Dec 2026", in English
// whatever the machine's language.
#pragma once

#include <QString>

#include "core/store/price_store.h"

namespace tarnwick::notify {

QString dayText(MarketDate day);

}  // namespace tarnwick::notify
