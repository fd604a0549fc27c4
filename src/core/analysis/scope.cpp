#include "core/analysis/scope.h"

#include <algorithm>

namespace tarnwick {

namespace {

char foldedForList(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// The first key of the list order: the name with a-z folded to capitals.
std::string foldedForList(std::string name) {
  for (char& c : name) c = foldedForList(c);
  return name;
}

}  // namespace

std::vector<bool> pennyFlags(const PriceStore& store) {
  // Most rows are told apart by their first few prices, so the test reads little more
  // than one line of each row: the next rows' first lines are asked for ahead of time.
  constexpr int Ahead = 8;
  std::vector<bool> flags(std::size_t(store.ShareCount()));
  for (int slot = 0; slot < store.ShareCount(); ++slot) {
    if (slot + Ahead < store.ShareCount()) __builtin_prefetch(&store.row(slot + Ahead)[1]);
    flags[std::size_t(slot)] = isPennyShare(store, slot);
  }
  return flags;
}

std::vector<std::string> namesInScope(const PriceStore& store, Scope scope, const std::vector<bool>& pennies) {
  std::vector<int> slots;
  slots.reserve(std::size_t(store.ShareCount()));
  for (int slot = 0; slot < store.ShareCount(); ++slot)
    if (inScope(scope, pennies[std::size_t(slot)])) slots.push_back(slot);
  return sortedNames(store, slots);
}

std::vector<std::string> sortedNames(const PriceStore& store, const std::vector<int>& chosen) {
  std::vector<std::string> names;
  names.reserve(chosen.size());
  for (int slot : slotsInListOrder(store, chosen)) names.push_back(shareName(store, slot));
  return names;
}

// Sorts once by a copy of each name with a-z folded to capitals, then by the name itself,
// so that each comparison is a plain byte comparison.
void sortForList(std::vector<std::string>& names) {
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(names.size());
  for (auto& name : names) keyed.emplace_back(foldedForList(name), std::move(name));
  std::sort(keyed.begin(), keyed.end());
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::move(keyed[i].second);
}

std::vector<int> slotsInListOrder(const PriceStore& store, const std::vector<int>& slots) {
  std::vector<ListKey> keys;
  keys.reserve(slots.size());
  for (const int slot : slots) keys.push_back(listKey(store, slot));
  std::sort(keys.begin(), keys.end());
  std::vector<int> ordered;
  ordered.reserve(slots.size());
  for (const ListKey& key : keys) ordered.push_back(key.slot());
  return ordered;
}

ListKey listKey(const PriceStore& store, int slot) {
  static_assert(NameWidth == 9, "the key packs nine characters twice");
  const char* name = store.NameBlock.data() + std::size_t(slot) * NameWidth;
  auto byte = [](char c) { return std::uint64_t(static_cast<unsigned char>(c)); };
  ListKey key{0, 0, 0};
  for (int i = 0; i < 8; ++i) key.folded = key.folded << 8 | byte(foldedForList(name[i]));
  key.middle = byte(foldedForList(name[8]));
  for (int i = 0; i < 7; ++i) key.middle = key.middle << 8 | byte(name[i]);
  key.last = (byte(name[7]) << 8 | byte(name[8])) << 48 | std::uint64_t(std::uint32_t(slot));
  return key;
}

}  // namespace tarnwick
