// The scope filter of the Shares list and every analysis list: all shares, no penny
// shares, or only penny shares.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

#include "core/store/price_store.h"

namespace tarnwick {

enum class Scope { AllShares = 0, NoPennies = 1, OnlyPennies = 2 };

// The penny test of every slot, computed once per rebuild and shared by the lists.
std::vector<bool> pennyFlags(const PriceStore& store);

inline bool inScope(Scope scope, bool penny) {
  return scope == Scope::AllShares || (scope == Scope::NoPennies) != penny;
}

// The names of the slots in scope, in the order a sorted list box shows them.
std::vector<std::string> namesInScope(const PriceStore& store, Scope scope, const std::vector<bool>& pennies);

// The names of the given slots in the order a sorted list box shows them.
std::vector<std::string> sortedNames(const PriceStore& store, const std::vector<int>& chosen);

// Sorts names as the list boxes show them: letters compared without regard to case,
// then byte by byte.
void sortForList(std::vector<std::string>& names);

// The given slots in the order a sorted list box shows their names; slots of the same
// name in slot order.
std::vector<int> slotsInListOrder(const PriceStore& store, const std::vector<int>& slots);

// A slot's place in that order: its name with a-z folded to capitals, then the name as
// it is, then the slot, packed into integers that compare as those bytes do. Sorting
// these is sorting the names without a string comparison.
struct ListKey {
  std::uint64_t folded;  // the first eight folded characters
  std::uint64_t middle;  // the ninth folded character, then the first seven as they are
  std::uint64_t last;    // the last two characters as they are, then the slot
  int slot() const { return int(last & 0xFFFFFFFF); }
  friend auto operator<=>(const ListKey&, const ListKey&) = default;
};
ListKey listKey(const PriceStore& store, int slot);

}  // namespace tarnwick
