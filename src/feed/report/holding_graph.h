// A holding's small graph in the report: the share's closes over its last months with its
// short and long averages, worked out by the window's graph model (core/graph) and drawn
// as inline SVG: the price axis's ticks, the months along the date axis, the lines in the
// window's colours.
#pragma once

#include <string>

#include "core/graph/graph_model.h"
#include "core/settings/form_settings.h"

namespace tarnwick::report {

inline constexpr int HoldingGraphWidth = 300;
inline constexpr int HoldingGraphHeight = 110;

// The <svg> element of the share `request.share` (request.marketAverage false).
std::string holdingGraphSvg(const PriceStore& store, const GraphRequest& request, RgbColour average1Colour,
                            RgbColour average2Colour);

// What the lines of every holding's graph are: the close in black and each average drawn
// in its colour, as the window's legend names them.
std::string graphLegendHtml(const PriceStore& store, const GraphRequest& request, RgbColour average1Colour,
                            RgbColour average2Colour);

// "#rrggbb" of a colour kept with red in the lowest byte.
std::string cssColour(RgbColour colour);

}  // namespace tarnwick::report
