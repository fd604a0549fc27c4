#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/analysis/scope.h"

namespace tarnwick {
namespace {

PriceStore storeNamed(const std::vector<std::string>& names) {
  PriceStore store;
  for (const auto& name : names) store.addShare(name);
  return store;
}

// The order a sorted list box shows: a-z folded to capitals first, then the bytes as they
// are (unsigned, so Windows-1252 letters come after ASCII), then the slot.
TEST(ListOrder, FoldsCaseThenComparesBytesThenSlots) {
  const std::vector<std::string> names = {
      "abc",  // 0: folds equal to ABC; 'a' > 'A' as bytes
      "ABC",  // 1
      "A_",   // 2: '_' lies between 'Z' and 'a', so after every folded letter
      "AZ",   // 3
      "\xC9"
      "CLAIR",      // 4: E acute, above every ASCII byte
      "ZED",        // 5
      "SAMESAME1",  // 6: differs from slot 7 only in the ninth character
      "SAMESAME0",  // 7
      "ABC",        // 8: the same name as slot 1, later slot
      "samesame0",  // 9: folds equal to slot 7 and differs in the first eight bytes
      "A",          // 10: padding blank before any letter
  };
  const PriceStore store = storeNamed(names);
  std::vector<int> every;
  for (int slot = 0; slot < store.ShareCount(); ++slot) every.push_back(slot);

  EXPECT_EQ(slotsInListOrder(store, every), (std::vector<int>{10, 1, 8, 0, 3, 2, 7, 9, 6, 5, 4}));
  EXPECT_EQ(sortedNames(store, {5, 0, 1}), (std::vector<std::string>{"ABC      ", "abc      ", "ZED      "}));
  EXPECT_EQ(namesInScope(store, Scope::OnlyPennies,
                         std::vector<bool>{false, true, false, false, false, true, false, false, false, false, false}),
            (std::vector<std::string>{"ABC      ", "ZED      "}));
}

}  // namespace
}  // namespace tarnwick
