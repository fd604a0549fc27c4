// The rules for the names shares are stored under: at most NameWidth Windows-1252
// characters, none of them a control character, and never empty.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::importer {

struct StoredName {
  std::optional<std::string> name;  // Windows-1252; nullopt when the name cannot be stored
  std::string problem;              // why not, for a message
  bool tooLong = false;             // the one reason a short name given for it mends
};
// The stored form of a name given in UTF-8 (its surrounding blanks dropped already).
StoredName storedName(std::string_view given);

// Names as the input gives them (UTF-8) and the Windows-1252 names they are stored under.
using Renames = std::map<std::string, std::string, std::less<>>;

// How a name as given is to be stored: under the short name given for it (by the name
// itself or by the name without its suffix), else as the name without its exchange
// suffix (unless the suffix is kept), which storedName then checks.
struct NameLookup {
  std::string_view withoutSuffix;                // UTF-8
  const Renames::value_type* rename = nullptr;  // the short name given for it, if any
};
NameLookup lookUpName(std::string_view given, const Renames& renames, bool keepSuffix);

// The share a one-share file names by its file name: "VOD.L.csv" is "VOD.L". A copy a
// browser saved beside an earlier download, "VOD.L (1).csv", names the same share.
std::string nameOfFile(const std::filesystem::path& file);

// The name without a London exchange suffix (".L", ".LON", ".UK", any case): "VOD.L" is
// "VOD". A name that is nothing but a suffix is kept.
std::string_view withoutExchangeSuffix(std::string_view name);

// A Windows-1252 name with every capital letter made small, so that two names that differ
// only in case have the same form.
std::string caseFolded(std::string_view windows1252);

}  // namespace tarnwick::importer
