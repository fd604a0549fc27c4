// Where the main window's stretching controls go for an outer window size.
#pragma once

namespace tarnwick {

// The positions and sizes that follow the window; everything else keeps its design place.
struct FormLayout {
  int pageControlHeight;
  int graphWidth;  // also the price row's and the title's width
  int graphHeight;
  int monthsLeft, monthsSpinLeft, showGridLeft, avg1Left, avg2Left;
  int legendTop, showGridTop, monthsSpinTop;  // the labels' top is legendTop
  int allSharesHeight;
  int movingListsHeight, parallelTop;
  int moversListsHeight;
  int delistedHeight, recentTop, recentLabelTop, recentSpinTop, recentDaysTop;
  int portfolioHeight, totalTop, portfolioButtonsTop;
  int highLowListsHeight;
};

// The window's outer width and height give every stretching control its place.
FormLayout formLayout(int outerWidth, int outerHeight);

}  // namespace tarnwick
