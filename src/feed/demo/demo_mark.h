// The mark of a demo market's folder. The window serves the Update of a folder so marked
// from the demo's own day files on this computer, never from the user's price service; a
// real market written into the folder takes the mark away, so that it is never served
// the demo's days.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tarnwick::demo {

constexpr const char* DemoMarkName = "demo-market.txt";

// Writes the mark, a short note for whoever lists the folder; the reason when it cannot.
std::optional<std::string> markDemoFolder(const std::filesystem::path& folder);
// Removes the mark, if any.
void unmarkDemoFolder(const std::filesystem::path& folder);
bool isDemoFolder(const std::filesystem::path& folder);

}  // namespace tarnwick::demo
