#include "feed/demo/demo_service.h"

#include "feed/demo/demo_folder.h"

namespace tarnwick::demo {

namespace {

priced::ServeOptions loopbackOptions(const std::filesystem::path& folder) {
  priced::ServeOptions options;
  options.days = demoServiceFolder(folder);
  options.bind = "127.0.0.1";
  options.pricePort = 0;  // any free port, as another program may hold the usual ones
  options.webPort = 0;
  return options;
}

}  // namespace

// The log of every request is not kept: the window's download dialog says what it asked.
DemoService::DemoService(const std::filesystem::path& folder)
    : service_(loopbackOptions(folder), [](const std::string&) {}), thread_([this] { service_.run(); }) {}

DemoService::~DemoService() {
  service_.stop();
  thread_.join();
}

}  // namespace tarnwick::demo
