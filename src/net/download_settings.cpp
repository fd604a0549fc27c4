#include "net/download_settings.h"

namespace tarnwick {

DownloadEndpoints endpointsFromSettings(const std::function<std::unique_ptr<QSettings>()>& open) {
  const auto settings = open();
  DownloadEndpoints endpoints;
  ExchangeSettings& e = endpoints.exchange;
  e.server.address = settings->value("PriceServerAddress", DefaultPriceServerAddress).toString().toStdString();
  e.server.port = std::uint16_t(settings->value("PriceServerPort", DefaultPriceServerPort).toUInt());
  e.webHost = settings->value("WebHost", DefaultWebHost).toString().toStdString();
  e.webPort = std::uint16_t(settings->value("WebPort", DefaultWebPort).toUInt());
  bool isNumber = false;
  const int timeout = settings->value("DownloadTimeout").toInt(&isNumber);
  if (isNumber && timeout >= 1 && timeout <= LongestDownloadTimeout) endpoints.noProgressSeconds = timeout;
  const QByteArray key = settings->value("Key").toByteArray();
  if (key.size() == 6) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(key.constData());
    if (const auto location = decodeServerLocation(std::span<const std::uint8_t, 6>(bytes, 6))) e.server = *location;
  }
  endpoints.storeKey = [open](const std::array<std::uint8_t, 6>& bytes) {
    open()->setValue("Key", QByteArray(reinterpret_cast<const char*>(bytes.data()), 6));
  };
  return endpoints;
}

}  // namespace tarnwick
