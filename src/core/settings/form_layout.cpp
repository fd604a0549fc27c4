#include "core/settings/form_layout.h"

#include <algorithm>

namespace tarnwick {

// Each rule works on the values the rules before it set, in this order.
FormLayout formLayout(int W, int H) {
  FormLayout l{};
  // A window wider than the design's gives three fifths of its extra width to the sheets,
  // up to their limit, and the rest to the graph; the Shares list moves along between them.
  const int grown = std::clamp((W - DesignOuterWidth) * 3 / 5, 0, MaxSheetsGrowth);
  const int halfGrown = grown / 2;
  l.pageControlWidth = 249 + grown;
  l.pageControlHeight = H - 111;
  l.sharesLeft = 272 + grown;
  l.graphLeft = 376 + grown;
  l.graphWidth = W - 392 - grown;
  // The months, the grid switch and the legend stand centred under the graph.
  l.monthsLeft = l.graphLeft + l.graphWidth / 2 - 116;
  l.monthsSpinLeft = l.monthsLeft + 42;
  l.showGridLeft = l.monthsLeft + 100;
  l.avg1Left = l.monthsLeft + 158;
  l.avg2Left = l.avg1Left + 50;
  l.legendTop = H - 55;
  l.showGridTop = l.legendTop - 1;
  l.monthsSpinTop = l.legendTop - 3;
  l.allSharesHeight = l.pageControlHeight - 61;
  l.pairListWidth = 109 + halfGrown;
  l.pairRightLeft = 124 + halfGrown;
  l.movingListsHeight = l.pageControlHeight - 204;
  l.parallelTop = l.movingListsHeight + 140;
  l.moversListsHeight = l.pageControlHeight - 137;
  l.delistedListWidth = 97 + halfGrown;
  l.delistedButtonsLeft = 142 + halfGrown;
  l.recentSpinLeft = 124 + halfGrown;
  l.recentDaysLeft = 178 + halfGrown;
  l.delistedHeight = l.pageControlHeight / 2 - 53;
  l.recentTop = l.delistedHeight + 57;
  l.recentLabelTop = l.recentTop - 16;
  l.recentSpinTop = l.recentTop + 16;
  l.recentDaysTop = l.recentSpinTop + 4;
  l.portfolioWidth = 225 + grown;
  l.removeLeft = 40 + halfGrown;
  l.addLeft = 126 + halfGrown;
  l.portfolioHeight = l.pageControlHeight - 140;
  l.totalTop = l.portfolioHeight + 40;
  l.portfolioButtonsTop = l.totalTop + 25;
  l.highLowListsHeight = l.pageControlHeight - 105;
  l.graphHeight = l.highLowListsHeight;
  return l;
}

}  // namespace tarnwick
