#include "core/analysis/scope.h"

#include <algorithm>

namespace tarnwick {

std::vector<bool> pennyFlags(const PriceStore& store) {
  std::vector<bool> flags(std::size_t(store.ShareCount()));
  for (int slot = 0; slot < store.ShareCount(); ++slot) flags[std::size_t(slot)] = isPennyShare(store, slot);
  return flags;
}

std::vector<std::string> namesInScope(const PriceStore& store, Scope scope, const std::vector<bool>& pennies) {
  std::vector<std::string> names;
  names.reserve(std::size_t(store.ShareCount()));
  for (int slot = 0; slot < store.ShareCount(); ++slot)
    if (inScope(scope, pennies[std::size_t(slot)])) names.push_back(shareName(store, slot));
  sortForList(names);
  return names;
}

std::vector<std::string> sortedNames(const PriceStore& store, const std::vector<int>& chosen) {
  std::vector<std::string> names;
  names.reserve(chosen.size());
  for (int slot : chosen) names.push_back(shareName(store, slot));
  sortForList(names);
  return names;
}

// Sorts once by a copy of each name with a-z folded to capitals, then by the name itself,
// so that each comparison is a plain byte comparison.
void sortForList(std::vector<std::string>& names) {
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(names.size());
  for (auto& name : names) {
    std::string folded = name;
    for (char& c : folded)
      if (c >= 'a' && c <= 'z') c = char(c - 32);
    keyed.emplace_back(std::move(folded), std::move(name));
  }
  std::sort(keyed.begin(), keyed.end());
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::move(keyed[i].second);
}

}  // namespace tarnwick
