// What the fetch keeps in the service folder beside the day files: the exchange's
// instrument list, the jumps held on the latest day until the next one tells, the splits
// (published to the clients), and a log of what it did that a person can read later.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "feed/provider/provider_day.h"

namespace tarnwick::priced {

constexpr const char* InstrumentsFileName = "instruments.csv";
constexpr const char* HeldFileName = "held.csv";
constexpr const char* FetchLogName = "fetch.log";

// The folder's copy of the instrument list when it is younger than `maxAgeDays`.
std::optional<std::string> keptInstrumentList(const std::filesystem::path& folder, int maxAgeDays);
bool keepInstrumentList(const std::filesystem::path& folder, const std::string& csv, std::string& error);

// The jumps held on the folder's latest day: stored name (Windows-1252) → the price as
// read, in quarter pence.
std::map<std::string, std::uint64_t, std::less<>> readHeldJumps(const std::filesystem::path& folder);
bool writeHeldJumps(const std::filesystem::path& folder, const std::vector<provider::HeldJump>& held,
                    std::string& error);

// Adds the splits to the folder's splits.csv (made with its header when missing).
bool recordSplits(const std::filesystem::path& folder, const std::vector<RecordedSplit>& splits, std::string& error);

// Adds the lines to fetch.log, each after the day it is about; a log that cannot be
// written loses them (they went to the error stream too).
void appendToFetchLog(const std::filesystem::path& folder, const std::vector<std::string>& lines);

}  // namespace tarnwick::priced
