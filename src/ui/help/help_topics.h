// The topics of the help file, by the help context number each page is named after
// ("help/topics/50.html"). A control, sheet or window carries its topic as the property
// "helpContext" (a pop-up in help mode) or "helpTopic" (the help window).
#pragma once

namespace tarnwick::HelpTopic {

inline constexpr int Window = 40;
inline constexpr int Update = 50;
inline constexpr int Save = 70;
inline constexpr int Revert = 80;
inline constexpr int Help = 90;
inline constexpr int Exit = 100;
inline constexpr int Scope = 120;
inline constexpr int SharesList = 130;
inline constexpr int Search = 140;
inline constexpr int PriceRow = 150;
inline constexpr int Graph = 160;
inline constexpr int Months = 170;
inline constexpr int AveragesSheet = 180;
inline constexpr int Average1 = 190;
inline constexpr int Average2 = 200;
inline constexpr int SimpleOrExponential = 205;
inline constexpr int CrossingInLast = 210;
inline constexpr int PriceWithin = 230;
inline constexpr int AboveList = 240;
inline constexpr int BelowList = 250;
inline constexpr int RisingInParallel = 253;
inline constexpr int FallingInParallel = 257;
inline constexpr int MoversSheet = 260;
inline constexpr int FromDate = 270;
inline constexpr int ToDate = 280;
inline constexpr int Period = 290;
inline constexpr int RisersList = 320;
inline constexpr int FallersList = 330;
inline constexpr int DelistedSheet = 340;
inline constexpr int DelistedList = 350;
inline constexpr int Delete = 360;
inline constexpr int Combine = 370;
inline constexpr int SelectAll = 380;
inline constexpr int RecentIssuesList = 383;
inline constexpr int AddedWithin = 386;
inline constexpr int PortfolioSheet = 390;
inline constexpr int PortfolioTable = 400;
inline constexpr int PortfolioChoice = 405;
inline constexpr int Remove = 410;
inline constexpr int Add = 420;
inline constexpr int HighLowSheet = 430;
inline constexpr int WithinPercent = 435;
inline constexpr int HighsList = 440;
inline constexpr int LowsList = 450;
inline constexpr int Grid = 460;
inline constexpr int AlertsSheet = 470;
inline constexpr int AlertRulesDialog = 480;

}  // namespace tarnwick::HelpTopic
