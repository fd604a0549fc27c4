/*
 * The settings are opened once through `open` to fill the endpoints. The `storeKey` closure keeps
 * its own copy of `open` to reopen the same settings when a location is learned later.
 */
#include "net/download_settings.h"

namespace tarnwick {

namespace {

void readTimeout(const QSettings& settings, DownloadEndpoints& endpoints) {
  bool isNumber = false;
  const int timeout = settings.value("DownloadTimeout").toInt(&isNumber);
  // Anything else, such as "0" or "abc", leaves the default of 60.
  if (isNumber && timeout >= 1 && timeout <= LongestDownloadTimeout) endpoints.noProgressSeconds = timeout;
}

}  // namespace

DownloadEndpoints endpointsFromSettings(const std::function<std::unique_ptr<QSettings>()>& open) {
  const auto settings = open();
  DownloadEndpoints endpoints;
  ExchangeSettings& e = endpoints.exchange;
  e.server.address = settings->value("PriceServerAddress", DefaultPriceServerAddress).toString().toStdString();
  e.server.port = std::uint16_t(settings->value("PriceServerPort", DefaultPriceServerPort).toUInt());
  e.webHost = settings->value("WebHost", DefaultWebHost).toString().toStdString();
  e.webPort = std::uint16_t(settings->value("WebPort", DefaultWebPort).toUInt());
  readTimeout(*settings, endpoints);
  const QByteArray key = settings->value("Key").toByteArray();
  // A stored location replaces the address and port just read, but only when it is exactly 6 bytes
  // and decodes.
  if (key.size() == 6) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(key.constData());
    if (const auto location = decodeServerLocation(std::span<const std::uint8_t, 6>(bytes, 6))) e.server = *location;
  }
  endpoints.storeKey = [open](const std::array<std::uint8_t, 6>& bytes) {
    // The temporary settings object goes at the end of this statement, which writes the new value
    // out.
    open()->setValue("Key", QByteArray(reinterpret_cast<const char*>(bytes.data()), 6));
  };
  return endpoints;
}

DownloadEndpoints localServiceEndpoints(std::uint16_t pricePort, std::uint16_t webPort,
                                        const std::function<std::unique_ptr<QSettings>()>& open) {
  DownloadEndpoints endpoints;
  endpoints.exchange = {{"127.0.0.1", pricePort}, "127.0.0.1", webPort};
  readTimeout(*open(), endpoints);
  return endpoints;  // with no storeKey: a location learned stays with this download
}

}  // namespace tarnwick
