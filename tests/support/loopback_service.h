// Fixtures for tests that run the price service in this process on the loopback address
// and talk to it over real sockets: its options, the service on a thread of its own with
// its log kept, and a blocking client connection.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "feed/service/price_service.h"

namespace tarnwick::priced {

// Serves the day files of `days` on 127.0.0.1, on ports the system picks.
inline ServeOptions loopbackOptions(const std::filesystem::path& days) {
  ServeOptions options;
  options.days = days;
  options.bind = "127.0.0.1";
  options.pricePort = 0;
  options.webPort = 0;
  return options;
}

// The service running on its own thread until stop() or the end of the object.
class RunningService {
 public:
  explicit RunningService(ServeOptions options)
      : service_(std::move(options),
                 [this](const std::string& line) {
                   std::lock_guard lock(mutex_);
                   log_.push_back(line);
                 }),
        thread_([this] { service_.run(); }) {}
  ~RunningService() { stop(); }
  RunningService(const RunningService&) = delete;
  RunningService& operator=(const RunningService&) = delete;

  void stop() {
    if (!thread_.joinable()) return;
    service_.stop();
    thread_.join();
  }
  PriceService& service() { return service_; }
  std::vector<std::string> log() {
    std::lock_guard lock(mutex_);
    return log_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> log_;
  PriceService service_;
  std::thread thread_;
};

// A blocking loopback connection with a time limit on every call.
class LoopbackConnection {
 public:
  explicit LoopbackConnection(std::uint16_t port, std::chrono::seconds callLimit = std::chrono::seconds(10)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval limit{callLimit.count(), 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~LoopbackConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  LoopbackConnection(const LoopbackConnection&) = delete;
  LoopbackConnection& operator=(const LoopbackConnection&) = delete;

  bool connected() const { return connected_; }
  bool send(std::string_view bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
  }
  // In two pieces with a pause between, long enough for the server to read the first
  // piece on its own even while it is busy.
  bool sendInTwo(std::string_view bytes) {
    const auto half = bytes.size() / 2;
    if (!send(bytes.substr(0, half))) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return send(bytes.substr(half));
  }
  // Everything up to the server's close; nullopt on a time-out or a reset.
  std::optional<std::string> readToEnd() {
    std::string all;
    char buffer[16384];
    while (true) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n == 0) return all;
      if (n < 0) return std::nullopt;
      all.append(buffer, std::size_t(n));
    }
  }
  // Goes with a reset rather than an orderly close.
  void abort() {
    const linger hard{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

}  // namespace tarnwick::priced
