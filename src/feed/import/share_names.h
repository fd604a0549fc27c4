// The rules for the names shares are stored under: at most NameWidth Windows-1252
// characters, none of them a control character, and never empty.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::importer {

struct StoredName {
  std::optional<std::string> name;  // Windows-1252; nullopt when the name cannot be stored
  std::string problem;              // why not, for a message
};
// The stored form of a name given in UTF-8 (its surrounding blanks dropped already).
StoredName storedName(std::string_view given);

// A Windows-1252 name with every capital letter made small, so that two names that differ
// only in case have the same form.
std::string caseFolded(std::string_view windows1252);

}  // namespace tarnwick::importer
