#include "core/store/price_store.h"

#include <algorithm>

namespace tarnwick {

int PriceStore::addShare(std::string_view name) {
  const int slot = ShareCount();
  NameBlock += padName(name);
  PriceMatrix.resize(PriceMatrix.size() + DayCount, SharePrice{0});
  return slot;
}

std::string padName(std::string_view name) {
  std::string padded(name.substr(0, NameWidth));
  padded.resize(NameWidth, ' ');
  return padded;
}

std::optional<int> findShare(const PriceStore& store, std::string_view name) {
  // Only a full slot can match: a shorter or longer name (such as the market
  // average's "AllShareAvg") never equals one, and the search steps slot by slot
  // so that text spanning two neighbouring names is never taken for a name.
  if (name.size() != std::size_t(NameWidth)) return std::nullopt;
  const std::string_view block(store.NameBlock);
  const int count = store.ShareCount();
  for (int slot = 0; slot < count; ++slot) {
    if (block.substr(std::size_t(slot) * NameWidth, NameWidth) == name) return slot;
  }
  return std::nullopt;
}

std::string shareName(const PriceStore& store, int slot) {
  return store.NameBlock.substr(std::size_t(slot) * NameWidth, NameWidth);
}

void deleteShare(PriceStore& store, int slot) {
  // One erase per block: the names and rows after the slot each move down in a
  // single block move, so the slot's name and row leave together.
  const auto nameStart = store.NameBlock.begin() + std::ptrdiff_t(slot) * NameWidth;
  store.NameBlock.erase(nameStart, nameStart + NameWidth);
  const auto rowStart = store.PriceMatrix.begin() + std::ptrdiff_t(slot) * DayCount;
  store.PriceMatrix.erase(rowStart, rowStart + DayCount);
}

bool isPennyShare(const PriceStore& store, int slot) {
  // The oldest column is deliberately left out: a share counts as a penny share
  // by its prices on columns 1 to DayCount-1 only. A missing price (0) passes.
  const auto prices = store.row(slot);
  return std::all_of(prices.begin() + 1, prices.end(), [](SharePrice p) { return wholePence(p) <= 50; });
}

int firstMarketDay(const PriceStore& store) {
  int day = 0;
  while (day < DayCount && store.DayDates[std::size_t(day)] == 0) ++day;
  return day;
}

}  // namespace tarnwick
