/*
 * Builds the prices command's lines. It picks the slots whose penny flag falls in the options'
 * scope and orders them as the Shares list does. Each slot becomes a PriceRow of optional texts,
 * written either as a CSV line or as a fixed-width text line. rowOf finds the latest priced day by
 * walking back from the last day column past zero prices, then finds the previous price the same
 * way from that day.
 */
#include "tools/scan/scan_prices.h"

#include <optional>

#include "core/analysis/scope.h"
#include "core/store/price_text.h"
#include "tools/scan/scan_lists.h"

namespace tarnwick::scan {
namespace {

// The text of one line; nullopt for what the share does not have.
struct PriceRow {
  std::string name;
  std::optional<std::string> date, price, change, percent;
  std::string status;
};

PriceRow rowOf(const PriceStore& store, int slot) {
  PriceRow row;
  const std::string name = shareName(store, slot);
  row.name = name.substr(0, name.find_last_not_of(' ') + 1);  // npos + 1 == 0: an all-blank name
  // Slots below DelistedCount are the delisted shares.
  row.status = slot < store.DelistedCount ? "delisted" : "listed";
  const auto prices = store.row(slot);
  // The last day column before `end` with a price; -1 when there is none.
  const auto lastPricedBefore = [&prices](int end) {
    int day = end - 1;
    while (day >= 0 && prices[day] == 0) --day;
    return day;
  };
  const int day = lastPricedBefore(DayCount);
  // With no priced day at all, every field but the name and status stays nullopt.
  if (day < 0) return row;
  row.date = isoDateText(store.DayDates[day]);
  row.price = priceText(prices[day]);
  // Searching below `day` makes the previous price come from an earlier column; for example,
  // prices 0,100,0,104 in four columns give day 3 and before 1.
  const int before = lastPricedBefore(day);
  if (before < 0) return row;
  // The change is latest minus previous, so a fall gives a negative value.
  const int latest = int(quarterCount(prices[day])), previous = int(quarterCount(prices[before]));
  row.change = priceChangeText(latest - previous);
  row.percent = percentChangeText(previous, latest);
  return row;
}

std::string csvLine(const PriceRow& row) {
  std::string line = csvField(row.name);
  // A missing value becomes an empty field; only the name goes through csvField.
  for (const auto* field : {&row.date, &row.price, &row.change, &row.percent}) (line += ',') += field->value_or("");
  return (line += ',') += row.status;
}

std::string leftAligned(std::string text, std::size_t width) {
  // Text longer than the width is kept whole, which pushes the later columns to the right.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string rightAligned(const std::string& text, std::size_t width) {
  // Likewise, a longer text is not cut, and no padding is added.
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// Columns wide enough for a full name slot, an ISO date, "16383¾", "+16383½" and
// "+6553400.00%" (¼ to 16383¾); the widths count bytes, one a character in Windows-1252.
std::string textLine(const std::string& name, const std::string& date, const std::string& price,
                     const std::string& change, const std::string& percent, const std::string& status) {
  // Two spaces separate the name and the status from their neighbours; the right-aligned numeric
  // columns space themselves.
  return leftAligned(name, NameWidth) + "  " + leftAligned(date, 10) + rightAligned(price, 8) +
         rightAligned(change, 9) + rightAligned(percent, 13) + "  " + status;
}

std::string textLine(const PriceRow& row) {
  const std::string missing = "n/a";
  // The per cent sign is added only to a present value, so a missing one shows a bare "n/a".
  return textLine(row.name, row.date.value_or(missing), row.price.value_or(missing), row.change.value_or(missing),
                  row.percent ? *row.percent + "%" : missing, row.status);
}

}  // namespace

std::vector<std::string> priceLines(const PriceStore& store, const ScanOptions& options) {
  // The flags are indexed by slot, so they must cover every slot below ShareCount.
  const std::vector<bool> pennies = pennyFlags(store);
  std::vector<int> slots;
  for (int slot = 0; slot < store.ShareCount(); ++slot)
    if (inScope(options.scope, pennies[std::size_t(slot)])) slots.push_back(slot);

  const bool csv = options.format == OutputFormat::Csv;
  std::vector<std::string> lines;
  // One header line plus one line per chosen slot.
  lines.reserve(slots.size() + 1);
  lines.push_back(csv ? "name,date,price,change,change%,status"
                      : textLine("Name", "Date", "Price", "Change", "Change%", "Status"));
  for (const int slot : slotsInListOrder(store, slots)) {
    const PriceRow row = rowOf(store, slot);
    lines.push_back(csv ? csvLine(row) : textLine(row));
  }
  return lines;
}

}  // namespace tarnwick::scan
