// The evening report over a market of five shares whose latest day was made to show each
// part: the day and the days that arrived, the market's breadth, the holdings with their
// exact prices and graphs, the alerts, and the lists as the sheets make them; every name
// escaped, nothing fetched from outside, and what there is not said in words.
#include "feed/report/evening_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/analysis/scope.h"
#include "core/store/price_text.h"
#include "feed/report/html_text.h"
#include "support/store_fixture.h"

namespace tarnwick::report {
namespace {

constexpr int Latest = DayCount - 1;
const std::string Quarter = "\xC2\xBC";  // ¼ in UTF-8
const std::string Shouting = "<b>&\"";   // a share's name that is also markup

// GONE left the market three days ago at 50p; RISER went from 100p to 110¼p on the latest
// day, the shouting name from 210p to 190p (200p before), CAFÉ (Windows-1252 É) from 400p
// to 399¾p; PENNY stayed at 20p. Flat before that, so the day's moves make the averages'
// crossings and the highs and lows.
PriceStore eveningMarket() {
  PriceStore store = testStore(5, 1, HistoryFrom2020, {"GONE", "RISER", Shouting, "CAF\xC9", "PENNY"});
  const auto shape = [&store](int slot, SharePrice flat, SharePrice before, SharePrice latest) {
    auto row = store.row(slot);
    std::fill(row.begin(), row.end(), flat);
    row[Latest - 1] = before;
    row[Latest] = latest;
  };
  shape(0, 50, 0, 0);
  store.row(0)[Latest - 2] = 0;
  shape(1, 100, 100, makePrice(110, 1));
  shape(2, 200, 210, 190);
  shape(3, 400, 400, makePrice(399, 3));
  shape(4, 20, 20, 20);
  return store;
}

PortfolioRow holding(const std::string& name, SharePrice paid, int shares) {
  return holdingCells({padName(name), paid, 0, shares});
}

EveningReportInput eveningInput(const PriceStore& store) {
  EveningReportInput input;
  input.store = &store;
  input.latestBefore = store.DayDates[Latest - 1];
  input.portfolios[0] = {holding("RISER", 80, 1000), holding("GONE", 60, 500)};
  input.portfolios[1] = {holding(Shouting, 250, 100)};
  input.alertRules = true;
  input.alerts = {
      {store.DayDates[Latest], padName("RISER"), "RISER above 100", makePrice(110, 1), "above 100p"},
      {store.DayDates[Latest], padName(Shouting), Shouting + " below 195 <script>", 190, "below 195p \x96 <i>"}};
  return input;
}

// The text between the first `from` and the next `to` after it; empty when either is missing.
std::string between(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t start = text.find(from);
  if (start == std::string::npos) return {};
  const std::size_t end = text.find(to, start + from.size());
  return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

TEST(EveningReport, ShowsEachPartOfTheEvening) {
  const PriceStore store = eveningMarket();
  const std::string html = eveningReportHtml(eveningInput(store));
  const std::string day = isoDateText(store.DayDates[Latest]);  // 2022-01-20, a Thursday
  const std::string escaped = "&lt;b&gt;&amp;&quot;";
  struct Part {
    const char* what;
    std::string from, to;  // the part of the page
    std::vector<std::string> holds;
  };
  const Part parts[] = {
      {"the day and the days that arrived",
       "<h1>",
       "<h2>",
       {"The evening of Thursday " + day, "1 new market day arrived: Thursday " + day}},
      {"the market",
       "<h2>The market",
       "<h2>",
       {"Of the 4 listed shares with a close on both days", "1 rose", "2 fell</span> and 1 closed unchanged"}},
      {"a holding: close, day change, change since bought, value, graph",
       "<th scope=\"row\">RISER",
       "</tr>",
       {"110" + Quarter + "p", "+10" + Quarter + "p", "+10.25%", "+30" + Quarter + "p", "+37.81%", "paid 80p",
        "\xC2\xA3"
        "1102",
        "<svg", "<polyline"}},
      {"a holding that fell",
       "<th scope=\"row\">" + escaped,
       "</tr>",
       {"190p", "-20p", "-9.52%", "paid 250p",
        "\xC2\xA3"
        "190"}},
      {"the portfolios' totals",
       "<h2>Portfolio 1",
       "<h2>Alerts",
       {"Total value: \xC2\xA3"
        "1102 (0% profit)",
        "Total value: \xC2\xA3"
        "190 (24% loss)",
        "the close", "the 28-day simple average", "the 87-day simple average"}},
      {"the alerts",
       "<h2>Alerts",
       "<h2>",
       {"<td>" + day + "</td><th scope=\"row\">RISER</th><td class=\"num\">110" + Quarter + "p</td><td>RISER above 100",
        escaped + " below 195 &lt;script&gt;", "below 195p \xE2\x80\x93 &lt;i&gt;"}},
      {"the risers and fallers",
       "<h2>Risers and fallers",
       "<h2>",
       {"Risers (1)", "RISER</td><td class=\"num\"><span class=\"up\">+10%", "Fallers (1)", escaped}},
      {"the averages' crossings",
       "<h2>Averages",
       "<h2>",
       {"Above (1)</h3><p class=\"names\">RISER</p>", "Below (1)</h3><p class=\"names\">" + escaped + "</p>"}},
      {"the highs and lows",
       "<h2>Highs and lows",
       "</body>",
       {"At their 24-month high", "Highs (1)</h3><p class=\"names\">RISER</p>",
        "Lows (3)</h3><p class=\"names\">" + escaped + ", CAF\xC3\x89, PENNY</p>"}},
  };
  for (const Part& part : parts) {
    SCOPED_TRACE(part.what);
    const std::string text = between(html, part.from, part.to);
    ASSERT_FALSE(text.empty()) << html;
    for (const std::string& held : part.holds) EXPECT_NE(text.find(held), std::string::npos) << held << "\n" << text;
  }

  // Nothing fetched, nothing run: readable offline, in a mail reader too.
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n<html lang=\"en-GB\"><head><meta charset=\"utf-8\">"));
  for (const char* outside : {"http:", "https:", "src=", "<link", "<script", "url(", "@import"})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  // The names only ever escaped.
  EXPECT_EQ(html.find(Shouting), std::string::npos);
  EXPECT_EQ(html.find("<i>"), std::string::npos);
}

// The lists follow the sheets' settings the window keeps, not the report's own.
TEST(EveningReport, ListsFollowTheSheetsSettings) {
  const PriceStore store = eveningMarket();
  EveningReportInput input = eveningInput(store);
  input.settings.scope = int(Scope::NoPennies);
  input.settings.highLow = 5;
  input.settings.highLowMonths = 3;
  input.settings.average1 = 2;
  input.settings.average2 = 5;
  input.settings.simple = false;
  const std::string html = eveningReportHtml(input);
  for (const std::string& held : {std::string("leave out the penny shares"), std::string("Of the 3 listed shares"),
                                  std::string("Lows (2)</h3><p class=\"names\">&lt;b&gt;&amp;&quot;, CAF\xC3\x89</p>"),
                                  std::string("Within 5% of their 3-month high"),
                                  std::string("The 2-day exponential average above (Above) or below (Below) the 5-day"),
                                  std::string("the 5-day exponential average")})
    EXPECT_NE(html.find(held), std::string::npos) << held;
}

// What there is not is said in words: a portfolio without holdings, a holding whose share
// left the market, has no close on the latest day or is not in the prices file, no rules,
// rules that fired nothing, no new day.
TEST(EveningReport, SaysPlainlyWhatThereIsNot) {
  struct Case {
    const char* what;
    void (*change)(EveningReportInput&, PriceStore&);
    std::string says;
  };
  const Case cases[] = {
      {"a delisted holding", [](EveningReportInput&, PriceStore&) {},
       "<th scope=\"row\">GONE</th><td colspan=\"5\" class=\"note\">Delisted: it has left the market; its last close "
       "was 50p on 2022-01-17.</td>"},
      {"a holding without a close on the latest day",
       [](EveningReportInput&, PriceStore& store) { store.row(1)[Latest] = 0; },
       "<th scope=\"row\">RISER</th><td colspan=\"5\" class=\"note\">No close on the latest day; its last close was "
       "100p on 2022-01-19.</td>"},
      {"a holding not in the prices file",
       [](EveningReportInput& input, PriceStore&) { input.portfolios[1].push_back(holding("NOSUCH", 10, 1)); },
       "<th scope=\"row\">NOSUCH</th><td colspan=\"5\" class=\"note\">Not in the prices file.</td>"},
      {"an empty portfolio", [](EveningReportInput& input, PriceStore&) { input.portfolios[1].clear(); },
       "<h2>Portfolio 2</h2><p class=\"note\">Portfolio 2 holds no shares.</p>"},
      {"rules that fired nothing", [](EveningReportInput& input, PriceStore&) { input.alerts.clear(); },
       "<h2>Alerts</h2><p class=\"note\">No alert fired on the new days.</p>"},
      {"no rules",
       [](EveningReportInput& input, PriceStore&) {
         input.alertRules = false;
         input.alerts.clear();
       },
       "<h2>Alerts</h2><p class=\"note\">There are no alert rules: write them in alerts.txt beside tarnwick.dat.</p>"},
      {"no new day", [](EveningReportInput& input, PriceStore& store) { input.latestBefore = store.DayDates[Latest]; },
       "No new market day arrived; the latest is Thursday 2022-01-20."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PriceStore store = eveningMarket();
    EveningReportInput input = eveningInput(store);
    c.change(input, store);
    const std::string html = eveningReportHtml(input);
    EXPECT_NE(html.find(c.says), std::string::npos) << html;
  }
}

// Text from outside shows literally: markup escaped, and a control character, which has
// no place in a page, as the replacement character; every other character as it is.
TEST(HtmlText, EscapesMarkupAndReplacesControlCharacters) {
  struct Case {
    std::string text, html;
  };
  const Case cases[] = {
      {"<b>&\"'", "&lt;b&gt;&amp;&quot;&#39;"},
      {std::string("a\0b\x01\x7F", 5), "a&#xFFFD;b&#xFFFD;&#xFFFD;"},
      {"\xC2\x81\xC2\x9F", "&#xFFFD;&#xFFFD;"},                          // C1 controls
      {"\xC2\xA0\xC2\xA3 caf\xC3\xA9", "\xC2\xA0\xC2\xA3 caf\xC3\xA9"},  // beyond them
      {"a\tb\nc", "a\tb\nc"},
  };
  for (const Case& c : cases) EXPECT_EQ(htmlEscaped(c.text), c.html) << c.html;
}

}  // namespace
}  // namespace tarnwick::report
