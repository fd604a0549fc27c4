#include "feed/report/html_text.h"

#include "core/store/price_text.h"
#include "core/text/windows1252.h"

namespace tarnwick::report {

std::string htmlEscaped(std::string_view utf8) {
  std::string html;
  html.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    const char c = utf8[at];
    const auto byte = static_cast<unsigned char>(c);
    // A control character has no place in a page (NUL is even read as another one): it
    // shows as the replacement character. C1 controls are U+0080 to U+009F, C2 80 to C2 9F.
    const bool c1 = byte == 0xC2 && at + 1 < utf8.size() && static_cast<unsigned char>(utf8[at + 1]) < 0xA0 &&
                    static_cast<unsigned char>(utf8[at + 1]) >= 0x80;
    if ((byte < 0x20 && c != '\t' && c != '\n') || byte == 0x7F || c1) {
      html += "&#xFFFD;";
      at += c1 ? 1 : 0;
      continue;
    }
    switch (c) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      case '\'':
        html += "&#39;";
        break;
      default:
        html += c;
    }
  }
  return html;
}

std::string storeHtml(std::string_view windows1252) {
  while (!windows1252.empty() && windows1252.back() == ' ') windows1252.remove_suffix(1);
  return htmlEscaped(windows1252ToUtf8(windows1252));
}

std::string priceHtml(SharePrice price) { return price == 0 ? "-" : storeHtml(priceText(price)) + "p"; }

std::string signedFigure(std::string_view windows1252) {
  const std::string text = storeHtml(windows1252);
  if (windows1252.starts_with('+')) return "<span class=\"up\">" + text + "</span>";
  if (windows1252.starts_with('-')) return "<span class=\"down\">" + text + "</span>";
  return text;
}

}  // namespace tarnwick::report
