/*
 * Turns share names as the input gives them into the Windows-1252 names they are stored under, and
 * reads a share's name out of a history file's name. resolveName tries a given rename first, by
 * the full name and then by the name without its suffix, and only otherwise checks the name
 * through storedName. upperCased and caseFolded map the same Windows-1252 letter pairs in opposite
 * directions.
 */
#include "feed/import/share_names.h"

#include "core/store/price_store.h"
#include "core/text/ascii.h"
#include "core/text/windows1252.h"
#include "feed/csv/price_csv.h"

namespace tarnwick::importer {

using priced::hasControlCharacter;

StoredName storedName(std::string_view given) {
  // The quoted form is built before any check so that every message can show the name as it was
  // given.
  std::string quoted(1, '"');
  (quoted += given) += '"';
  if (given.empty()) return {std::nullopt, "a share has no name"};
  auto name = utf8ToWindows1252(given);
  if (!name) return {std::nullopt, "the name " + quoted + " is not UTF-8 text that Windows-1252 can hold"};
  if (hasControlCharacter(*name)) return {std::nullopt, "the name " + quoted + " holds a control character"};
  // A name that is too long still returns its whole converted name with tooLong set, so that a
  // short name can be given for it; the other failures return nullopt.
  if (name->size() > std::size_t(NameWidth))
    return {std::move(name), "the name " + quoted + " is longer than " + std::to_string(NameWidth) + " characters",
            true};
  return {std::move(name), {}};
}

namespace {

// " (1)" .. " (99)" at the end, as browsers number a second download of a file.
std::size_t browserCopyMark(std::string_view name) {
  if (!name.ends_with(')')) return 0;
  const std::size_t open = name.rfind(" (");
  if (open == std::string_view::npos) return 0;
  // For example, "VOD.L (1)" has size 9 and open 5, so the number is the one character at 7, and
  // the 4 characters " (1)" are removed.
  const std::string_view number = name.substr(open + 2, name.size() - open - 3);
  if (number.empty() || number.size() > 2) return 0;
  for (const char c : number)
    if (c < '0' || c > '9') return 0;
  return name.size() - open;
}

constexpr std::string_view HistoryExtensions[] = {".csv", ".txt", ".tsv"};  // each of four characters

// " Historical Data", " - Historical Data", " historical prices" at the end, as finance
// sites name their downloads; its length, else 0.
std::size_t siteWords(std::string_view name) {
  // The dashed form is tried before " historical data" so that its dash goes too; a name that is
  // nothing but these words is kept.
  for (const std::string_view words : {" - historical data", " historical data", " historical prices"})
    if (endsWithIgnoringCase(name, words) && name.size() > words.size()) return words.size();
  return 0;
}

}  // namespace

bool hasHistoryExtension(std::string_view fileName) {
  for (const std::string_view extension : HistoryExtensions)
    if (fileName.size() > extension.size() && endsWithIgnoringCase(fileName, extension)) return true;
  return false;
}

std::string nameOfFile(const std::filesystem::path& file) {
  const std::string fileName = file.filename().string();
  std::string_view name = fileName;
  // The steps run in this order: "BDEV Historical Data (1).csv" loses ".csv", then " (1)", then "
  // Historical Data", leaving "BDEV".
  if (hasHistoryExtension(name)) name.remove_suffix(4);
  name.remove_suffix(browserCopyMark(name));
  name.remove_suffix(siteWords(name));
  return upperCased(priced::trimBlanks(name));
}

std::string_view withoutExchangeSuffix(std::string_view name) {
  for (const std::string_view suffix : {".l", ".lon", ".uk"})
    if (name.size() > suffix.size() && endsWithIgnoringCase(name, suffix))
      return name.substr(0, name.size() - suffix.size());
  return name;
}

ResolvedName resolveName(std::string_view given, const Renames& renames, bool keepSuffix) {
  ResolvedName resolved;
  resolved.given = given;
  // withoutSuffix and given are views into the caller's string, which must outlive the result.
  resolved.withoutSuffix = keepSuffix ? given : withoutExchangeSuffix(given);
  auto found = renames.find(given);
  if (found == renames.end()) found = renames.find(resolved.withoutSuffix);
  if (found != renames.end()) {
    // A renamed share skips storedName's checks, and the name given in renames is used as it
    // stands.
    resolved.rename = &*found;
    resolved.name = found->second;
    return resolved;
  }
  StoredName stored = storedName(resolved.withoutSuffix);
  resolved.name = std::move(stored.name);
  resolved.problem = std::move(stored.problem);
  resolved.tooLong = stored.tooLong;
  return resolved;
}

std::string upperCased(std::string_view utf8) {
  auto name = utf8ToWindows1252(utf8);
  if (!name) {
    // Text that Windows-1252 cannot hold gets only its ASCII letters made capital, and its other
    // bytes stay as they are.
    std::string ascii(utf8);
    for (char& c : ascii)
      if (c >= 'a' && c <= 'z') c = char(c - 0x20);
    return ascii;
  }
  for (char& c : *name) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7))
      c = char(byte - 0x20);  // ASCII and the Latin-1 letters à..þ (not ÷)
    else if (byte == 0x9A || byte == 0x9C || byte == 0x9E)
      c = char(byte - 0x10);  // š œ ž
    else if (byte == 0xFF)
      c = char(0x9F);  // ÿ
  }
  return windows1252ToUtf8(*name);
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
