/*
 * Reads the window's saved settings as stored 32-bit values and unpacks "defaults", "flags" and,
 * when present, the colours into a FormSettings that otherwise keeps its first values.
 */
#include "tools/update/window_settings.h"

#include <cstdint>
#include <optional>

namespace tarnwick::update {

namespace {

// A stored 32-bit value; nullopt when it is missing or not an unsigned 32-bit integer.
std::optional<std::uint32_t> storedValue(const QSettings& settings, const char* name) {
  const QVariant value = settings.value(name);
  if (!value.isValid()) return std::nullopt;
  bool ok = false;
  // Parsing the text lets a stored string and a stored number give the same result; "4294967296"
  // parses but is rejected below as wider than 32 bits.
  const qulonglong number = value.toString().toULongLong(&ok);
  if (!ok || number > 0xFFFFFFFFull) return std::nullopt;
  return std::uint32_t(number);
}

}  // namespace

FormSettings savedWindowSettings(const QSettings& settings) {
  FormSettings s;
  const auto defaults = storedValue(settings, "defaults");
  const auto flags = storedValue(settings, "flags");
  // "xy" is only required, never unpacked here.
  if (!defaults || !flags || !storedValue(settings, "xy")) return s;
  unpackDefaults(*defaults, s);
  unpackFlags(*flags, s);
  if (const auto colour1 = storedValue(settings, "colour1")) {
    unpackColour1(*colour1, s);
    if (const auto colour2 = storedValue(settings, "colour2")) unpackColour2(*colour2, s);
  }
  return s;
}

}  // namespace tarnwick::update
