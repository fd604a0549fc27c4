// The lines tarnwick-update prints: every one starts with the program's name, so that a
// nightly job's log tells whose line it is.
#pragma once

#include <QString>
#include <ostream>
#include <string>

#include "core/text/windows1252.h"

namespace tarnwick::update {

inline constexpr const char* Program = "tarnwick-update";

class Lines {
 public:
  explicit Lines(std::ostream& stream) : stream_(stream) {}
  void operator()(const std::string& text) const { stream_ << Program << ": " << text << '\n' << std::flush; }
  void operator()(const char* text) const { (*this)(std::string(text)); }
  void operator()(const QString& text) const { (*this)(text.toStdString()); }
  // A line of the store's text, which is Windows-1252.
  void store(const std::string& text) const { (*this)(windows1252ToUtf8(text)); }

 private:
  std::ostream& stream_;
};

}  // namespace tarnwick::update
