/*
 * Words the day's lists as the sheets show them. listsSections runs three sections in a fixed
 * order: the risers and fallers of the latest day, the Averages sheet's Above and Below lists, and
 * the Highs/Lows sheet's lists. Each section turns FormSettings into the core's own request, takes
 * the core's lists and writes them out. A heading gives the full length of each list, while only
 * the first MoversShown movers or ListNamesShown names are written, the rest counted.
 */
#include "feed/report/lists_section.h"

#include <algorithm>

#include "core/analysis/averages_lists.h"
#include "core/analysis/highs_lows.h"
#include "core/analysis/movers.h"
#include "core/store/price_text.h"
#include "feed/report/html_text.h"

namespace tarnwick::report {

namespace {

// The index of the newest day in DayDates.
constexpr int Latest = DayCount - 1;

// A list's heading as the sheet's label words it: "Risers (12)".
std::string listHeading(const std::string& title, std::size_t count) {
  // count is the full length of the list, even when fewer entries are written below it.
  return "<h3>" + title + " (" + std::to_string(count) + ")</h3>";
}

// The names of a list in its order, the first ListNamesShown of them.
std::string namesHtml(const std::vector<std::string>& names) {
  // Names are written in the order given; past ListNamesShown the rest are only counted. For
  // example, 55 names write 40 and then "and 15 more".
  if (names.empty()) return "<p class=\"note\">none</p>";
  std::string html = "<p class=\"names\">";
  const std::size_t shown = std::min(names.size(), ListNamesShown);
  for (std::size_t i = 0; i < shown; ++i) html += (i ? ", " : "") + storeHtml(names[i]);
  if (shown < names.size()) html += " and " + std::to_string(names.size() - shown) + " more";
  return html + "</p>";
}

std::string column(const std::string& content) { return "<div>" + content + "</div>"; }

// Movers stay in the order moversLists returns, and at most MoversShown of them are written.
std::string moversList(const PriceStore& store, const std::vector<Mover>& movers) {
  if (movers.empty()) return "<p class=\"note\">none</p>";
  std::string html = "<table class=\"movers\">";
  for (std::size_t i = 0; i < movers.size() && i < std::size_t(MoversShown); ++i) {
    const Mover& mover = movers[i];
    html += "<tr><td>" + storeHtml(shareName(store, mover.slot)) + "</td><td class=\"num\">" +
            signedFigure(signedText(mover.change) + "%") + "</td></tr>";
  }
  return html + "</table>";
}

// The Risers/Fallers sheet on its "Day" period, ending on the latest market day.
std::string moversSection(const PriceStore& store, Scope scope, const std::vector<bool>& pennies) {
  // The period ends on the latest market day.
  const MarketDate to = store.DayDates[Latest];
  // periodStart gives the start of the "Day" period ending on that date, as the sheet works it
  // out.
  const MarketDate from = makeMarketDate(periodStart(marketDateParts(to), MoversPeriod::Day, {}));
  const MoversLists lists = moversLists(store, from, to, scope, pennies);
  return "<h2>Risers and fallers</h2><p class=\"sub\">The change of the day in whole per cent, the largest " +
         std::to_string(MoversShown) + " each way.</p><div class=\"cols\">" +
         column(listHeading("Risers", lists.risers.size()) + moversList(store, lists.risers)) +
         column(listHeading("Fallers", lists.fallers.size()) + moversList(store, lists.fallers)) + "</div>";
}

// What the Averages sheet's filters ask, in words.
std::string averagesWording(const AverageListSettings& settings) {
  // Words the filters in the order the settings are applied: the two periods, then the crossing,
  // the price distance and the rising or falling conditions, each only when it is turned on.
  const char* kind = settings.type == AverageType::Simple ? "simple" : "exponential";
  std::string text = "The " + std::to_string(settings.periods.lower) + "-day " + kind +
                     " average above (Above) or below (Below) the " + std::to_string(settings.periods.higher) + "-day";
  if (settings.recentCrossing)
    text += settings.crossingDays == 1
                ? ", crossed in the last market day"
                : ", crossed in the last " + std::to_string(settings.crossingDays) + " market days";
  if (settings.priceWithin)
    text += "; the price within " + std::to_string(settings.percentDiff) + "% of the higher average";
  if (settings.rising) text += "; Above only with both averages rising";
  if (settings.falling) text += "; Below only with both averages falling";
  return text + ".";
}

// The Averages sheet's Above and Below lists.
std::string averagesSection(const PriceStore& store, const FormSettings& s, const std::vector<bool>& pennies) {
  // The Averages sheet's request is built field by field from the window's settings.
  AverageListSettings settings;
  settings.periods = periodsOf(s.average1, s.average2);
  settings.type = s.simple ? AverageType::Simple : AverageType::Exponential;
  settings.scope = Scope(s.scope);
  settings.recentCrossing = s.recentCrossing;
  // The crossing count is held to 1 through DayCount; for example, 0 becomes 1. The wording shows
  // the held value, not the raw setting.
  settings.crossingDays = std::clamp(s.crossing, 1, DayCount);
  settings.priceWithin = s.priceWithin;
  settings.percentDiff = s.percentDiff;
  settings.rising = s.rising;
  settings.falling = s.falling;
  std::string html = "<h2>Averages</h2>";
  // With equal periods there is nothing to compare, so averagesLists is not called at all.
  if (settings.periods.lower == settings.periods.higher)
    return html + "<p class=\"note\">Both averages have the same period, so there are no lists.</p>";
  const UpDownLists lists = averagesLists(store, settings, pennies);
  return html + "<p class=\"sub\">" + averagesWording(settings) + "</p><div class=\"cols\">" +
         column(listHeading("Above", lists.above.size()) + namesHtml(sortedNames(store, lists.above))) +
         column(listHeading("Below", lists.below.size()) + namesHtml(sortedNames(store, lists.below))) + "</div>";
}

// The Highs/Lows sheet's lists.
std::string highsLowsSection(const PriceStore& store, const FormSettings& s, const std::vector<bool>& pennies) {
  // highLow is a percentage distance from the high or low, and highLowMonths is the look-back.
  const HighLowLists lists = highLowLists(store, s.highLow, s.highLowMonths, Scope(s.scope), pennies);
  const std::string months = std::to_string(s.highLowMonths) + "-month";
  // 0 per cent reads "At their 12-month"; for example, 5 reads "Within 5% of their 12-month".
  const std::string closeness =
      s.highLow == 0 ? "At their " + months : "Within " + std::to_string(s.highLow) + "% of their " + months;
  return "<h2>Highs and lows</h2><p class=\"sub\">" + closeness +
         " high (Highs) or low (Lows).</p><div class=\"cols\">" +
         column(listHeading("Highs", lists.nearHigh.size()) + namesHtml(sortedNames(store, lists.nearHigh))) +
         column(listHeading("Lows", lists.nearLow.size()) + namesHtml(sortedNames(store, lists.nearLow))) + "</div>";
}

}  // namespace

// The sections come in the sheets' order: movers, then averages, then highs and lows.
std::string listsSections(const PriceStore& store, const FormSettings& settings, const std::vector<bool>& pennies) {
  return moversSection(store, Scope(settings.scope), pennies) + averagesSection(store, settings, pennies) +
         highsLowsSection(store, settings, pennies);
}

}  // namespace tarnwick::report
