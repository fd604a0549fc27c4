#include "core/download/day_price_file.h"

#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <cstring>

namespace tarnwick {
namespace {

// Three counts of two bytes each: the least a day's data can hold.
constexpr std::size_t MinInflatedDayBytes = 6;
// A zlib stream needs a 2-byte header, at least one 2-byte empty block and a 4-byte
// Adler-32 trailer.
constexpr std::size_t MinZlibStreamBytes = 8;
// The first buffer when the estimate leaves the choice to the inflater.
constexpr std::size_t DefaultInflateBytes = 16 * 1024;
// ShareCount is written as 16 bits in the prices file.
constexpr int MaxShareCount = 0xFFFF;

// Inflates a whole zlib stream, nothing after it. The buffer starts at the estimate and
// doubles; it may reach one byte past the cap so that data of exactly the cap's size
// still finishes, while anything longer shows as overflow.
std::optional<std::vector<std::uint8_t>> inflateDay(std::span<const std::uint8_t> stream, std::size_t estimate) {
  std::vector<std::uint8_t> out(std::min(estimate == 0 ? DefaultInflateBytes : estimate, MaxInflatedDayBytes + 1));

  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = uInt(stream.size());
  std::size_t produced = 0;
  int status = Z_OK;
  for (;;) {
    if (produced == out.size()) {
      if (out.size() > MaxInflatedDayBytes) break;
      out.resize(std::min(out.size() * 2, MaxInflatedDayBytes + 1));
    }
    z.next_out = out.data() + produced;
    z.avail_out = uInt(out.size() - produced);
    status = inflate(&z, Z_NO_FLUSH);
    produced = out.size() - z.avail_out;
    if (status == Z_STREAM_END) break;
    // A damaged stream, or the input used up with room still left (a stream cut short).
    if (status != Z_OK || (z.avail_out != 0 && z.avail_in == 0)) break;
  }
  const bool whole = status == Z_STREAM_END && z.avail_in == 0 && produced <= MaxInflatedDayBytes;
  inflateEnd(&z);
  if (!whole) return std::nullopt;
  out.erase(out.begin() + std::ptrdiff_t(produced), out.end());
  return out;
}

// Reads little-endian 16-bit values and name slots, remembering any overrun.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

  std::uint16_t u16() {
    if (!has(2)) {
      at_ = data_.size() + 1;
      return 0;
    }
    const std::uint16_t value = std::uint16_t(data_[at_] | data_[at_ + 1] << 8);
    at_ += 2;
    return value;
  }
  // True when `bytes` more are there; a count is checked against this before the vector
  // for it is sized, so a wild count costs nothing.
  bool has(std::size_t bytes) const { return at_ <= data_.size() && data_.size() - at_ >= bytes; }
  std::string name() {
    std::string text(reinterpret_cast<const char*>(data_.data() + at_), NameWidth);
    at_ += NameWidth;
    return text;
  }
  bool overran() const { return at_ > data_.size(); }
  bool atEnd() const { return at_ == data_.size(); }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
};

void putU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(std::uint8_t(value & 0xFF));
  out.push_back(std::uint8_t(value >> 8));
}

// A whole zlib stream of `data` at the best compression.
std::vector<std::uint8_t> deflateDay(const std::vector<std::uint8_t>& data, int strategy) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, MAX_WBITS, MAX_MEM_LEVEL, strategy) != Z_OK) return {};
  std::vector<std::uint8_t> out(deflateBound(&z, uLong(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  const int status = deflate(&z, Z_FINISH);
  const std::size_t size = z.total_out;
  deflateEnd(&z);
  if (status != Z_STREAM_END) return {};
  out.erase(out.begin() + std::ptrdiff_t(size), out.end());
  return out;
}

void swapShares(PriceStore& store, int a, int b) {
  if (a == b) return;
  std::swap_ranges(store.NameBlock.begin() + std::ptrdiff_t(a) * NameWidth,
                   store.NameBlock.begin() + std::ptrdiff_t(a + 1) * NameWidth,
                   store.NameBlock.begin() + std::ptrdiff_t(b) * NameWidth);
  const auto rowA = store.row(a);
  std::swap_ranges(rowA.begin(), rowA.end(), store.row(b).begin());
}

bool nameAt(const PriceStore& store, int slot, const char* name) {
  return std::memcmp(store.NameBlock.data() + std::size_t(slot) * NameWidth, name, NameWidth) == 0;
}

// Removes every slot marked in `gone` as deleteShare would one by one, from the highest
// slot down, but in a single pass over the names and rows.
void removeSlots(PriceStore& store, const std::vector<bool>& gone) {
  const int count = store.ShareCount();
  int kept = 0;
  for (int slot = 0; slot < count; ++slot) {
    if (slot < int(gone.size()) && gone[slot]) continue;
    if (kept != slot) {
      std::memcpy(store.NameBlock.data() + std::size_t(kept) * NameWidth,
                  store.NameBlock.data() + std::size_t(slot) * NameWidth, NameWidth);
      const auto from = store.row(slot);
      std::copy(from.begin(), from.end(), store.row(kept).begin());
    }
    ++kept;
  }
  store.NameBlock.resize(std::size_t(kept) * NameWidth);
  store.PriceMatrix.resize(std::size_t(kept) * DayCount);
}

}  // namespace

namespace {

// Reads a day file whose count of day prices follows from its counts of delistings and
// new shares by `pricesOf`.
template <typename PricesOf>
std::optional<DayContent> parseDay(std::span<const std::uint8_t> body, PricesOf pricesOf) {
  if (body.size() < 2 + MinZlibStreamBytes || body.size() > MaxDayFileBytes) return std::nullopt;
  const std::size_t estimate = std::size_t(body[0] | body[1] << 8);
  const auto inflated = inflateDay(body.subspan(2), estimate);
  if (!inflated || inflated->size() < MinInflatedDayBytes) return std::nullopt;

  Reader in(*inflated);
  DayContent day;
  const std::size_t revisions = in.u16();
  if (!in.has(revisions * 4)) return std::nullopt;
  day.revisions.resize(revisions);
  for (auto& revision : day.revisions) {
    revision.position = in.u16();
    revision.price = in.u16();
  }
  const std::size_t delistings = in.u16();
  if (!in.has(delistings * 2)) return std::nullopt;
  day.delistings.resize(delistings);
  for (auto& position : day.delistings) position = in.u16();
  const std::size_t newShares = in.u16();
  if (!in.has(newShares * NameWidth)) return std::nullopt;
  day.newShares.reserve(newShares);
  for (std::size_t i = 0; i < newShares; ++i) day.newShares.push_back(in.name());

  const long long prices = pricesOf(static_cast<long long>(delistings), static_cast<long long>(newShares));
  if (prices < 0 || !in.has(std::size_t(prices) * 2)) return std::nullopt;
  day.prices.resize(std::size_t(prices));
  for (auto& price : day.prices) price = in.u16();
  // The price count is not written but follows from the store, so the data must end
  // exactly here. Bytes left over mean the day was built for a listing with more
  // shares than ours: its positions would name the wrong shares, so it is refused
  // rather than merged.
  if (in.overran() || !in.atEnd()) return std::nullopt;
  return day;
}

}  // namespace

std::optional<DayContent> parseDayPriceFile(std::span<const std::uint8_t> body, int listedShares) {
  if (listedShares < 0) return std::nullopt;
  return parseDay(body, [listedShares](long long delistings, long long newShares) {
    return listedShares - delistings + newShares;
  });
}

std::optional<DayContent> parseDayPriceFileListing(std::span<const std::uint8_t> body, int listedAfter) {
  if (listedAfter < 0) return std::nullopt;
  return parseDay(body, [listedAfter](long long, long long) { return static_cast<long long>(listedAfter); });
}

bool fitsStore(const DayContent& content, const PriceStore& store) {
  const int listed = store.ShareCount() - store.DelistedCount;
  if (listed < 0) return false;
  for (const auto& revision : content.revisions)
    if (revision.position >= listed) return false;
  std::vector<bool> delisted(std::size_t(listed), false);
  for (const std::uint16_t position : content.delistings) {
    if (position >= listed || delisted[position]) return false;
    delisted[position] = true;
  }
  for (const auto& name : content.newShares)
    if (name.size() != std::size_t(NameWidth)) return false;
  // The merge writes one price per share listed after it and must not grow the store
  // beyond what the prices file can count.
  return content.prices.size() == std::size_t(listed) - content.delistings.size() + content.newShares.size() &&
         store.ShareCount() + int(content.newShares.size()) <= MaxShareCount;
}

std::vector<std::uint8_t> encodeDayPriceFile(const DayContent& content) {
  std::vector<std::uint8_t> data;
  data.reserve(6 + content.revisions.size() * 4 + content.delistings.size() * 2 + content.newShares.size() * NameWidth +
               content.prices.size() * 2);
  putU16(data, std::uint16_t(content.revisions.size()));
  for (const auto& revision : content.revisions) {
    putU16(data, revision.position);
    putU16(data, revision.price);
  }
  putU16(data, std::uint16_t(content.delistings.size()));
  for (const std::uint16_t position : content.delistings) putU16(data, position);
  putU16(data, std::uint16_t(content.newShares.size()));
  for (const auto& name : content.newShares) {
    const std::string slot = padName(name);
    data.insert(data.end(), slot.begin(), slot.end());
  }
  for (const SharePrice price : content.prices) putU16(data, price);

  // Day prices are close to random in their low bits, so Huffman coding alone often
  // beats the default matching; the smaller of the two streams is sent, which keeps
  // a market of some 5,000 shares within one record.
  std::vector<std::uint8_t> best;
  for (const int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED}) {
    const auto stream = deflateDay(data, strategy);
    if (best.empty() || stream.size() < best.size()) best = stream;
  }
  // An estimate that does not fit 16 bits is left to the inflater.
  const std::uint16_t estimate = data.size() <= 0xFFFF ? std::uint16_t(data.size()) : 0;
  std::vector<std::uint8_t> body;
  body.reserve(2 + best.size());
  putU16(body, estimate);
  body.insert(body.end(), best.begin(), best.end());
  return body;
}

void makeRoomForDays(PriceStore& store, int n) {
  if (n <= 0) return;
  n = std::min(n, DayCount);
  const std::size_t kept = std::size_t(DayCount - n);
  // The last n dates stay as they were until the caller sets each new day's date.
  std::memmove(store.DayDates.data(), store.DayDates.data() + n, kept * sizeof(MarketDate));
  for (int slot = 0; slot < store.ShareCount(); ++slot) {
    SharePrice* row = store.row(slot).data();
    std::memmove(row, row + n, kept * sizeof(SharePrice));
    std::fill(row + kept, row + DayCount, SharePrice(0));
  }
}

MergeReport processPriceFile(PriceStore& store, const DayContent& content, int previousDay) {
  assert(fitsStore(content, store));
  assert(previousDay >= -1 && previousDay < DayCount - 1);
  MergeReport report;
  const int D = store.DelistedCount;
  const int B = int(content.delistings.size());
  const int newDay = previousDay + 1;

  // Revisions correct the day before; after a move of the whole window that day has
  // left it, and there is nothing to correct.
  if (previousDay >= 0)
    for (const auto& revision : content.revisions) store.row(D + revision.position)[previousDay] = revision.price;

  // Delistings, literally as the service lays out its listing: each swaps the share at
  // its position with the next slot of today's delisted run. A position is read after
  // the swaps before it, so an earlier swap can have moved a different share there.
  for (int k = 0; k < B; ++k) swapShares(store, D + content.delistings[k], D + k);

  // New shares join at the end with empty rows.
  const int firstNew = store.ShareCount();
  for (const auto& name : content.newShares) store.NameBlock += padName(name);
  store.PriceMatrix.resize(std::size_t(store.ShareCount()) * DayCount, 0);

  // Slots to delete are only marked here and removed together at the end. Every index
  // below is therefore one from before the deletions; as all marked slots lie before
  // the listed shares, the listed ones keep their order and their place relative to
  // each other, and the first unmarked delisted namesake is the one a deletion at a
  // time would find.
  std::vector<bool> gone(std::size_t(store.ShareCount()), false);
  int takenOver = 0;
  for (int t = 0; t < int(content.newShares.size()); ++t) {
    const int slot = firstNew + t;
    const char* name = store.NameBlock.data() + std::size_t(slot) * NameWidth;
    for (int i = 0; i < D; ++i) {
      if (gone[i] || !nameAt(store, i, name)) continue;
      const auto history = store.row(i);
      std::copy(history.begin(), history.end(), store.row(slot).begin());
      report.removed.push_back(shareName(store, i));
      gone[i] = true;
      ++takenOver;
      break;
    }
  }

  // The day's prices for every share still listed, the new ones last.
  for (std::size_t j = 0; j < content.prices.size(); ++j) store.row(D + B + int(j))[newDay] = content.prices[j];

  // A share that leaves with at most one price in its row was never really traded here.
  int stayDelisted = B;
  for (int k = B - 1; k >= 0; --k) {
    const auto prices = store.row(D + k);
    int priced = 0;
    for (auto p = prices.begin(); p != prices.end() && priced < 2; ++p) priced += *p != 0;
    if (priced > 1) continue;
    report.removed.push_back(shareName(store, D + k));
    gone[D + k] = true;
    --stayDelisted;
  }

  if (takenOver > 0 || stayDelisted < B) removeSlots(store, gone);
  const int delistedBefore = D - takenOver;
  store.DelistedCount = std::uint16_t(delistedBefore + stayDelisted);
  for (int slot = delistedBefore; slot < store.DelistedCount; ++slot) report.delisted.push_back(shareName(store, slot));
  return report;
}

}  // namespace tarnwick
