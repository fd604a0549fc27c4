// The price service's endpoints as the program's settings hold them.
#pragma once

#include <QSettings>
#include <memory>

#include "net/download_driver.h"

namespace tarnwick {

// The endpoints used while the settings name none.
inline constexpr const char* DefaultPriceServerAddress = "127.0.0.1";
inline constexpr int DefaultPriceServerPort = 8080;
inline constexpr const char* DefaultWebHost = "localhost";
inline constexpr int DefaultWebPort = 80;

// The longest no-progress time a download may be given, in seconds: a day.
inline constexpr int LongestDownloadTimeout = 86400;

// "PriceServerAddress", "PriceServerPort", "WebHost" and "WebPort", with a stored "Key"
// location replacing the price server's address and port, and "DownloadTimeout", the
// seconds without progress after which a download gives up (60 when missing or outside
// 1 to LongestDownloadTimeout). A newly learned location is written back to "Key"
// through `open`, which opens the same settings again.
DownloadEndpoints endpointsFromSettings(const std::function<std::unique_ptr<QSettings>()>& open);

// The endpoints of a price service that this program runs itself on 127.0.0.1, as for the
// demo market: the settings give only "DownloadTimeout". Their endpoints and "Key" are
// not used, and a location learned is not written back, so that the user's own market
// is never sent to this service nor this market to theirs.
DownloadEndpoints localServiceEndpoints(std::uint16_t pricePort, std::uint16_t webPort,
                                        const std::function<std::unique_ptr<QSettings>()>& open);

}  // namespace tarnwick
