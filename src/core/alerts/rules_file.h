// "alerts.txt" as a person edits it: the text with its lines ended by "\n" alone, and the
// file's own layout (its line ends, a byte-order mark), which a save puts back, so that
// an editor that changes one rule leaves every other byte as it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tarnwick::alerts {

struct RulesFile {
  bool found = false;          // the folder holds alerts.txt
  std::string text;            // as the file holds it, without the mark, each "\r\n" as "\n"
  bool crlf = false;           // its first line ends "\r\n"
  bool byteOrderMark = false;  // it starts with the UTF-8 byte-order mark
  std::string error;           // why a file that is there could not be read; empty when it was read
};

RulesFile readRulesFile(const std::filesystem::path& folder);

// Replaces the folder's alerts.txt whole by `text` in the layout `like` read (a line end
// is added after the last line); the file is written beside it and renamed over it. Why
// it could not be written, for a person; empty when it was.
std::string writeRulesFile(const std::filesystem::path& folder, std::string_view text, const RulesFile& like);

}  // namespace tarnwick::alerts
