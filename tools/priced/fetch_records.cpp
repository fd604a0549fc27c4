/*
 * Reads and writes the files the fetch keeps in the service folder beside the day files: a cached
 * instrument list that expires by its modification time, held.csv with one quoted name and a
 * quarter-penny price a line, splits.csv grown by appending lines, and the fetch log. Each rewrite
 * goes through writeFileAtomically, so a failed write leaves the earlier file in place. The log
 * alone is appended through a plain stream, and a failure there is not reported to the caller.
 */
#include "tools/priced/fetch_records.h"

#include <chrono>
#include <fstream>
#include <system_error>

#include "core/store/generation_file.h"
#include "core/store/price_text.h"
#include "core/text/windows1252.h"
#include "feed/csv/csv_fields.h"
#include "feed/csv/price_csv.h"
#include "feed/service/service_folder.h"

namespace tarnwick::priced {
namespace fs = std::filesystem;

std::optional<std::string> keptInstrumentList(const fs::path& folder, int maxAgeDays) {
  std::error_code error;
  const auto written = fs::last_write_time(folder / InstrumentsFileName, error);
  // A missing file sets error and counts as no list. The age is taken from the file's modification
  // time, so with maxAgeDays 7 a list written eight days ago is treated as absent and fetched
  // again.
  if (error || fs::file_time_type::clock::now() - written > std::chrono::days(maxAgeDays)) return std::nullopt;
  std::string text;
  if (!readWholeFileInto(folder / InstrumentsFileName, text)) return std::nullopt;
  return text;
}

bool keepInstrumentList(const fs::path& folder, const std::string& csv, std::string& error) {
  return writeFileAtomically(folder / InstrumentsFileName, csv, error);
}

std::map<std::string, std::uint64_t, std::less<>> readHeldJumps(const fs::path& folder) {
  std::map<std::string, std::uint64_t, std::less<>> held;
  std::string text;
  if (!readWholeFileInto(folder / HeldFileName, text)) return held;
  std::string_view rest = text;
  CsvFields fields;
  while (!rest.empty()) {
    // A line that does not split, or that holds other than two fields, is skipped. takeLine has
    // already advanced rest, so the loop still ends.
    if (!fields.split(takeLine(rest)) || fields.size() != 2) continue;
    const auto name = utf8ToWindows1252(fields[0]);
    const auto quarters = parseWholeNumber(fields[1]);
    // A name that cannot be held in Windows-1252, a price that is not a whole number, and zero are
    // dropped. With a duplicate name, emplace keeps the first line.
    if (name && quarters && *quarters > 0) held.emplace(*name, std::uint64_t(*quarters));
  }
  return held;
}

bool writeHeldJumps(const fs::path& folder, const std::vector<provider::HeldJump>& held, std::string& error) {
  std::error_code removed;
  // An empty list removes held.csv instead of writing an empty file. A file that is already
  // missing leaves removed clear, so the result is true. On this path error is left untouched.
  if (held.empty()) return fs::remove(folder / HeldFileName, removed), !removed;
  std::string text;
  for (const provider::HeldJump& jump : held) {
    std::string name = windows1252ToUtf8(jump.name);
    // Doubles each quote so the name can sit inside quotes: a"b becomes a""b. Stepping on by two
    // passes both quotes, so the inserted one is not found again.
    for (std::size_t at = 0; (at = name.find('"', at)) != std::string::npos; at += 2) name.insert(at, 1, '"');
    text += "\"" + name + "\"," + std::to_string(jump.readQuarters) + "\n";
  }
  return writeFileAtomically(folder / HeldFileName, text, error);
}

bool recordSplits(const fs::path& folder, const std::vector<RecordedSplit>& splits, std::string& error) {
  if (splits.empty()) return true;
  std::string text;
  // A missing or unreadable file starts again from the header, so the first recorded split creates
  // the file with it.
  if (!readWholeFileInto(folder / SplitsFileName, text)) text = SplitsHeader;
  for (const RecordedSplit& split : splits) text += splitRecordLine(split);
  return writeFileAtomically(folder / SplitsFileName, text, error);
}

void appendToFetchLog(const fs::path& folder, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  // Opened in binary append mode, so each line ends with a bare newline. If the stream cannot
  // open, the lines are dropped silently.
  std::ofstream log(folder / FetchLogName, std::ios::app | std::ios::binary);
  for (const std::string& line : lines) log << line << '\n';
}

}  // namespace tarnwick::priced
