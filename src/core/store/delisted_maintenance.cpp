/*
 * Deletes a delisted share by name and copies one share's price history into another share's row.
 */
#include "core/store/delisted_maintenance.h"

#include <algorithm>

namespace tarnwick {

bool deleteDelisted(PriceStore& store, const std::string& name) {
  const auto slot = findShare(store, name);
  if (!slot || *slot >= store.DelistedCount) return false;
  deleteShare(store, *slot);
  // deleteShare leaves this count to the caller; the removed slot lay among the delisted ones, so
  // the count shrinks by one.
  --store.DelistedCount;
  return true;
}

bool combineHistory(PriceStore& store, int source, int target) {
  if (source == target || source < 0 || target < 0 || source >= store.ShareCount() || target >= store.ShareCount())
    return false;
  const auto from = store.row(source);
  int last = DayCount - 1;
  while (last >= 1 && from[last] == 0) --last;
  if (last < 1) return false;
  const auto to = store.row(target);
  std::copy(from.begin() + 1, from.begin() + last + 1, to.begin() + 1);
  return true;
}

}  // namespace tarnwick
