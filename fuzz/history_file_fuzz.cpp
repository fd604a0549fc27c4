// The price history an investor downloads from anywhere: a CSV file read by the import.
//
// Input: one byte of choices, then the file's text. The first byte modulo 3 is the date
// order given for a file that does not settle its own (none, day first, month first).
//
// Every row kept names a share of the file, lies on a weekday in the years the prices file
// holds, and has a price; a file whose order is left open keeps no rows; every problem
// names a line of the file (or none). The unit slips found in each share's prices lie
// inside them, in order, and do not overlap.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/store/price_text.h"
#include "feed/history/history_file.h"
#include "feed/import/unit_slips.h"
#include "fuzz_support.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto order = history::DateOrder(data[0] % 3);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const history::HistoryFile file = history::readHistoryFile("fuzz.csv", text, order);

  // Lines end in LF, or in CR alone in a file without LF.
  const char lineEnd = text.find('\n') == std::string_view::npos ? '\r' : '\n';
  int lines = 1;
  for (const char c : text) lines += c == lineEnd;
  for (const importer::ImportProblem& problem : file.problems.first())
    FUZZ_CHECK(problem.line >= 0 && problem.line <= lines && !problem.message.empty());
  if (file.orderUndecided) FUZZ_CHECK(file.rows.empty() && order == history::DateOrder::Undecided);

  std::vector<std::vector<history::ExactPrice>> pricesOf(file.shares.size());
  for (const history::HistoryRow& row : file.rows) {
    FUZZ_CHECK(row.share < file.shares.size());
    FUZZ_CHECK(row.line >= 2 && row.line <= lines);
    FUZZ_CHECK(row.price.digits != 0);
    const CalendarDate date = marketDateParts(row.date);
    FUZZ_CHECK(isCalendarDate(date.year, date.month, date.day) && isWeekday(date));
    FUZZ_CHECK(date.year >= history::FirstStoredYear && date.year <= history::LastStoredYear);
    history::quarterPence(row.price);
    pricesOf[row.share].push_back(row.price);
  }
  for (const auto& prices : pricesOf) {
    std::size_t after = 0;
    for (const importer::SlipRun& run : importer::findUnitSlips(prices)) {
      FUZZ_CHECK(run.first >= after && run.first >= 1 && run.first <= run.last && run.last + 1 < prices.size());
      after = run.last + 1;
    }
  }
  return 0;
}
