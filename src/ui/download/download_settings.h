// The price service's endpoints as the program's settings hold them.
#pragma once

#include <QSettings>
#include <memory>

#include "ui/download/download_driver.h"

namespace tarnwick {

// "PriceServerAddress", "PriceServerPort", "WebHost" and "WebPort", with a stored "Key"
// location replacing the price server's address and port. A newly learned location is
// written back to "Key" through `open`, which opens the same settings again.
DownloadEndpoints endpointsFromSettings(const std::function<std::unique_ptr<QSettings>()>& open);

}  // namespace tarnwick
