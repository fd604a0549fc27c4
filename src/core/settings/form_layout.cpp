#include "core/settings/form_layout.h"

namespace tarnwick {

// Each rule works on the values the rules before it set, in this order.
FormLayout formLayout(int W, int H) {
  FormLayout l{};
  l.pageControlHeight = H - 111;
  l.graphWidth = W - 392;
  l.monthsLeft = l.graphWidth / 2 + 260;
  l.monthsSpinLeft = l.monthsLeft + 42;
  l.showGridLeft = l.monthsLeft + 100;
  l.avg1Left = l.monthsLeft + 158;
  l.avg2Left = l.avg1Left + 50;
  l.legendTop = H - 55;
  l.showGridTop = l.legendTop - 1;
  l.monthsSpinTop = l.legendTop - 3;
  l.allSharesHeight = l.pageControlHeight - 61;
  l.movingListsHeight = l.pageControlHeight - 204;
  l.parallelTop = l.movingListsHeight + 140;
  l.moversListsHeight = l.pageControlHeight - 137;
  l.delistedHeight = l.pageControlHeight / 2 - 53;
  l.recentTop = l.delistedHeight + 57;
  l.recentLabelTop = l.recentTop - 16;
  l.recentSpinTop = l.recentTop + 16;
  l.recentDaysTop = l.recentSpinTop + 4;
  l.portfolioHeight = l.pageControlHeight - 140;
  l.totalTop = l.portfolioHeight + 40;
  l.portfolioButtonsTop = l.totalTop + 25;
  l.highLowListsHeight = l.pageControlHeight - 105;
  l.graphHeight = l.highLowListsHeight;
  return l;
}

}  // namespace tarnwick
