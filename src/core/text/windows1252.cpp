/*
 * Converts between Windows-1252 bytes, UTF-8 and byte-order-marked UTF-16 with small hand-written
 * codecs. Bytes 0x80..0x9F map through HighCharacters, and every other byte maps to its own value;
 * byteOf inverts that mapping. decodeUtf8 and appendUtf8 read and write one UTF-8 character each.
 * The two UTF-8 to Windows-1252 converters share one decode loop and differ only in whether a bad
 * or missing character ends the conversion or becomes the substitute.
 */
#include "core/text/windows1252.h"

#include <array>
#include <cstddef>

namespace tarnwick {
namespace {

// The characters of the bytes 0x80..0x9F; the five undefined bytes keep their own value.
constexpr std::array<char32_t, 32> HighCharacters = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
                                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
                                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
                                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Undoes windows1252Character. Values below 0x80 and from 0xA0 to 0xFF are their own byte, and the
// entry at table index i gives byte 0x80 + i. A value in neither, such as 0x100, gives nullopt.
std::optional<char> byteOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
  for (std::size_t i = 0; i < HighCharacters.size(); ++i)
    if (HighCharacters[i] == c) return char(0x80 + i);
  return std::nullopt;
}

// Chooses one to four bytes by the size of the value. For 0xE9 it writes 0xC3 (0xC0 | 0xE9 >> 6),
// then 0xA9 (0x80 | 0x29).
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

struct Decoded {
  char32_t character;
  std::size_t length;  // 0 when the bytes at the start are not a UTF-8 character
};

// The UTF-8 character at the start of `text`: no stray continuation byte, no sequence cut
// short, no overlong form, no surrogate, nothing beyond U+10FFFF.
Decoded decodeUtf8(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t c = 0, smallest = 0;
  // Leads 0xC0 and 0xC1 are left out because they could only start an overlong two-byte form, and
  // leads above 0xF4 could only go past U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, smallest = 0x10000;
  } else {
    return {0, 0};
  }
  if (text.size() < length) return {0, 0};
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[k]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    c = (c << 6) | (next & 0x3F);
  }
  // The smallest test refuses forms longer than needed, such as E0 80 80 decoding to 0, which the
  // lead-byte ranges alone let through.
  if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
  return {c, length};
}

}  // namespace

char32_t windows1252Character(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? HighCharacters[byte - 0x80] : byte;
}

std::string windows1252ToUtf8(std::string_view text) {
  std::string out;
  // This is only a lower bound, since every byte from 0x80 up becomes two or three UTF-8 bytes.
  out.reserve(text.size());
  for (const char byte : text) appendUtf8(out, windows1252Character(static_cast<unsigned char>(byte)));
  return out;
}

std::optional<std::string> utf8ToWindows1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Decoded decoded = decodeUtf8(text);
    if (decoded.length == 0) return std::nullopt;
    const auto byte = byteOf(decoded.character);
    if (!byte) return std::nullopt;
    out += *byte;
    text.remove_prefix(decoded.length);
  }
  return out;
}

std::string utf8ToWindows1252Substituting(std::string_view text, char substitute) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Decoded decoded = decodeUtf8(text);
    out += decoded.length == 0 ? substitute : byteOf(decoded.character).value_or(substitute);
    // An undecodable byte is skipped on its own, so each bad byte yields one substitute. A whole
    // character that Windows-1252 lacks yields a single substitute, however many bytes it took.
    text.remove_prefix(decoded.length == 0 ? 1 : decoded.length);
  }
  return out;
}

std::string utf16ToUtf8(std::string_view text) {
  // Text not starting FF FE is read big end first, and the first two bytes are skipped as the mark
  // either way. A final odd byte falls outside the loop bound.
  const bool little = text.starts_with("\xFF\xFE");
  auto unit = [&](std::size_t at) {
    const auto a = static_cast<unsigned char>(text[at]), b = static_cast<unsigned char>(text[at + 1]);
    return char32_t(little ? a | b << 8 : a << 8 | b);
  };
  std::string utf8;
  utf8.reserve(text.size() / 2);
  for (std::size_t at = 2; at + 1 < text.size(); at += 2) {
    char32_t c = unit(at);
    // A high surrogate followed by a low one is joined and the second unit consumed. For example,
    // D83D then DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && at + 3 < text.size() && unit(at + 2) >= 0xDC00 && unit(at + 2) < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      at += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // a surrogate without its pair
    }
    appendUtf8(utf8, c);
  }
  return utf8;
}

}  // namespace tarnwick
