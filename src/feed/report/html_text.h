// Text made safe to stand in an HTML page: every name, rule and message the report shows
// comes from outside (the prices file, alerts.txt), so each is escaped, never trusted.
#pragma once

#include <string>
#include <string_view>

#include "core/store/share_price.h"

namespace tarnwick::report {

// UTF-8 text with &, <, >, " and ' written as character references, so that it shows
// literally in an element or an attribute value; a control character other than a tab or
// a line break shows as the replacement character.
std::string htmlEscaped(std::string_view utf8);

// Store text (Windows-1252, a name slot's padding included) as escaped UTF-8 without the
// padding.
std::string storeHtml(std::string_view windows1252);

// A price as the prices show it, with its unit: "123½p"; "-" for no price.
std::string priceHtml(SharePrice price);

// A figure with its sign ("+1¼", "-0.25", "0"), in store text, as HTML coloured by
// its direction: class "up" for a rise, "down" for a fall.
std::string signedFigure(std::string_view windows1252);

}  // namespace tarnwick::report
