/*
 * Reads the window's stored settings, each a 32-bit value read through its text, and unpacks them
 * into FormSettings. The three required values are all read before anything is unpacked. Unpacking
 * goes defaults, xy, flags, then the colours.
 */
#include "places/saved_settings.h"

#include <cstdint>

namespace tarnwick {
namespace {

// A stored 32-bit value; nullopt when it is missing or not an unsigned 32-bit integer.
std::optional<std::uint32_t> storedValue(const QSettings& settings, const char* name) {
  const QVariant value = settings.value(name);
  if (!value.isValid()) return std::nullopt;
  bool ok = false;
  // Going through the text accepts a value stored as a number or as a string: "4294967295" passes,
  // while "abc" or "4294967296" gives nullopt.
  const qulonglong number = value.toString().toULongLong(&ok);
  if (!ok || number > 0xFFFFFFFFull) return std::nullopt;
  return std::uint32_t(number);
}

}  // namespace

std::optional<SavedSettings> readSavedSettings(const QSettings& stored) {
  const auto defaults = storedValue(stored, "defaults");
  const auto flags = storedValue(stored, "flags");
  const auto xy = storedValue(stored, "xy");
  // If any one of the three is missing or bad, nothing is returned, so stored values never mix
  // with the window's first values.
  if (!defaults || !flags || !xy) return std::nullopt;
  SavedSettings saved;
  unpackDefaults(*defaults, saved.settings);
  unpackXy(*xy, saved.settings);
  unpackFlags(*flags, saved.settings);
  if (const auto colour1 = storedValue(stored, "colour1")) {
    unpackColour1(*colour1, saved.settings);
    saved.colour1 = true;
    // colour2 is read only after colour1 was, so a colour2 stored alone is ignored.
    if (const auto colour2 = storedValue(stored, "colour2")) {
      unpackColour2(*colour2, saved.settings);
      saved.colour2 = true;
    }
  }
  return saved;
}

}  // namespace tarnwick
