#include "feed/report/holding_graph.h"

#include <cstdio>

namespace tarnwick::report {

namespace {

// The labels' font size in pixels, and a width per character wide enough for its digits
// and month names, so that the date axis never crowds its labels.
constexpr int LabelSize = 10;
constexpr int LabelCharacterWidth = 6;
// The most price labels the small graph's height takes.
constexpr std::size_t MostPriceLabels = 4;

std::string number(int value) { return std::to_string(value); }

std::string line(int x1, int y1, int x2, int y2) {
  return "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) + "\" y2=\"" + number(y2) +
         "\"/>";
}

std::string text(int x, int y, const std::string& content) {
  return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\">" + content + "</text>";
}

// One series of the model (0 the price, 1 and 2 the averages) as a polyline; nothing when
// it has no day to draw.
std::string series(const GraphModel& model, const GraphScale& scale, int slot, const std::string& colour) {
  const int first = model.firstDrawnDay(slot);
  if (first >= DayCount - 1) return {};
  std::string points;
  for (int day = first; day < DayCount; ++day) {
    if (!points.empty()) points += ' ';
    points += number(scale.dayToX(day)) + "," + number(scale.priceToY(model.value(slot, day)));
  }
  return "<polyline fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" + (slot == 0 ? "1.5" : "1") +
         "\" points=\"" + points + "\"/>";
}

}  // namespace

std::string cssColour(RgbColour colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  return text;
}

std::string holdingGraphSvg(const PriceStore& store, const GraphRequest& request, RgbColour average1Colour,
                            RgbColour average2Colour) {
  const GraphModel model = calculateGraph(store, {}, request);
  const GraphScale scale(model, HoldingGraphWidth, HoldingGraphHeight);
  const int left = GraphLeftMargin, right = HoldingGraphWidth - GraphRightMargin;
  const int bottom = scale.plotBottom;

  std::string grid, labels;
  // Every n-th tick of the window's price axis, so that a few labels fit the small height.
  const std::vector<float> ticks = priceTicks(model.GraphMin, model.GraphMax).values;
  const std::size_t every = (ticks.size() + MostPriceLabels - 1) / MostPriceLabels;
  for (std::size_t i = 0; i < ticks.size(); i += every) {
    const int y = scale.priceToY(ticks[i]);
    grid += line(left + 1, y, right, y);
    labels += "<text x=\"" + number(left - 4) + "\" y=\"" + number(y + LabelSize / 3) + "\" text-anchor=\"end\">" +
              tickLabel(ticks[i]) + "</text>";
  }
  std::string marks;
  const auto width = [](const std::string& label) { return int(label.size()) * LabelCharacterWidth; };
  for (const MonthRun& run : monthRuns(store, model, scale, model.months, width)) {
    marks += line(run.markX, bottom, run.markX, bottom + 4);
    grid += line(run.markX, bottom, run.markX, GraphTopMargin);
    if (!run.label.empty()) labels += text(run.labelX, HoldingGraphHeight - 4, run.label);
  }

  const std::string size = "width=\"" + number(HoldingGraphWidth) + "\" height=\"" + number(HoldingGraphHeight) + "\"";
  return "<svg class=\"graph\" " + size + " viewBox=\"0 0 " + number(HoldingGraphWidth) + " " +
         number(HoldingGraphHeight) + "\" role=\"img\" aria-label=\"the last " + number(model.months) +
         " months\"><g stroke=\"#e4e4e4\">" + grid + "</g><g stroke=\"#888\">" + marks + "<path fill=\"none\" d=\"M" +
         number(left) + " " + number(GraphTopMargin) + "V" + number(bottom) + "H" + number(right) +
         "\"/></g><g font-size=\"" + number(LabelSize) + "\" fill=\"#555\">" + labels + "</g>" +
         (model.averageCount >= 2 ? series(model, scale, 2, cssColour(average2Colour)) : "") +
         (model.averageCount >= 1 ? series(model, scale, 1, cssColour(average1Colour)) : "") +
         series(model, scale, 0, "#000") + "</svg>";
}

std::string graphLegendHtml(const PriceStore& store, const GraphRequest& request, RgbColour average1Colour,
                            RgbColour average2Colour) {
  // The market's graph has the same lines as every share's; only its averages are asked.
  GraphRequest market = request;
  market.marketAverage = true;
  const GraphModel model = calculateGraph(store, {}, market);
  const auto key = [](const std::string& colour, const std::string& what) {
    return "<span class=\"key\"><span class=\"swatch\" style=\"background:" + colour + "\"></span>" + what + "</span>";
  };
  const char* kind = request.type == AverageType::Simple ? "simple" : "exponential";
  std::string legend = "<p class=\"sub\">" + key("#000", "the close");
  for (int slot = 1; slot <= model.averageCount; ++slot)
    legend += key(cssColour(slot == 1 ? average1Colour : average2Colour),
                  "the " + number(model.slotPeriod(slot)) + "-day " + kind + " average");
  return legend + "</p>";
}

}  // namespace tarnwick::report
