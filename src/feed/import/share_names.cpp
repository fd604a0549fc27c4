#include "feed/import/share_names.h"

#include "core/store/price_store.h"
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
    return {std::nullopt, "the name " + quoted + " is longer than " + std::to_string(NameWidth) + " characters"};
  return {std::move(name), {}};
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
