#include "feed/report/holdings_section.h"

#include "core/portfolio/holding_row.h"
#include "core/store/price_text.h"
#include "core/text/windows1252.h"
#include "feed/report/holding_graph.h"
#include "feed/report/html_text.h"

namespace tarnwick::report {

namespace {

constexpr int Latest = DayCount - 1;

std::string cell(const std::string& content, bool number = false) {
  return (number ? "<td class=\"num\">" : "<td>") + content + "</td>";
}

// The change from one price to another: in pence, and in per cent below it.
std::string changeHtml(SharePrice before, SharePrice after) {
  const int quarters = int(quarterCount(after)) - int(quarterCount(before));
  return signedFigure(priceChangeText(quarters) + "p") + "<br><small>" +
         signedFigure(percentChangeText(quarterCount(before), quarterCount(after)) + "%") + "</small>";
}

// The last day column with a price; -1 when the row has none.
int lastPricedDay(std::span<const SharePrice, DayCount> prices) {
  int day = Latest;
  while (day >= 0 && prices[std::size_t(day)] == 0) --day;
  return day;
}

std::string holdingRow(const PriceStore& store, const PortfolioRow& row, const ReportAverages& averages) {
  const std::string name = "<th scope=\"row\">" + storeHtml(row[NameColumn]) + "</th>";
  const std::optional<int> slot = findShare(store, row[NameColumn]);
  if (!slot) return "<tr>" + name + "<td colspan=\"5\" class=\"note\">not in the prices file</td></tr>";
  const auto prices = store.row(*slot);
  const SharePrice latest = prices[Latest];
  if (*slot < store.DelistedCount || latest == 0) {
    const int last = lastPricedDay(prices);
    const std::string lastClose = last < 0 ? "it has no close"
                                           : "its last close was " + priceHtml(prices[std::size_t(last)]) + " on " +
                                                 isoDateText(store.DayDates[std::size_t(last)]);
    return "<tr>" + name + "<td colspan=\"5\" class=\"note\">Delisted? It has left the market: " + lastClose +
           ".</td></tr>";
  }

  const HoldingCells cells = computeHoldingCells(store, row[NameColumn], row[PricePaidColumn], row[SharesColumn],
                                                 averages.periods, averages.type);
  const SharePrice before = prices[Latest - 1];
  const SharePrice paid = parseKeepablePrice(row[PricePaidColumn]).value_or(0);
  const std::string sinceBought = paid == 0
                                      ? "<span class=\"note\">no price paid</span>"
                                      : changeHtml(paid, latest) + "<br><small>paid " + priceHtml(paid) + "</small>";
  const GraphRequest graph{HoldingGraphMonths, false, *slot, averages.periods, averages.type};
  return "<tr>" + name + cell(priceHtml(latest), true) +
         cell(before == 0 ? "<span class=\"note\">new</span>" : changeHtml(before, latest), true) +
         cell(sinceBought, true) +
         cell(cells.currentValue.empty() ? "-" : "\xC2\xA3" + htmlEscaped(cells.currentValue), true) +
         cell(holdingGraphSvg(store, graph, averages.average1Colour, averages.average2Colour)) + "</tr>";
}

}  // namespace

std::string portfolioSection(const PriceStore& store, int number, const std::vector<PortfolioRow>& rows,
                             const ReportAverages& averages) {
  const std::string title = "Portfolio " + std::to_string(number);
  std::string html = "<h2>" + title + "</h2>";
  if (rows.empty()) return html + "<p class=\"note\">" + title + " holds no shares.</p>";

  html +=
      "<table class=\"holdings\"><thead><tr><th>Share</th><th class=\"num\">Close</th><th class=\"num\">Day</th>"
      "<th class=\"num\">Since bought</th><th class=\"num\">Value</th><th>Last " +
      std::to_string(HoldingGraphMonths) + " months</th></tr></thead><tbody>";
  std::vector<PortfolioRow> computed = rows;
  for (PortfolioRow& row : computed) {
    html += holdingRow(store, row, averages);
    updateHoldingRow(row, store, averages.periods, averages.type);
  }
  const GraphRequest graphs{HoldingGraphMonths, false, 0, averages.periods, averages.type};
  return html + "</tbody></table><p class=\"total\">" + storeHtml(totalCaption(portfolioTotal(computed))) + "</p>" +
         graphLegendHtml(store, graphs, averages.average1Colour, averages.average2Colour);
}

}  // namespace tarnwick::report
