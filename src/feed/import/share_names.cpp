#include "feed/import/share_names.h"

#include "core/store/price_store.h"
#include "core/text/ascii.h"
#include "core/text/windows1252.h"
#include "feed/csv/price_csv.h"

namespace tarnwick::importer {

using priced::hasControlCharacter;

StoredName storedName(std::string_view given) {
  std::string quoted(1, '"');
  (quoted += given) += '"';
  if (given.empty()) return {std::nullopt, "a share has no name"};
  auto name = utf8ToWindows1252(given);
  if (!name) return {std::nullopt, "the name " + quoted + " is not UTF-8 text that Windows-1252 can hold"};
  if (hasControlCharacter(*name)) return {std::nullopt, "the name " + quoted + " holds a control character"};
  if (name->size() > std::size_t(NameWidth))
    return {std::nullopt, "the name " + quoted + " is longer than " + std::to_string(NameWidth) + " characters", true};
  return {std::move(name), {}};
}

namespace {

// " (1)" .. " (99)" at the end, as browsers number a second download of a file.
std::size_t browserCopyMark(std::string_view name) {
  if (!name.ends_with(')')) return 0;
  const std::size_t open = name.rfind(" (");
  if (open == std::string_view::npos) return 0;
  const std::string_view number = name.substr(open + 2, name.size() - open - 3);
  if (number.empty() || number.size() > 2) return 0;
  for (const char c : number)
    if (c < '0' || c > '9') return 0;
  return name.size() - open;
}

}  // namespace

std::string nameOfFile(const std::filesystem::path& file) {
  const std::string fileName = file.filename().string();
  std::string_view name = fileName;
  if (name.size() > 4 && endsWithIgnoringCase(name, ".csv")) name.remove_suffix(4);
  name.remove_suffix(browserCopyMark(name));
  return std::string(priced::trimBlanks(name));
}

std::string_view withoutExchangeSuffix(std::string_view name) {
  for (const std::string_view suffix : {".l", ".lon", ".uk"})
    if (name.size() > suffix.size() && endsWithIgnoringCase(name, suffix)) return name.substr(0, name.size() - suffix.size());
  return name;
}

NameLookup lookUpName(std::string_view given, const Renames& renames, bool keepSuffix) {
  NameLookup lookup{keepSuffix ? given : withoutExchangeSuffix(given)};
  auto found = renames.find(given);
  if (found == renames.end()) found = renames.find(lookup.withoutSuffix);
  if (found != renames.end()) lookup.rename = &*found;
  return lookup;
}

std::string caseFolded(std::string_view windows1252) {
  std::string folded(windows1252);
  for (char& c : folded) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
      c = char(byte + 0x20);  // ASCII and the Latin-1 letters À..Þ (not ×)
    else if (byte == 0x8A || byte == 0x8C || byte == 0x8E)
      c = char(byte + 0x10);  // Š Œ Ž
    else if (byte == 0x9F)
      c = char(0xFF);  // Ÿ
  }
  return folded;
}

}  // namespace tarnwick::importer
