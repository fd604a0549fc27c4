// The prices file "tarnwick.dat" (and its backup "tarnwick.bak"): the byte image
// of a PriceStore, little-endian, with no header beyond the two counts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/store/generation_file.h"
#include "core/store/price_store.h"

namespace tarnwick {

constexpr std::size_t PricesFileFixedBytes = 4 + 2 * DayCount;             // counts and dates
constexpr std::size_t PricesFileBytesPerShare = NameWidth + 2 * DayCount;  // name and row

std::size_t pricesFileSize(int shareCount);
std::vector<std::uint8_t> encodePricesFile(const PriceStore& store);
// Decodes a whole file image; nullopt unless its length matches its counts exactly and
// DelistedCount <= ShareCount.
std::optional<PriceStore> decodePricesFile(const std::vector<std::uint8_t>& bytes);

// "tarnwick." + extension in the folder.
std::filesystem::path pricesFilePath(const std::filesystem::path& folder, const std::string& extension);
// Reads and checks the whole file; nullopt when it is missing, unreadable or malformed.
std::optional<PriceStore> loadPricesFile(const std::filesystem::path& folder, const std::string& extension);
// The prices to work on: "tarnwick.dat", else "tarnwick.bak" when that is missing or
// damaged; nullopt when neither reads.
struct CurrentPrices {
  PriceStore store;
  bool fromBackup = false;
};
std::optional<CurrentPrices> loadCurrentPrices(const std::filesystem::path& folder);
// Why loadCurrentPrices found nothing in the folder, for a tool to tell its user, with
// the folder as an absolute path: "no tarnwick.dat or tarnwick.bak in /home/ann/market",
// or which of the two is there but damaged or unreadable.
std::string noPricesFileReason(const std::filesystem::path& folder);
// Writes the store as the new "tarnwick.dat", keeping the previous one as "tarnwick.bak".
SaveResult savePricesFile(const std::filesystem::path& folder, const PriceStore& store, FileOps& ops = systemFileOps());

}  // namespace tarnwick
