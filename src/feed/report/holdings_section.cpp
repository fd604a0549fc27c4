/*
 * Writes one portfolio's part of the report. portfolioSection copies the entered rows, and
 * updateHoldingRow fills each copy's computed cells. holdingRow then turns each copy into a table
 * row with the close, the day change, the change since bought, the value and a small graph. The
 * same computed copies give the portfolio total. A share missing from the prices, delisted, or
 * without a latest close gets one note across the five figure columns instead of figures.
 */
#include "feed/report/holdings_section.h"

#include "core/portfolio/holding_row.h"
#include "core/store/price_text.h"
#include "core/text/windows1252.h"
#include "feed/report/holding_graph.h"
#include "feed/report/html_text.h"

namespace tarnwick::report {

namespace {

// The index of the newest day in a price row; Latest - 1 is the day before it.
constexpr int Latest = DayCount - 1;

// A number cell gets class "num", which the page's style sheet right-aligns.
std::string cell(const std::string& content, bool number = false) {
  return (number ? "<td class=\"num\">" : "<td>") + content + "</td>";
}

// The change from one price to another: in pence, and in per cent below it.
std::string changeHtml(SharePrice before, SharePrice after) {
  // Both quarter counts are made int before subtracting, so a fall gives a negative number rather
  // than wrapping round as unsigned arithmetic would.
  const int quarters = int(quarterCount(after)) - int(quarterCount(before));
  return signedFigure(priceChangeText(quarters) + "p") + "<br><small>" +
         signedFigure(percentChangeText(quarterCount(before), quarterCount(after)) + "%") + "</small>";
}

// "its last close was 236p on 2026-04-09", or that it has none.
std::string lastCloseText(const PriceStore& store, std::span<const SharePrice, DayCount> prices) {
  // Walks back from the latest day to the newest non-zero price. When every price is zero, day
  // ends at -1 and the text says there is no close.
  int day = Latest;
  while (day >= 0 && prices[std::size_t(day)] == 0) --day;
  if (day < 0) return "it has no close";
  return "its last close was " + priceHtml(prices[std::size_t(day)]) + " on " +
         isoDateText(store.DayDates[std::size_t(day)]);
}

// One holding, its computed cells (those of the portfolio table) filled in.
std::string holdingRow(const PriceStore& store, const PortfolioRow& row, const ReportAverages& averages) {
  const std::string name = "<tr><th scope=\"row\">" + storeHtml(row[NameColumn]) + "</th>";
  // The note spans the five columns after the share's name.
  const auto note = [&name](const std::string& text) {
    return name + "<td colspan=\"5\" class=\"note\">" + text + "</td></tr>";
  };
  // The row's name is looked up in the store; no slot means the share is not in the prices file.
  const std::optional<int> slot = findShare(store, row[NameColumn]);
  if (!slot) return note("Not in the prices file.");
  const auto prices = store.row(*slot);
  // Slots below DelistedCount are delisted shares. Their last close can lie on any earlier day,
  // hence the search back.
  if (*slot < store.DelistedCount)
    return note("Delisted: it has left the market; " + lastCloseText(store, prices) + ".");
  const SharePrice latest = prices[Latest];
  if (latest == 0) return note("No close on the latest day; " + lastCloseText(store, prices) + ".");

  const SharePrice before = prices[Latest - 1];
  // A price paid that is empty or does not parse counts as 0, which the cell shows as "no price
  // paid".
  const SharePrice paid = parseKeepablePrice(row[PricePaidColumn]).value_or(0);
  const std::string sinceBought = paid == 0
                                      ? "<span class=\"note\">no price paid</span>"
                                      : changeHtml(paid, latest) + "<br><small>paid " + priceHtml(paid) + "</small>";
  // The value cell is the one updateHoldingRow wrote into this copy; when it is empty, the cell
  // shows "-".
  const std::string& value = row[CurrentValueColumn];
  const GraphRequest graph{HoldingGraphMonths, false, *slot, averages.periods, averages.type};
  return name + cell(priceHtml(latest), true) +
         cell(before == 0 ? "<span class=\"note\">new</span>" : changeHtml(before, latest), true) +
         cell(sinceBought, true) + cell(value.empty() ? "-" : "\xC2\xA3" + htmlEscaped(value), true) +
         cell(holdingGraphSvg(store, graph, averages.average1Colour, averages.average2Colour)) + "</tr>";
}

}  // namespace

std::string portfolioSection(const PriceStore& store, int number, const std::vector<PortfolioRow>& rows,
                             const ReportAverages& averages) {
  const std::string title = "Portfolio " + std::to_string(number);
  std::string html = "<h2>" + title + "</h2>";
  // An empty portfolio gets a note and no table, total or legend.
  if (rows.empty()) return html + "<p class=\"note\">" + title + " holds no shares.</p>";

  html +=
      "<table class=\"holdings\"><thead><tr><th>Share</th><th class=\"num\">Close</th><th class=\"num\">Day</th>"
      "<th class=\"num\">Since bought</th><th class=\"num\">Value</th><th>Last " +
      std::to_string(HoldingGraphMonths) + " months</th></tr></thead><tbody>";
  // The work is done on a copy, so the caller's rows keep only their entered cells. The computed
  // copies also feed portfolioTotal below.
  std::vector<PortfolioRow> computed = rows;
  for (PortfolioRow& row : computed) {
    updateHoldingRow(row, store, averages.periods, averages.type);
    html += holdingRow(store, row, averages);
  }
  // graphLegendHtml turns marketAverage on in its own copy of this request, so the legend names
  // the periods and kind that every holding's graph was drawn with.
  const GraphRequest graphs{HoldingGraphMonths, false, 0, averages.periods, averages.type};
  return html + "</tbody></table><p class=\"total\">" + storeHtml(totalCaption(portfolioTotal(computed))) + "</p>" +
         graphLegendHtml(store, graphs, averages.average1Colour, averages.average2Colour);
}

}  // namespace tarnwick::report
