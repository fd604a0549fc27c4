#include "feed/history/history_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>

#include "core/store/price_text.h"
#include "core/text/ascii.h"
#include "core/text/windows1252.h"
#include "feed/csv/csv_fields.h"
#include "feed/csv/price_csv.h"
#include "feed/history/history_header.h"
#include "feed/import/share_names.h"

namespace tarnwick::history {
namespace {

using importer::ImportProblem;

struct TransparentHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The shares of a many-share file by name; rows of one share usually follow each other,
// so the last one found is tried first.
class ShareIndex {
 public:
  explicit ShareIndex(std::vector<HistoryShare>& shares) : shares_(shares) {}

  std::uint32_t indexOf(std::string_view name, int line) {
    if (!shares_.empty() && shares_[last_].name == name) return last_;
    auto found = indices_.find(name);
    if (found == indices_.end()) {
      found = indices_.emplace(std::string(name), std::uint32_t(shares_.size())).first;
      shares_.push_back({std::string(name), line, false});
    }
    last_ = found->second;
    return last_;
  }

 private:
  std::vector<HistoryShare>& shares_;
  std::unordered_map<std::string, std::uint32_t, TransparentHash, std::equal_to<>> indices_;
  std::uint32_t last_ = 0;
};

// A numeric date as its fields were written: "30/2/2024".
std::string writtenDate(const HistoryDate& date) {
  return std::to_string(date.first) + "/" + std::to_string(date.second) + "/" + std::to_string(date.year);
}

// A row read but for its date, which waits for the file's order of day and month.
struct PendingRow {
  HistoryRow row;
  HistoryDate date;
};

// Reads the dates of the file and remembers what they say of its order.
class DateColumn {
 public:
  // The date of the text; the last one is kept, as a file of many shares repeats it.
  std::optional<HistoryDate> read(std::string_view text, int line) {
    if (text != lastText_) {
      lastText_.assign(text);
      last_ = readHistoryDate(text);
      if (last_) notice(*last_, text, line);
    }
    return last_;
  }
  DateOrder shown() const { return shown_; }
  bool anySwappable() const { return !swappableExample_.empty(); }
  const std::string& swappableExample() const { return swappableExample_; }
  // The lines of a day-first and a month-first date when the file has both.
  std::optional<std::string> conflict() const { return conflict_; }

 private:
  void notice(const HistoryDate& date, std::string_view text, int line) {
    if (!date.swappable) return;
    if (swappableExample_.empty()) swappableExample_.assign(text);
    const DateOrder order = orderShownBy(date);
    if (order == DateOrder::Undecided) return;
    if (shown_ == DateOrder::Undecided) {
      shown_ = order;
      shownBy_ = "\"" + std::string(text) + "\" (line " + std::to_string(line) + ")";
    } else if (order != shown_ && !conflict_) {
      conflict_ = "check the dates of this file: " + shownBy_ + " has the " +
                  (shown_ == DateOrder::DayFirst ? "day" : "month") + " first and \"" + std::string(text) +
                  "\" (line " + std::to_string(line) + ") the " + (order == DateOrder::DayFirst ? "day" : "month") +
                  " first";
    }
  }

  std::string lastText_ = "\n";  // no field holds a line end
  std::optional<HistoryDate> last_;
  DateOrder shown_ = DateOrder::Undecided;
  std::string shownBy_, swappableExample_;
  std::optional<std::string> conflict_;
};

// Why a date read from a file is no market day the prices file can hold; nullopt when it is one.
std::optional<std::string> dayProblem(std::string_view written, bool swappable,
                                      const std::optional<CalendarDate>& date) {
  if (!date) return "give a day that exists: \"" + std::string(written) + "\" names none";
  if (date->year < FirstStoredYear)
    return "leave out the rows before " + std::to_string(FirstStoredYear) + ": " + isoDateText(*date) +
           " lies before the first year the prices file holds";
  if (date->year > LastStoredYear)
    return "leave out the rows after " + std::to_string(LastStoredYear) + ": " + isoDateText(*date) +
           " lies after the last year the prices file holds";
  if (isWeekday(*date)) return std::nullopt;
  // A market trades on weekdays only: a Saturday or Sunday is a date read in the wrong
  // order, or a file that is not a market's.
  const std::string day = std::string(weekdayName(*date));
  if (!swappable)
    return "leave out the rows of weekends: " + isoDateText(*date) + " is a " + day + ", when markets do not trade";
  return "check the order of day and month in this file: \"" + std::string(written) + "\" reads as " +
         isoDateText(*date) + ", a " + day + ", when markets do not trade";
}

// Turns the pending rows into rows, now that the order of the file's dates is known.
void settleDates(const std::filesystem::path& file, const std::vector<PendingRow>& pending, DateOrder order,
                 HistoryFile& history) {
  for (const PendingRow& entry : pending) {
    const auto date = calendarDate(entry.date, order);
    if (const auto problem = dayProblem(writtenDate(entry.date), true, date)) {
      history.problems.add({file, entry.row.line, *problem});
      continue;
    }
    history.rows.push_back(entry.row);
    history.rows.back().date = makeMarketDate(*date);
  }
}

}  // namespace

void UnitEvidence::add(const UnitEvidence& other) {
  if (notPence.empty()) notPence = other.notPence;
  if (notPounds.empty()) notPounds = other.notPounds;
  prices += other.prices;
  under20 += other.under20;
  fineUnder20 += other.fineUnder20;
  if (fineExample.empty()) fineExample = other.fineExample;
}

namespace {

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Lines above the header that sites put there ("Historical prices for VOD.L").
constexpr int MostTitleLines = 10;

// The decimal mark of a file separated by other than commas, from what its closes show;
// nullopt, with the problem, when they show both or leave it open.
std::optional<DecimalMark> settleDecimalMark(std::string_view rows, const HistoryLayout& layout, int firstLine,
                                             std::string& problem) {
  priced::CsvFields fields;
  std::optional<PriceExample> point, comma, open;
  for (int line = firstLine; !rows.empty(); ++line) {
    if (!fields.split(priced::takeLine(rows), layout.separator) || fields.size() <= layout.close) continue;
    const std::string_view close = fields[layout.close];
    switch (decimalMarkShownBy(close)) {
      case DecimalMarkShown::Point:
        if (!point) point = PriceExample{std::string(close), line};
        break;
      case DecimalMarkShown::Comma:
        if (!comma) comma = PriceExample{std::string(close), line};
        break;
      case DecimalMarkShown::Open:
        if (!open) open = PriceExample{std::string(close), line};
        break;
      case DecimalMarkShown::Nothing:
        break;
    }
    if (point && comma) {
      problem = "write the closes with one decimal mark: " + inQuotes(comma->text) + " (line " +
                std::to_string(comma->line) + ") has a decimal comma and " + inQuotes(point->text) + " (line " +
                std::to_string(point->line) + ") a decimal point";
      return std::nullopt;
    }
  }
  if (comma) return DecimalMark::Comma;
  if (point || !open) return DecimalMark::Point;
  problem = "write the close " + inQuotes(open->text) + " (line " + std::to_string(open->line) +
            ") with its decimals (such as " + open->text + (open->text.find(',') != std::string::npos ? ".00" : ",00") +
            "): it reads as a whole number with a thousands separator or as three decimals, and no other close of "
            "the file tells which";
  return std::nullopt;
}

// True when a price's decimals past the second are the noise of a single-precision float
// printed in full ("569.799988" for 569.80), as data sites write prices in pence: no sign
// of pounds. Such a float is within 6e-8 of its value; printing adds up to 5e-7.
bool isFloatNoise(double value) { return std::abs(value - std::round(value * 100) / 100) <= value * 1.2e-7 + 1e-6; }

// The sign of a price in pounds read as pence, or in pence read as pounds.
void noticeUnitForm(const PriceField& price, std::string_view written, int line, UnitEvidence& units) {
  if (price.pennyFraction) {
    if (units.notPounds.empty()) units.notPounds = {std::string(written), line};
    return;
  }
  const double value = price.value.approximate();
  ++units.prices;
  if (value < 20) {
    ++units.under20;
    if (price.decimals > 2 && units.fineUnder20++ == 0) units.fineExample = {std::string(written), line};
    return;
  }
  if (price.decimals > 2 && units.notPence.empty() && !isFloatNoise(value))
    units.notPence = {std::string(written), line};
  if (value > 160 && units.notPounds.empty() && !storedPrice(price.value.timesHundred()))
    units.notPounds = {std::string(written), line};
}

// The latest rows of a long file of one share whose rows run oldest first, so that a
// reader that keeps only the latest market days need not read twenty years of them.
struct LatestRows {
  std::string_view tail;  // from the first of them to the end
  int skippedLines = 0;
  MarketDate earliest = 0;  // of the file's first row
};

// The line ends in the text, sixteen bytes at a time: twenty years of rows are counted for
// their line numbers without being read.
std::size_t countNewlines(std::string_view text) {
  using Bytes = unsigned char __attribute__((vector_size(16)));
  const Bytes newlines = {'\n', '\n', '\n', '\n', '\n', '\n', '\n', '\n',
                          '\n', '\n', '\n', '\n', '\n', '\n', '\n', '\n'};
  std::size_t count = 0, at = 0;
  while (at + 16 <= text.size()) {
    Bytes found = {};  // per lane, up to 255 newlines
    for (int block = 0; block < 255 && at + 16 <= text.size(); ++block, at += 16) {
      Bytes chunk;
      std::memcpy(&chunk, text.data() + at, 16);
      found -= (Bytes)(chunk == newlines);  // a lane that matches is all ones: -1
    }
    for (int lane = 0; lane < 16; ++lane) count += found[lane];
  }
  for (; at < text.size(); ++at) count += text[at] == '\n';
  return count;
}

// The share and date of the line: nullopt when either does not read plainly (a date in
// an order the file must settle included).
std::optional<std::pair<std::string, MarketDate>> shareAndDate(std::string_view line, const HistoryLayout& layout) {
  priced::CsvFields fields;
  if (!fields.split(line, layout.separator) || fields.size() != layout.fields) return std::nullopt;
  const auto date = readHistoryDate(fields[layout.date]);
  if (!date || date->swappable) return std::nullopt;
  const auto day = calendarDate(*date, DateOrder::Undecided);
  if (!day || day->year < FirstStoredYear || day->year > LastStoredYear) return std::nullopt;
  return std::pair{std::string(layout.name ? fields[*layout.name] : std::string_view()), makeMarketDate(*day)};
}

std::optional<LatestRows> latestRowsOf(std::string_view rows, const HistoryLayout& layout, std::size_t wanted) {
  // Worth it only when most of the file lies before them: the search stops once the rows
  // found take a quarter of it.
  std::size_t lineEnd = rows.size(), start = rows.size();
  for (std::size_t counted = 0; counted < wanted;) {
    if (lineEnd == 0 || 4 * (rows.size() - lineEnd) > rows.size()) return std::nullopt;
    const void* found = memrchr(rows.data(), '\n', lineEnd);
    if (!found) return std::nullopt;  // too few rows to leave any out
    const std::size_t newline = std::size_t(static_cast<const char*>(found) - rows.data());
    std::string_view line = rows.substr(newline + 1, lineEnd - newline - 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!priced::trimBlanks(line).empty()) {
      ++counted;
      start = newline + 1;
    }
    lineEnd = newline;
  }
  std::string_view rest = rows;
  std::string_view first = priced::takeLine(rest);
  while (priced::trimBlanks(first).empty() && !rest.empty()) first = priced::takeLine(rest);
  const std::string_view before = rows.substr(0, start - 1);  // without the newline
  std::string_view previous = before.substr(before.rfind('\n') + 1);
  if (previous.ends_with('\r')) previous.remove_suffix(1);
  std::string_view tail = rows.substr(start);
  const std::string_view firstOfTail = priced::takeLine(tail);
  std::string_view last = rows.substr(0, rows.find_last_not_of("\r\n") + 1);
  last = last.substr(last.rfind('\n') + 1);
  const auto f = shareAndDate(first, layout), p = shareAndDate(previous, layout);
  const auto t = shareAndDate(firstOfTail, layout), l = shareAndDate(last, layout);
  if (!f || !p || !t || !l) return std::nullopt;
  const bool oneShare = f->first == p->first && p->first == t->first && t->first == l->first;
  const bool oldestFirst = f->second <= p->second && p->second < t->second && t->second <= l->second;
  if (!oneShare || !oldestFirst) return std::nullopt;
  return LatestRows{rows.substr(start), int(countNewlines(rows.substr(0, start))), f->second};
}

PriceMark markOf(UnitWord unit) {
  return unit == UnitWord::Pence ? PriceMark::Pence : unit == UnitWord::Pounds ? PriceMark::Pounds : PriceMark::None;
}

std::string onlyPenceAndPounds() { return "only prices in pence (GBX, GBp) and pounds (GBP, \xC2\xA3) are stored"; }

}  // namespace

HistoryFile readHistoryFile(const std::filesystem::path& file, std::string_view text, DateOrder order,
                            std::size_t latestRows) {
  HistoryFile history;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::string_view wholeText = text;
  int lineNumber = 1;
  auto fail = [&history, &file, &lineNumber](std::string message) {
    history.problems.add({file, lineNumber, std::move(message)});
  };

  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
    const std::string utf8 = utf16ToUtf8(text);
    return readHistoryFile(file, utf8, order, latestRows);
  }
  // A spreadsheet's "CSV (Macintosh)" ends its lines with CR alone.
  if (text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos) {
    std::string lines(text);
    std::replace(lines.begin(), lines.end(), '\r', '\n');
    return readHistoryFile(file, lines, order, latestRows);
  }
  // The header, after any title lines a site puts above it.
  const std::string_view firstLine = text.substr(0, text.find('\n'));
  std::optional<HistoryLayout> found;
  for (int line = 1; !found && line <= MostTitleLines + 1 && !text.empty(); ++line) {
    lineNumber = line;
    found = readHistoryHeader(priced::takeLine(text));
  }
  if (!found) {
    lineNumber = 1;
    history.noPriceColumns = true;
    fail(headerProblem(firstLine.ends_with('\r') ? firstLine.substr(0, firstLine.size() - 1) : firstLine));
    return history;
  }
  const HistoryLayout& layout = *found;
  if (layout.closeUnit == UnitWord::Other) {
    fail("leave out this file or convert its prices: its closes are in " + layout.closeUnitText + " (the column " +
         inQuotes(layout.closeHeader) + "), and " + onlyPenceAndPounds());
    return history;
  }
  DecimalMark decimalMark = DecimalMark::Point;  // a file separated by commas has no decimal comma
  if (layout.separator != ',') {
    std::string problem;
    const auto mark = settleDecimalMark(text, layout, lineNumber + 1, problem);
    if (!mark) {
      fail(problem);
      return history;
    }
    decimalMark = *mark;
  }
  const PriceMark headerUnit = markOf(layout.closeUnit);
  if (headerUnit != PriceMark::None) {
    history.declared = headerUnit;
    history.declaredBy = "the column " + inQuotes(layout.closeHeader);
  }

  if (latestRows > 0)
    if (const auto latest = latestRowsOf(text, layout, latestRows)) {
      text = latest->tail;
      lineNumber += latest->skippedLines;
      history.skippedFrom = latest->earliest;
    }

  ShareIndex shares(history.shares);
  if (!layout.name) history.shares.push_back({importer::nameOfFile(file), 0, true});
  DateColumn dates;
  std::vector<PendingRow> pending;
  priced::CsvFields fields;
  std::optional<PriceMark> currencyThroughout;  // the one currency of every row, if they agree
  std::string firstCurrency;
  while (!text.empty()) {
    ++lineNumber;
    const std::string_view line = priced::takeLine(text);
    if (priced::trimBlanks(line).empty()) continue;
    if (!fields.split(line, layout.separator)) {
      fail("close the quoted field: a quote is not closed properly");
      continue;
    }
    if (fields.allEmpty()) continue;
    if (fields.size() != layout.fields) {
      fail("give each row the header's " + std::to_string(layout.fields) + " fields (separated by " +
           priced::separatorName(layout.separator) + "): this one has " + std::to_string(fields.size()) +
           (fields.size() > layout.fields && layout.separator == ','
                ? "; a price with a decimal comma needs quotes, or a file separated by ; or tabs"
                : ""));
      continue;
    }
    PriceMark declared = headerUnit;
    if (layout.currency && headerUnit == PriceMark::None) {
      const std::string_view currency = fields[*layout.currency];
      const UnitWord unit = unitNamed(currency);
      if (!currency.empty() && unit != UnitWord::Pence && unit != UnitWord::Pounds) {
        fail("leave out the rows in other currencies: this one is in " + inQuotes(currency) + ", and " +
             onlyPenceAndPounds());
        continue;
      }
      declared = markOf(unit);
      if (!currencyThroughout) {
        currencyThroughout = declared;
        firstCurrency = currency;
      } else if (*currencyThroughout != declared) {
        currencyThroughout = PriceMark::None;
      }
    }
    // A quoted field keeps the blanks inside its quotes; a name or date does not.
    const std::uint32_t share = layout.name ? shares.indexOf(priced::trimBlanks(fields[*layout.name]), lineNumber) : 0;
    const std::string_view dateText = priced::trimBlanks(fields[layout.date]);
    const auto date = dates.read(dateText, lineNumber);
    if (!date) {
      fail("the date \"" + std::string(dateText) +
           "\" does not read; write dates as 2026-12-16, 16/12/2026, 12/16/2026, 16.12.2026, 16 Dec 2026 or "
           "Dec 16, 2026");
      continue;
    }
    const std::string_view closeText = fields[layout.close];
    const PriceField price = readPriceField(closeText, decimalMark);
    if (price.kind == PriceField::Kind::Refused) {
      fail("correct the close: " + price.problem);
      continue;
    }
    if (price.kind == PriceField::Kind::None || price.value.digits == 0) continue;
    if (price.mark == PriceMark::None && declared == PriceMark::None) {
      ++history.undeclaredPrices;
      noticeUnitForm(price, closeText, lineNumber, history.units);
    }
    const HistoryRow row{share, 0, price.mark, declared, lineNumber, price.value};
    if (date->swappable) {
      pending.push_back({row, *date});
      continue;
    }
    const auto day = calendarDate(*date, DateOrder::Undecided);
    if (const auto problem = dayProblem(dateText, false, day)) {
      fail(*problem);
      continue;
    }
    history.rows.push_back(row);
    history.rows.back().date = makeMarketDate(*day);
  }
  // Too many rows of the tail without a price to hold the latest market days: the whole
  // file, after all.
  if (history.skippedFrom != 0 && history.rows.size() + pending.size() <= std::size_t(DayCount))
    return readHistoryFile(file, wholeText, order, 0);
  if (currencyThroughout && *currencyThroughout != PriceMark::None && history.undeclaredPrices == 0) {
    history.declared = *currencyThroughout;
    history.declaredBy = "the currency " + inQuotes(firstCurrency);
  }

  if (const auto conflict = dates.conflict()) {
    history.problems.add({file, 0, *conflict});
    return history;
  }
  DateOrder settled = dates.shown();
  if (settled == DateOrder::Undecided && dates.anySwappable()) {
    if (order == DateOrder::Undecided) {
      history.orderUndecided = true;
      history.rows.clear();
      history.orderExample = dates.swappableExample();
      return history;
    }
    settled = order;
  }
  settleDates(file, pending, settled, history);
  return history;
}

}  // namespace tarnwick::history
