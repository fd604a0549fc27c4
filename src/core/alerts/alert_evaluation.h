// The alert rules on the stored closing prices: each rule is judged for each share it
// covers on each market day asked for, in date order, and fires on a day its condition
// holds after a day it did not (so it fires once, and is armed again once the condition
// has been false).
#pragma once

#include <string>
#include <vector>

#include "core/alerts/alert_rules.h"
#include "core/analysis/averages.h"

namespace tarnwick::alerts {

// A holding as the rules see it.
struct AlertHolding {
  std::string share;  // name slot
  SharePrice pricePaid = 0;
  int portfolio = 1;
};

// What the rules are judged on: the prices, the averages the Averages sheet sets, and
// the holdings of both portfolios.
struct AlertMarket {
  const PriceStore* store = nullptr;
  AveragePeriods periods;
  AverageType type = AverageType::Simple;
  std::vector<AlertHolding> holdings;
};

struct FiredAlert {
  MarketDate date = 0;
  std::string share;  // name slot
  std::string rule;   // the rule as written
  SharePrice close = 0;
  std::string detail;  // what happened, for a person (Windows-1252)
  friend bool operator==(const FiredAlert&, const FiredAlert&) = default;
};

// The alerts of every day column from `firstDay` (at least 1) to the latest, in date
// order, and for each day in the order of the rules.
std::vector<FiredAlert> evaluateAlerts(const std::vector<AlertRule>& rules, const AlertMarket& market, int firstDay);

}  // namespace tarnwick::alerts
