// The one conversion between the store's single-byte Windows-1252 text and UTF-8, used by
// the window, the tools and the price service alike.
//
// Windows-1252 leaves five bytes undefined: 0x81, 0x8D, 0x8F, 0x90 and 0x9D. Each stands
// for the C1 control character of its own value (U+0081 and so on), in both directions,
// so that every byte survives the trip to UTF-8 and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// The character that a byte of Windows-1252 text stands for.
char32_t windows1252Character(unsigned char byte);

std::string windows1252ToUtf8(std::string_view text);

// nullopt when the text is not UTF-8 or holds a character Windows-1252 lacks.
std::optional<std::string> utf8ToWindows1252(std::string_view text);

// The same, but each character Windows-1252 lacks, and each byte that is not part of a
// UTF-8 character, becomes `substitute`.
std::string utf8ToWindows1252Substituting(std::string_view text, char substitute);

// UTF-16 text that starts with its byte-order mark (FF FE little end first, FE FF big end
// first), as a spreadsheet saves "Unicode text", in UTF-8 without the mark.
std::string utf16ToUtf8(std::string_view text);

}  // namespace tarnwick
