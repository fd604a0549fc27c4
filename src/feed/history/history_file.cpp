#include "feed/history/history_file.h"

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>

#include "core/store/price_text.h"
#include "core/text/ascii.h"
#include "feed/csv/price_csv.h"
#include "feed/import/share_names.h"

namespace tarnwick::history {
namespace {

using importer::ImportProblem;

// The header word in small letters without blanks: " Adj Close " is "adjclose".
std::string headerWord(std::string_view text) {
  std::string word;
  for (const char c : text)
    if (c != ' ' && c != '\t') word.push_back(asciiLower(c));
  return word;
}

struct Layout {
  std::size_t date = 0, close = 0;
  std::optional<std::size_t> name;
  std::size_t fieldsNeeded = 0;
};

std::optional<std::size_t> firstColumnNamed(const std::vector<std::string>& words,
                                            std::initializer_list<std::string_view> names) {
  for (const std::string_view name : names)
    for (std::size_t column = 0; column < words.size(); ++column)
      if (words[column] == name) return column;
  return std::nullopt;
}

std::optional<Layout> layoutOf(const std::vector<std::string>& header) {
  std::vector<std::string> words;
  for (const std::string& field : header) words.push_back(headerWord(field));
  const auto date = firstColumnNamed(words, {"date"});
  const auto close = firstColumnNamed(words, {"close", "price", "last", "close/last"});
  if (!date || !close) return std::nullopt;
  Layout layout{*date, *close, firstColumnNamed(words, {"symbol", "ticker", "code", "name"}), 0};
  layout.fieldsNeeded = std::max({*date, *close, layout.name.value_or(0)}) + 1;
  return layout;
}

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

// The fields of one CSV line as views into it, blanks around them dropped: a quoted
// field's view lies inside its quotes, and one holding a doubled quote is unescaped into
// storage of its own. Reading a history line by line then copies next to nothing.
class FieldViews {
 public:
  // False for an unclosed quote or text after a closing quote.
  bool split(std::string_view line) {
    views_.clear();
    unescaped_.clear();
    std::size_t i = 0;
    while (true) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      if (i < line.size() && line[i] == '"') {
        if (!splitQuoted(line, i)) return false;
      } else {
        const std::size_t end = std::min(line.find(',', i), line.size());
        views_.push_back(priced::trimBlanks(line.substr(i, end - i)));
        i = end;
      }
      if (i >= line.size()) return true;
      ++i;  // the comma
    }
  }
  std::size_t size() const { return views_.size(); }
  std::string_view operator[](std::size_t index) const { return views_[index]; }

 private:
  // The quoted field at `i`, leaving `i` at the comma after it or the end of the line.
  bool splitQuoted(std::string_view line, std::size_t& i) {
    const std::size_t start = ++i;
    bool doubled = false;
    while (true) {
      const std::size_t quote = line.find('"', i);
      if (quote == std::string_view::npos) return false;
      if (quote + 1 < line.size() && line[quote + 1] == '"') {
        doubled = true;
        i = quote + 2;
        continue;
      }
      i = quote;
      break;
    }
    std::string_view field = line.substr(start, i - start);
    if (doubled) {
      std::string& text = unescaped_.emplace_back();
      for (std::size_t at = 0; at < field.size(); ++at) {
        text.push_back(field[at]);
        if (field[at] == '"') ++at;
      }
      field = text;
    }
    views_.push_back(field);
    ++i;  // the closing quote
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return i >= line.size() || line[i] == ',';
  }

  std::vector<std::string_view> views_;
  std::deque<std::string> unescaped_;  // a deque keeps its strings where they are as it grows
};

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
                  "\" (line " + std::to_string(line) + ") the " +
                  (order == DateOrder::DayFirst ? "day" : "month") + " first";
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
  if (!isWeekend(*date)) return std::nullopt;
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
  prices += other.prices;
  under20 += other.under20;
  fineUnder20 += other.fineUnder20;
  if (example.empty()) {
    example = other.example;
    exampleLine = other.exampleLine;
  }
}

HistoryFile readHistoryFile(const std::filesystem::path& file, std::string_view text, DateOrder order) {
  HistoryFile history;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int lineNumber = 1;
  auto fail = [&history, &file, &lineNumber](std::string message) {
    history.problems.add({file, lineNumber, std::move(message)});
  };

  std::vector<std::string> header;
  std::optional<Layout> layout;
  if (priced::splitFields(priced::takeLine(text), header)) layout = layoutOf(header);
  if (!layout) {
    fail(
        "name the columns in the first line: it needs a Date column and a Close (or Price, Last or Close/Last) "
        "column, and for many shares in one file a Symbol, Ticker, Code or Name column");
    return history;
  }

  ShareIndex shares(history.shares);
  if (!layout->name) history.shares.push_back({importer::nameOfFile(file), 0, true});
  DateColumn dates;
  std::vector<PendingRow> pending;
  FieldViews fields;
  while (!text.empty()) {
    ++lineNumber;
    const std::string_view line = priced::takeLine(text);
    if (priced::trimBlanks(line).empty()) continue;
    if (!fields.split(line)) {
      fail("close the quoted field: a quote is not closed properly");
      continue;
    }
    if (fields.size() < layout->fieldsNeeded) {
      fail("give the row every column: it has " + std::to_string(fields.size()) + " fields where the header asks for " +
           std::to_string(layout->fieldsNeeded));
      continue;
    }
    const std::uint32_t share =
        layout->name ? shares.indexOf(priced::trimBlanks(fields[*layout->name]), lineNumber) : 0;
    const std::string_view dateText = priced::trimBlanks(fields[layout->date]);
    const auto date = dates.read(dateText, lineNumber);
    if (!date) {
      fail("the date \"" + std::string(dateText) +
           "\" does not read; write dates as 2026-12-16, 16/12/2026, 12/16/2026, 16 Dec 2026 or Dec 16, 2026");
      continue;
    }
    const PriceField price = readPriceField(fields[layout->close]);
    if (price.kind == PriceField::Kind::Refused) {
      fail("correct the close: " + price.problem);
      continue;
    }
    if (price.kind == PriceField::Kind::None || price.value.digits == 0) continue;
    if (price.mark == PriceMark::None) {
      UnitEvidence& units = history.units;
      ++units.prices;
      if (price.value.approximate() < 20) {
        ++units.under20;
        if (price.decimals > 2 && units.fineUnder20++ == 0) {
          units.example = priced::trimBlanks(fields[layout->close]);
          units.exampleLine = lineNumber;
        }
      }
    }
    const HistoryRow row{share, 0, price.mark, lineNumber, price.value};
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
