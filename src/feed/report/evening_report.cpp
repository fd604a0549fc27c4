/*
 * Builds the evening report as one HTML string. eveningReportHtml is the only entry point and
 * needs input.store to be set, since it dereferences it. It works out the penny flags and the
 * averages once, then joins the page's parts in a fixed order: the head with the inline style
 * sheet, the heading naming the latest market day, the arrival line, the scope note, the market,
 * both portfolios, the alerts, the lists and a footer. Every figure comes from the store's last
 * two day slots or from the core's lists.
 */
#include "feed/report/evening_report.h"

#include "core/analysis/market_lists.h"
#include "core/download/arrived_days.h"
#include "core/store/price_text.h"
#include "feed/report/holdings_section.h"
#include "feed/report/html_text.h"
#include "feed/report/lists_section.h"

namespace tarnwick::report {

namespace {

// The index of the newest day in every price row and in DayDates. Latest - 1, the day before it,
// is read in the same places.
constexpr int Latest = DayCount - 1;

// One style sheet in the page itself: nothing is fetched, and mail readers that keep a
// <style> element show it as a browser does.
constexpr const char* Style =
    "body{font:15px/1.45 'Liberation Sans',Arial,Helvetica,sans-serif;color:#222;background:#fff;"
    "max-width:880px;margin:0 auto;padding:16px 20px}"
    "h1{font-size:23px;margin:0 0 2px}"
    "h2{font-size:18px;margin:26px 0 6px;padding-bottom:3px;border-bottom:1px solid #ddd}"
    "h3{font-size:15px;margin:10px 0 4px}"
    "p{margin:4px 0}"
    ".sub,.note{color:#555}.note{font-style:italic}"
    "table{border-collapse:collapse}"
    "th,td{padding:4px 8px;text-align:left;vertical-align:middle;border-bottom:1px solid #eee}"
    "thead th{font-size:13px;color:#555;font-weight:normal;border-bottom:1px solid #ccc}"
    "tbody th{font-weight:bold;white-space:nowrap}"
    ".num{text-align:right;white-space:nowrap}"
    "small{color:#666}"
    ".up{color:#0a7a2f}.down{color:#b3261e}"
    ".cols{display:flex;flex-wrap:wrap;gap:0 32px}.cols>div{flex:1 1 300px}"
    "table.movers td{padding:2px 8px 2px 0;border:0}"
    ".names{line-height:1.7}"
    ".key{margin-right:18px;white-space:nowrap}"
    ".swatch{display:inline-block;width:18px;height:3px;margin:0 6px 4px 0;vertical-align:middle}"
    "svg.graph{display:block}"
    ".foot{margin-top:28px;font-size:12px;color:#777}";

// "Wednesday 2026-06-10".
std::string dayText(MarketDate date) {
  // The weekday name and the ISO date, joined by a space.
  return std::string(weekdayName(marketDateParts(date))) + " " + isoDateText(date);
}

// arrivedDays counts the store's days newer than latestBefore. Each count has its own wording.
// With none, the page names the store's latest day. With one, it names that day. With more, it
// names the first and last and says that only the alerts cover all of them.
std::string arrivedText(const PriceStore& store, MarketDate latestBefore) {
  const ArrivedDays days = arrivedDays(store, latestBefore);
  if (days.count == 0) return "No new market day arrived; the latest is " + dayText(store.DayDates[Latest]) + ".";
  if (days.count == 1) return "1 new market day arrived: " + dayText(days.last) + ".";
  return std::to_string(days.count) + " new market days arrived: " + dayText(days.first) + " to " + dayText(days.last) +
         ". The day's figures are the latest day's; the alerts cover every new day.";
}

// For any scope other than the two penny ones, this returns an empty string, so the page gets no
// note.
std::string scopeText(Scope scope) {
  if (scope == Scope::NoPennies) return "<p class=\"sub\">The market and the lists leave out the penny shares.</p>";
  if (scope == Scope::OnlyPennies) return "<p class=\"sub\">The market and the lists count only the penny shares.</p>";
  return {};
}

// The market average and how many shares rose and fell on the latest day.
std::string marketSection(const PriceStore& store, Scope scope, const std::vector<bool>& pennies) {
  // One average per day slot; only the last two are read below.
  const std::vector<float> average = allShareAverage(store, scope, pennies);
  int rose = 0, fell = 0, unchanged = 0;
  // Slots below DelistedCount hold delisted shares, so the count starts after them and covers only
  // listed shares.
  for (int slot = store.DelistedCount; slot < store.ShareCount(); ++slot) {
    const auto prices = store.row(slot);
    // A zero price is no close. A share out of scope, or without a close on either day, is left
    // out of all three counts. pennies must hold a flag for every slot up to ShareCount().
    if (!inScope(scope, pennies[std::size_t(slot)]) || prices[Latest] == 0 || prices[Latest - 1] == 0) continue;
    // The two closes are compared as quarterCount values, the same figure the holdings' day change
    // subtracts.
    const std::uint32_t latest = quarterCount(prices[Latest]), before = quarterCount(prices[Latest - 1]);
    // The nested condition picks which counter to raise. For example, quarter counts 400 against
    // 396 raise rose, and 396 against 396 raise unchanged.
    ++(latest > before ? rose : latest < before ? fell : unchanged);
  }
  // The day's percentage is added only when the day before has an average above zero. With no
  // earlier average, the line gives the level alone.
  std::string html = "<h2>The market</h2><p>Market average <b>" + storeHtml(penceText(average[Latest])) + "p</b>";
  if (average[Latest - 1] > 0)
    html += ", " + signedFigure(percentChangeText(average[Latest - 1], average[Latest]) + "%") + " on the day";
  // The total is the sum of the three counters, so it counts only the in-scope listed shares with
  // a close on both days.
  return html + ".</p><p>Of the " + std::to_string(rose + fell + unchanged) +
         " listed shares with a close on both days, <span class=\"up\">" + std::to_string(rose) +
         " rose</span>, <span class=\"down\">" + std::to_string(fell) + " fell</span> and " +
         std::to_string(unchanged) + " closed unchanged.</p>";
}

// There are three outcomes: a note when there are no rules, a note when rules exist but none
// fired, or one table row per fired alert in the order given.
std::string alertsSection(const EveningReportInput& input) {
  std::string html = "<h2>Alerts</h2>";
  if (!input.alertRules)
    return html + "<p class=\"note\">There are no alert rules: write them in alerts.txt beside tarnwick.dat.</p>";
  if (input.alerts.empty()) return html + "<p class=\"note\">No alert fired on the new days.</p>";
  html +=
      "<table><thead><tr><th>Day</th><th>Share</th><th class=\"num\">Close</th><th>Rule</th><th>What happened</th>"
      "</tr></thead><tbody>";
  // The share and the detail are store text: storeHtml converts them from Windows-1252 and trims
  // their padding. The rule is escaped as UTF-8 as it stands.
  for (const alerts::FiredAlert& alert : input.alerts)
    html += "<tr><td>" + isoDateText(alert.date) + "</td><th scope=\"row\">" + storeHtml(alert.share) +
            "</th><td class=\"num\">" + priceHtml(alert.close) + "</td><td>" + htmlEscaped(alert.rule) + "</td><td>" +
            storeHtml(alert.detail) + "</td></tr>";
  return html + "</tbody></table>";
}

}  // namespace

// periodsOf turns the two period settings into the pair of periods. The simple flag picks simple
// or exponential, and both colours are copied as set.
ReportAverages reportAverages(const FormSettings& settings) {
  return {periodsOf(settings.average1, settings.average2),
          settings.simple ? AverageType::Simple : AverageType::Exponential, settings.average1Colour,
          settings.average2Colour};
}

std::string eveningReportHtml(const EveningReportInput& input) {
  const PriceStore& store = *input.store;
  // The settings keep the scope as an integer; it is cast to Scope here.
  const Scope scope = Scope(input.settings.scope);
  // The penny flags are worked out once here and shared by the market section and the lists.
  const std::vector<bool> pennies = pennyFlags(store);
  const ReportAverages averages = reportAverages(input.settings);
  const std::string day = dayText(store.DayDates[Latest]);

  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en-GB\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>Tarnwick: the evening of " +
      day + "</title><style>" + Style + "</style></head>\n<body><h1>The evening of " + day + "</h1><p class=\"sub\">" +
      arrivedText(store, input.latestBefore) + "</p>" + scopeText(scope) + marketSection(store, scope, pennies);
  // Portfolio numbers 1 and 2 index the two-element portfolios array at 0 and 1.
  for (const int portfolio : {1, 2})
    html += portfolioSection(store, portfolio, input.portfolios[std::size_t(portfolio - 1)], averages);
  // The alerts and the lists come after both portfolios; the footer repeats the day's heading
  // date.
  return html + alertsSection(input) + listsSections(store, input.settings, pennies) +
         "<p class=\"foot\">Tarnwick's evening report, from the closing prices of " + day + ".</p></body></html>\n";
}

}  // namespace tarnwick::report
