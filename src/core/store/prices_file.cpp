#include "core/store/prices_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstring>

namespace tarnwick {

namespace {

void putU16(std::uint8_t* out, std::uint16_t value) {
  out[0] = std::uint8_t(value);
  out[1] = std::uint8_t(value >> 8);
}

std::uint16_t getU16(const std::uint8_t* in) { return std::uint16_t(in[0] | (in[1] << 8)); }

// Copies 16-bit values to little-endian bytes; a plain copy on little-endian hosts.
// A store without shares has no price block at all, whose data() may be null.
void putU16s(std::uint8_t* out, const std::uint16_t* values, std::size_t count) {
  if (count == 0) return;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, values, count * 2);
  } else {
    for (std::size_t i = 0; i < count; ++i) putU16(out + 2 * i, values[i]);
  }
}

}  // namespace

std::size_t pricesFileSize(int shareCount) {
  return PricesFileFixedBytes + PricesFileBytesPerShare * std::size_t(shareCount);
}

namespace {

// The checks a file must pass before anything of it is taken: its length must be
// exactly what its counts promise, and no more shares may be delisted than there are.
bool countsMatch(std::size_t fileSize, int shares, int delisted) {
  return fileSize == pricesFileSize(shares) && delisted <= shares;
}

// Turns 16-bit values read as raw little-endian bytes into host order.
template <class Values>
void fromLittleEndian(Values& values) {
  if constexpr (std::endian::native != std::endian::little) {
    for (auto& v : values) v = getU16(reinterpret_cast<const std::uint8_t*>(&v));
  }
}

// Fills a store from a source of bytes in file order, given the two counts already read.
template <class ReadBytes>
PriceStore readStore(int shares, int delisted, ReadBytes&& readBytes) {
  PriceStore store;
  store.DelistedCount = std::uint16_t(delisted);
  store.NameBlock.resize(std::size_t(shares) * NameWidth);
  readBytes(store.NameBlock.data(), store.NameBlock.size());
  readBytes(store.DayDates.data(), 2 * std::size_t(DayCount));
  store.PriceMatrix.resize(std::size_t(shares) * DayCount);
  readBytes(store.PriceMatrix.data(), 2 * store.PriceMatrix.size());
  fromLittleEndian(store.DayDates);
  fromLittleEndian(store.PriceMatrix);
  return store;
}

}  // namespace

std::vector<std::uint8_t> encodePricesFile(const PriceStore& store) {
  const int shares = store.ShareCount();
  std::vector<std::uint8_t> bytes(pricesFileSize(shares));
  std::uint8_t* out = bytes.data();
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
  if (bytes.size() < 4) return std::nullopt;
  const int shares = getU16(bytes.data()), delisted = getU16(bytes.data() + 2);
  if (!countsMatch(bytes.size(), shares, delisted)) return std::nullopt;
  const std::uint8_t* in = bytes.data() + 4;
  return readStore(shares, delisted, [&](void* to, std::size_t size) {
    if (size == 0) return;  // the empty blocks of a file without shares
    std::memcpy(to, in, size);
    in += size;
  });
}

std::filesystem::path pricesFilePath(const std::filesystem::path& folder, const std::string& extension) {
  return folder / ("tarnwick." + extension);
}

// Reads the file straight into the new store, with no copy of the whole file between.
std::optional<PriceStore> loadPricesFile(const std::filesystem::path& folder, const std::string& extension) {
  const int fd = ::open(pricesFilePath(folder, extension).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<PriceStore> store;
  struct stat info;
  std::uint8_t counts[4];
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && readFully(fd, counts, 4)) {
    const int shares = getU16(counts), delisted = getU16(counts + 2);
    if (countsMatch(std::size_t(info.st_size), shares, delisted)) {
      bool complete = true;
      store = readStore(shares, delisted,
                        [&](void* to, std::size_t size) { complete = complete && readFully(fd, to, size); });
      std::uint8_t extra;
      if (!complete || ::read(fd, &extra, 1) != 0) store.reset();
    }
  }
  ::close(fd);
  return store;
}

std::optional<CurrentPrices> loadCurrentPrices(const std::filesystem::path& folder) {
  if (auto current = loadPricesFile(folder, "dat")) return CurrentPrices{std::move(*current), false};
  if (auto backup = loadPricesFile(folder, "bak")) return CurrentPrices{std::move(*backup), true};
  return std::nullopt;
}

std::string noPricesFileReason(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::path where = std::filesystem::absolute(folder, error).lexically_normal();
  if (!where.has_filename() && where.has_relative_path()) where = where.parent_path();  // "/a/b/" of "/a/b/."
  const bool current = std::filesystem::exists(pricesFilePath(folder, "dat"), error);
  const bool backup = std::filesystem::exists(pricesFilePath(folder, "bak"), error);
  const std::string in = " in " + where.string();
  if (!current && !backup) return "no tarnwick.dat or tarnwick.bak" + in;
  if (current && backup) return "tarnwick.dat and tarnwick.bak" + in + " are damaged or cannot be read";
  return std::string(current ? "tarnwick.dat" : "tarnwick.bak") + in +
         " is damaged or cannot be read, and there is no " + (current ? "tarnwick.bak" : "tarnwick.dat");
}

SaveResult savePricesFile(const std::filesystem::path& folder, const PriceStore& store, FileOps& ops) {
  return saveGeneration(folder, "tarnwick", encodePricesFile(store), ops);
}

}  // namespace tarnwick
