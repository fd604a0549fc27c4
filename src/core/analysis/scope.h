// The scope filter of the Shares list and every analysis list: all shares, no penny
// shares, or only penny shares.
#pragma once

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

}  // namespace tarnwick
