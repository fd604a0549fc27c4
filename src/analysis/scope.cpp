/*
 * Lists the share names in a scope in list order: pennyFlags asks isPennyShare once per slot,
 * namesInScope keeps the slots whose flag the scope admits, and sortForList orders the names
 * case-blind with a fixed tie-break.
 */
#include "analysis/scope.h"

#include <algorithm>

namespace tarnwick {

std::vector<bool> pennyFlags(const PriceStore& store) {
  std::vector<bool> flags(std::size_t(store.ShareCount()));
  for (int slot = 0; slot < store.ShareCount(); ++slot) flags[std::size_t(slot)] = isPennyShare(store, slot);
  return flags;
}

// `pennies` is indexed by slot and must hold at least ShareCount entries, as pennyFlags gives.
std::vector<std::string> namesInScope(const PriceStore& store, Scope scope, const std::vector<bool>& pennies) {
  std::vector<std::string> names;
  names.reserve(std::size_t(store.ShareCount()));
  for (int slot = 0; slot < store.ShareCount(); ++slot)
    if (inScope(scope, pennies[std::size_t(slot)])) names.push_back(shareName(store, slot));
  sortForList(names);
  return names;
}

void sortForList(std::vector<std::string>& names) {
  auto folded = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                   [&](char x, char y) { return folded(x) < folded(y); });
    const bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                      [&](char x, char y) { return folded(x) < folded(y); });
    // Names equal but for ASCII letter case fall back to byte order, so "ABC" comes before "abc"
    // and the order is total.
    return less || (!greater && a < b);
  });
}

}  // namespace tarnwick
