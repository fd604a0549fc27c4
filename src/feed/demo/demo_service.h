// The demo market's price service, run inside the program that has the demo open: the
// day files of the demo's service folder, served on free ports of 127.0.0.1 by the same
// price server and web host as tarnwick-priced serve, on a thread of its own for as long
// as the object lives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <thread>

#include "feed/service/price_service.h"

namespace tarnwick::demo {

class DemoService {
 public:
  // Serves demoServiceFolder(folder); throws std::runtime_error with the reason when it
  // cannot listen.
  explicit DemoService(const std::filesystem::path& folder);
  // Stops serving and waits for the thread to end.
  ~DemoService();
  DemoService(const DemoService&) = delete;
  DemoService& operator=(const DemoService&) = delete;

  std::uint16_t pricePort() const { return service_.pricePort(); }
  std::uint16_t webPort() const { return service_.webPort(); }

 private:
  priced::PriceService service_;
  std::thread thread_;
};

}  // namespace tarnwick::demo
