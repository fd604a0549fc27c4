/*
 * Reads and writes alerts.txt while keeping its layout. readRulesFile records whether the file
 * starts with a byte-order mark and whether its first line ends in "\r\n", and gives the text with
 * each "\r\n" reduced to "\n". writeRulesFile puts the mark back and, when crlf was set, a "\r"
 * before every "\n". A file whose lines all end alike, the last one included, therefore comes back
 * byte for byte.
 */
#include "core/alerts/rules_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/alerts/alert_log.h"
#include "core/store/generation_file.h"

namespace tarnwick::alerts {

namespace {
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

RulesFile readRulesFile(const std::filesystem::path& folder) {
  RulesFile file;
  const std::filesystem::path path = folder / AlertRulesFileName;
  std::error_code absent;
  // A missing file is no error: found stays false and error empty.
  if (!std::filesystem::exists(path, absent)) return file;
  file.found = true;
  std::string bytes;
  // errno is cleared first, so a read that fails without setting it is reported as not a plain
  // file.
  errno = 0;
  if (!readWholeFileInto(path, bytes)) {
    file.error = "cannot read " + path.string() + ": " + (errno ? std::strerror(errno) : "it is not a plain file");
    return file;
  }
  std::string_view rest = bytes;
  file.byteOrderMark = rest.starts_with(ByteOrderMark);
  if (file.byteOrderMark) rest.remove_prefix(ByteOrderMark.size());
  const std::size_t firstEnd = rest.find('\n');
  file.crlf = firstEnd != std::string_view::npos && firstEnd > 0 && rest[firstEnd - 1] == '\r';
  file.text.reserve(rest.size());
  // Only a "\r" right before "\n" is dropped; a lone "\r" stays in the text.
  for (std::size_t at = 0; at < rest.size(); ++at)
    if (!(rest[at] == '\r' && at + 1 < rest.size() && rest[at + 1] == '\n')) file.text += rest[at];
  return file;
}

std::string writeRulesFile(const std::filesystem::path& folder, std::string_view text, const RulesFile& like) {
  std::string bytes = like.byteOrderMark ? std::string(ByteOrderMark) : std::string();
  const auto add = [&bytes, &like](char c) {
    if (c == '\n' && like.crlf) bytes += '\r';
    bytes += c;
  };
  for (const char c : text) add(c);
  // An empty text gets no line end, so the file holds only the mark, if there was one.
  if (!text.empty() && !text.ends_with('\n')) add('\n');
  const std::filesystem::path path = folder / AlertRulesFileName;
  const auto failure = replaceFile(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  return failure ? replaceFailureText(path, *failure) : std::string();
}

}  // namespace tarnwick::alerts
