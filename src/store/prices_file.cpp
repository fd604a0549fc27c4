/*
 * Encodes a PriceStore as the prices file, decodes it back, and loads or saves it in a folder. The
 * layout is a 16-bit share count and a 16-bit delisted count, then the name block, then DayCount
 * 16-bit day dates, then the shares×DayCount 16-bit price matrix, all little-endian. The file's
 * size follows from the share count alone, and decoding requires that size exactly.
 */
#include "store/prices_file.h"

#include <bit>
#include <cstring>

namespace tarnwick {

namespace {

void putU16(std::uint8_t* out, std::uint16_t value) {
  // The low byte comes first.
  out[0] = std::uint8_t(value);
  out[1] = std::uint8_t(value >> 8);
}

std::uint16_t getU16(const std::uint8_t* in) { return std::uint16_t(in[0] | (in[1] << 8)); }

// Copies 16-bit values to or from little-endian bytes; a plain copy on little-endian hosts.
void putU16s(std::uint8_t* out, const std::uint16_t* values, std::size_t count) {
  // A plain copy is right only because the host's byte order already matches the file's.
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, values, count * 2);
  } else {
    for (std::size_t i = 0; i < count; ++i) putU16(out + 2 * i, values[i]);
  }
}

void getU16s(std::uint16_t* values, const std::uint8_t* in, std::size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(values, in, count * 2);
  } else {
    for (std::size_t i = 0; i < count; ++i) values[i] = getU16(in + 2 * i);
  }
}

}  // namespace

std::size_t pricesFileSize(int shareCount) {
  return PricesFileFixedBytes + PricesFileBytesPerShare * std::size_t(shareCount);
}

std::vector<std::uint8_t> encodePricesFile(const PriceStore& store) {
  const int shares = store.ShareCount();
  std::vector<std::uint8_t> bytes(pricesFileSize(shares));
  std::uint8_t* out = bytes.data();
  // The share count is written as 16 bits.
  putU16(out, std::uint16_t(shares));
  putU16(out + 2, store.DelistedCount);
  out += 4;
  std::memcpy(out, store.NameBlock.data(), store.NameBlock.size());
  out += store.NameBlock.size();
  putU16s(out, store.DayDates.data(), DayCount);
  out += 2 * DayCount;
  putU16s(out, store.PriceMatrix.data(), store.PriceMatrix.size());
  return bytes;
}

std::optional<PriceStore> decodePricesFile(const std::vector<std::uint8_t>& bytes) {
  // Checked first so the two counts are never read past the end of a short file.
  if (bytes.size() < PricesFileFixedBytes) return std::nullopt;
  const std::uint8_t* in = bytes.data();
  const int shares = getU16(in);
  const std::uint16_t delisted = getU16(in + 2);
  // An exact size match rejects files that are cut short or have extra bytes, and the delisted
  // count may not pass the share count. A file with 3 shares must be exactly pricesFileSize(3)
  // bytes.
  if (bytes.size() != pricesFileSize(shares) || delisted > shares) return std::nullopt;
  in += 4;

  PriceStore store;
  store.DelistedCount = delisted;
  // The name block is shares×NameWidth bytes taken as they stand.
  store.NameBlock.assign(reinterpret_cast<const char*>(in), std::size_t(shares) * NameWidth);
  in += store.NameBlock.size();
  getU16s(store.DayDates.data(), in, DayCount);
  in += 2 * DayCount;
  store.PriceMatrix.resize(std::size_t(shares) * DayCount);
  getU16s(store.PriceMatrix.data(), in, store.PriceMatrix.size());
  return store;
}

std::filesystem::path pricesFilePath(const std::filesystem::path& folder, const std::string& extension) {
  // Folder /m with "bak" gives /m/tarnwick.bak.
  return folder / ("tarnwick." + extension);
}

std::optional<PriceStore> loadPricesFile(const std::filesystem::path& folder, const std::string& extension) {
  const auto bytes = readWholeFile(pricesFilePath(folder, extension));
  // A file that cannot be read and a file that does not decode both give nullopt.
  if (!bytes) return std::nullopt;
  return decodePricesFile(*bytes);
}

SaveResult savePricesFile(const std::filesystem::path& folder, const PriceStore& store, FileOps& ops) {
  // The store is encoded whole before saveGeneration gets the bytes, under the base name
  // "tarnwick".
  return saveGeneration(folder, "tarnwick", encodePricesFile(store), ops);
}

}  // namespace tarnwick
