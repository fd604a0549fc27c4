#include "core/analysis/scope.h"

#include <algorithm>
#include <tuple>

namespace tarnwick {

namespace {

// The first key of the list order: the name with a-z folded to capitals.
std::string foldedForList(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return name;
}

}  // namespace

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
  for (auto& name : names) keyed.emplace_back(foldedForList(name), std::move(name));
  std::sort(keyed.begin(), keyed.end());
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::move(keyed[i].second);
}

std::vector<int> slotsInListOrder(const PriceStore& store, const std::vector<int>& slots) {
  std::vector<std::tuple<std::string, std::string, int>> keyed;
  keyed.reserve(slots.size());
  for (const int slot : slots) {
    std::string name = shareName(store, slot);
    keyed.emplace_back(foldedForList(name), std::move(name), slot);
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<int> ordered;
  ordered.reserve(slots.size());
  for (const auto& entry : keyed) ordered.push_back(std::get<2>(entry));
  return ordered;
}

}  // namespace tarnwick
