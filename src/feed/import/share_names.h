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
  bool tooLong = false;             // the one reason a short name given for it mends; `name` holds it whole
};
// The stored form of a name given in UTF-8 (its surrounding blanks dropped already).
StoredName storedName(std::string_view given);

// Names as the input gives them (UTF-8) and the Windows-1252 names they are stored under.
using Renames = std::map<std::string, std::string, std::less<>>;

// How a name as the input gives it (UTF-8) is stored: under the short name given for it
// (by the name itself or by the name without its suffix), else as the name without its
// exchange suffix (unless the suffix is kept), checked as storedName checks it. The one
// way every reader (a day's prices, a provider's reply, the import) turns a given name
// into a stored one.
struct ResolvedName {
  std::optional<std::string> name;              // Windows-1252; nullopt when it cannot be stored
  std::string problem;                          // why not, for a message
  bool tooLong = false;                         // `name` then holds the whole name, for a reader that cuts names
  const Renames::value_type* rename = nullptr;  // the short name given for it, if any
  std::string_view withoutSuffix;               // the given name without its suffix (UTF-8)
  bool suffixDropped() const { return rename == nullptr && withoutSuffix.size() != given.size(); }
  std::string_view given;
};
ResolvedName resolveName(std::string_view given, const Renames& renames, bool keepSuffix);

// True when a file's name ends in one of the extensions of price history: ".csv", ".txt"
// or ".tsv", in any case.
bool hasHistoryExtension(std::string_view fileName);

// The share a one-share file names by its file name, in capitals, as file names carry no
// case: "VOD.L.csv" and "vod.l.txt" are "VOD.L". A copy a browser saved beside an earlier
// download, "VOD.L (1).csv", names the same share, and a site's "BDEV Historical
// Data.csv" names BDEV.
std::string nameOfFile(const std::filesystem::path& file);

// The name without a London exchange suffix (".L", ".LON", ".UK", any case): "VOD.L" is
// "VOD". A name that is nothing but a suffix is kept.
std::string_view withoutExchangeSuffix(std::string_view name);

// A UTF-8 name with every small letter that Windows-1252 has a capital for made capital.
std::string upperCased(std::string_view utf8);

// A Windows-1252 name with every capital letter made small, so that two names that differ
// only in case have the same form.
std::string caseFolded(std::string_view windows1252);

}  // namespace tarnwick::importer
