#include "core/text/windows1252.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarnwick {
namespace {

// Text that converts both ways: the Windows-1252 bytes and their UTF-8.
TEST(Windows1252, ConvertsEachByteToItsCharacterAndBack) {
  struct Case {
    const char* what;
    std::string cp1252, utf8;
  };
  const Case cases[] = {
      {"ASCII", "ABC 12,-", "ABC 12,-"},
      {"Latin-1 letters and signs", "CAF\xC9 \xA3\xBD\xFF\xA0", "CAF\xC3\x89 \xC2\xA3\xC2\xBD\xC3\xBF\xC2\xA0"},
      {"the row 0x80..0x9F",
       std::string("\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A"
                   "\x9B\x9C\x9E\x9F"),
       "\xE2\x82\xAC\xE2\x80\x9A\xC6\x92\xE2\x80\x9E\xE2\x80\xA6\xE2\x80\xA0\xE2\x80\xA1\xCB\x86\xE2\x80\xB0"
       "\xC5\xA0\xE2\x80\xB9\xC5\x92\xC5\xBD\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\xA2"
       "\xE2\x80\x93\xE2\x80\x94\xCB\x9C\xE2\x84\xA2\xC5\xA1\xE2\x80\xBA\xC5\x93\xC5\xBE\xC5\xB8"},
      {"the five undefined bytes are the C1 controls of their value", "\x81\x8D\x8F\x90\x9D",
       "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(windows1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(utf8ToWindows1252(c.utf8), c.cp1252);
    EXPECT_EQ(utf8ToWindows1252Substituting(c.utf8, '?'), c.cp1252);
  }
}

TEST(Windows1252, EveryByteSurvivesTheTripThroughUtf8) {
  for (int byte = 0; byte <= 0xFF; ++byte) {
    const std::string text(1, char(byte));
    EXPECT_EQ(utf8ToWindows1252(windows1252ToUtf8(text)), text) << byte;
  }
}

// UTF-8 with no Windows-1252 form: the strict conversion refuses it, the substituting one
// puts its stand-in for each character lacking, and for each byte that is not UTF-8.
TEST(Windows1252, RefusesOrSubstitutesWhatItCannotHold) {
  struct Case {
    const char* what;
    std::string utf8, substituted;
  };
  const Case cases[] = {
      {"a CJK character", "Z\xE6\x97\xA5Z", "Z?Z"},
      {"a character beyond the BMP", "\xF0\x9F\x98\x80!", "?!"},
      {"U+0080, whose byte is the euro sign", "\xC2\x80", "?"},
      {"the character after the euro sign", "\xE2\x82\xAD", "?"},
      {"a stray continuation byte", "Z\x80Z", "Z?Z"},
      {"a sequence cut short", "A\xC3", "A?"},
      {"an overlong form", "\xC1\x81", "??"},
      {"an overlong three-byte form", "\xE0\x81\x81", "???"},
      {"a surrogate", "\xED\xA0\x80", "???"},
      {"a Windows-1252 byte given raw", "CAF\xC9", "CAF?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8ToWindows1252(c.utf8), std::nullopt);
    EXPECT_EQ(utf8ToWindows1252Substituting(c.utf8, '?'), c.substituted);
  }
}

// Spreadsheets save "Unicode text" as UTF-16 with its mark, either end first.
TEST(Windows1252, Utf16WithItsMarkBecomesUtf8) {
  using namespace std::string_literals;
  const std::pair<std::string, std::string> cases[] = {
      {"\xFF\xFE"
       "D\0\xA3\0\n\0"s,
       "D\xC2\xA3\n"},  // little end first, a pound sign
      {"\xFE\xFF"
       "\0D\x20\xAC"s,
       "D\xE2\x82\xAC"},  // big end first, a euro sign
      {"\xFF\xFE"
       "\x3D\xD8\x00\xDE"s,
       "\xF0\x9F\x98\x80"},  // a surrogate pair
      {"\xFF\xFE"
       "\x3D\xD8"
       "A\0"s,
       "\xEF\xBF\xBD"
       "A"},  // a surrogate without its pair
      {"\xFF\xFE"
       "A\0B"s,
       "A"},  // an odd byte at the end
  };
  for (const auto& [utf16, utf8] : cases) EXPECT_EQ(utf16ToUtf8(utf16), utf8);
}

}  // namespace
}  // namespace tarnwick
