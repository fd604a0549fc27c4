// Where the main window's stretching controls go for an outer window size.
#pragma once

namespace tarnwick {

// The window's outer width at its design size (a client width of 839 in a frame of 4
// pixels a side). Up to this width only the graph's width follows the window; beyond it
// the page control with its sheets and lists takes part of the extra width.
constexpr int DesignOuterWidth = 847;
// The most the sheets widen by: enough for the portfolio table to show all its columns
// beside its scroll bar, and for every list to show its longest entries with room to spare.
constexpr int MaxSheetsGrowth = 260;

// The positions and sizes that follow the window; everything else keeps its design place.
// The sheets' places are in the page's coordinates.
struct FormLayout {
  int pageControlWidth;
  int pageControlHeight;
  int sharesLeft;  // the scope box, the Shares list and their captions
  int graphLeft;   // also the price row's and the title's left
  int graphWidth;  // also the price row's and the title's width
  int graphHeight;
  int monthsLeft, monthsSpinLeft, showGridLeft, avg1Left, avg2Left;
  int legendTop, showGridTop, monthsSpinTop;  // the labels' top is legendTop
  int allSharesHeight;
  int pairListWidth, pairRightLeft;  // a sheet's two lists side by side, with their captions
  int movingListsHeight, parallelTop;
  int moversListsHeight;
  int delistedListWidth, delistedButtonsLeft, recentSpinLeft, recentDaysLeft;
  int delistedHeight, recentTop, recentLabelTop, recentSpinTop, recentDaysTop;
  int portfolioWidth, removeLeft, addLeft;
  int portfolioHeight, totalTop, portfolioButtonsTop;
  int highLowListsHeight;
};

// The window's outer width and height give every stretching control its place.
FormLayout formLayout(int outerWidth, int outerHeight);

}  // namespace tarnwick
