#include "tools/scan/scan_history.h"

#include <charconv>
#include <cstdio>

#include "core/analysis/market_lists.h"
#include "core/graph/graph_model.h"
#include "core/store/price_text.h"
#include "core/text/windows1252.h"
#include "tools/scan/scan_lists.h"

namespace tarnwick::scan {

namespace {

constexpr std::string_view MarketAverageName = "AllShareAvg";

std::string_view withoutTrailingBlanks(std::string_view text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);  // npos + 1 == 0: all blanks
}

// The letters of Windows-1252 folded to capitals: a-z, the accented small letters
// 0xE0-0xFE (but the division sign 0xF7), and the small s, oe and z with caron and y
// with diaeresis.
std::string folded(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) || byte == 0x9A ||
        byte == 0x9C || byte == 0x9E)
      c = char(byte - 0x20 + (byte >= 0x9A && byte <= 0x9E ? 0x10 : 0));
    else if (byte == 0xFF)
      c = char(0x9F);
  }
  return result;
}

}  // namespace

std::optional<HistoryTarget> findHistoryTarget(const PriceStore& store, std::string_view name) {
  const std::string typed(withoutTrailingBlanks(name));
  const std::string wanted = utf8ToWindows1252(typed).value_or(typed);
  const std::string wantedFolded = folded(wanted);
  if (wantedFolded == folded(MarketAverageName)) return HistoryTarget{true, 0};

  std::optional<HistoryTarget> caseless;
  for (int slot = 0; slot < store.ShareCount(); ++slot) {
    const std::string slotName = shareName(store, slot);
    const std::string_view stored = withoutTrailingBlanks(slotName);
    if (stored == wanted) return HistoryTarget{false, slot};
    if (!caseless && folded(stored) == wantedFolded) caseless = HistoryTarget{false, slot};
  }
  return caseless;
}

std::vector<std::string> historyLines(const PriceStore& store, const HistoryTarget& target,
                                      const ScanOptions& options) {
  GraphRequest request;
  request.months = options.graphMonths;
  request.marketAverage = target.marketAverage;
  request.share = target.slot;
  request.periods = periodsOf(options.average1, options.average2);
  request.type = options.averageType;
  const std::vector<float> market =
      target.marketAverage ? allShareAverage(store, Scope::AllShares, pennyFlags(store)) : std::vector<float>{};
  const GraphModel model = calculateGraph(store, market, request);

  std::vector<std::string> lines{"date,price,average1,average2"};
  for (int day = model.series.FirstShownDay; day < DayCount; ++day) {
    std::string line = isoDateText(store.DayDates[std::size_t(day)]) + "," + tickLabel(model.value(0, day));
    // An average is written where the graph draws it: from its first drawn day, and
    // only in a slot in use.
    for (int slot = 1; slot <= 2; ++slot) {
      line += ',';
      if (day >= model.firstDrawnDay(slot)) line += tickLabel(model.value(slot, day));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace tarnwick::scan
