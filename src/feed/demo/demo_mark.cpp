/*
 * Marks a folder as the demo's with a note file whose presence alone is tested. The note is
 * written through writeFileAtomically, and removing and testing the mark both swallow file-system
 * errors.
 */
#include "feed/demo/demo_mark.h"

#include <system_error>

#include "feed/service/service_folder.h"

namespace tarnwick::demo {

namespace {

constexpr const char* Note =
    "This folder holds Tarnwick's demo market, a made-up market. While Tarnwick has it open,\n"
    "it serves Update from the day files in service/ on this computer, on ports of its own,\n"
    "and leaves your price service settings alone.\n";

}  // namespace

std::optional<std::string> markDemoFolder(const std::filesystem::path& folder) {
  std::string error;
  if (!priced::writeFileAtomically(folder / DemoMarkName, Note, error)) return error;
  return std::nullopt;
}

void unmarkDemoFolder(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::remove(folder / DemoMarkName, ignored);
}

bool isDemoFolder(const std::filesystem::path& folder) {
  std::error_code error;
  // Only a regular file counts, and an error reading the folder reads as unmarked.
  return std::filesystem::is_regular_file(folder / DemoMarkName, error);
}

}  // namespace tarnwick::demo
