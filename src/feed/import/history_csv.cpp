/*
 * Reads a CSV price history into a HistoryFile with one price unit, given by the caller.
 * readHistoryCsv drops a byte-order mark and finds the Date, Close and optional name columns with
 * layoutOf. It then reads each later line: the share through ShareIndex or the file's own name,
 * the date through readHistoryDate with range and weekend checks, and the close through
 * priced::readPrice. A bad row adds a problem and is skipped, so later rows are still checked.
 */
#include "feed/import/history_csv.h"

#include <algorithm>
#include <array>
#include <functional>
#include <unordered_map>

#include "core/text/calendar.h"

namespace tarnwick::importer {
namespace {

using priced::PriceUnit;

// Only ASCII capitals are folded, so the second argument must already be lower case.
bool sameWordIgnoringCase(std::string_view text, std::string_view lowerCaseWord) {
  return text.size() == lowerCaseWord.size() &&
         std::equal(text.begin(), text.end(), lowerCaseWord.begin(),
                    [](char a, char b) { return (a >= 'A' && a <= 'Z' ? char(a + 32) : a) == b; });
}

// The first column whose trimmed text matches wins.
std::optional<std::size_t> columnNamed(const std::vector<std::string>& header, std::string_view lowerCaseWord) {
  for (std::size_t column = 0; column < header.size(); ++column)
    if (sameWordIgnoringCase(priced::trimBlanks(header[column]), lowerCaseWord)) return column;
  return std::nullopt;
}

struct Layout {
  std::size_t date = 0, close = 0;
  std::optional<std::size_t> name;  // the many-share layout's name column
  // One past the highest column used. For example, date 0, symbol 1 and close 4 need 5 fields, and
  // a row may carry more than the header.
  std::size_t fieldsNeeded = 0;
};

// A file may name a share in more than one way (a company name beside its symbol); the
// symbol is what the prices file's short names are made of.
constexpr std::array<std::string_view, 3> NameColumns = {"symbol", "ticker", "name"};

std::optional<Layout> layoutOf(const std::vector<std::string>& header) {
  const auto date = columnNamed(header, "date");
  const auto close = columnNamed(header, "close");
  if (!date || !close) return std::nullopt;
  Layout layout{*date, *close, std::nullopt, std::max(*date, *close) + 1};
  // The first of NameColumns present is used, so Symbol beats Ticker and Name whatever their
  // positions.
  for (const std::string_view word : NameColumns)
    if (const auto column = columnNamed(header, word)) {
      layout.name = column;
      layout.fieldsNeeded = std::max(layout.fieldsNeeded, *column + 1);
      break;
    }
  return layout;
}

// The file's name without ".csv" (in any case).
std::string shareNamedByFile(const std::filesystem::path& file) {
  const std::string fileName = file.filename().string();
  std::string_view name = fileName;
  // Only names longer than four characters lose the suffix: "VOD.CSV" gives "VOD", while ".csv"
  // stays whole.
  if (name.size() > 4 && sameWordIgnoringCase(name.substr(name.size() - 4), ".csv")) name.remove_suffix(4);
  return std::string(priced::trimBlanks(name));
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

  // A run of rows for one share is answered by the last_ check without hashing. A new name is
  // appended with the line it first appears on. last_ is read only once shares_ holds a share.
  std::uint32_t indexOf(std::string_view name, int line) {
    if (!shares_.empty() && shares_[last_].name == name) return last_;
    auto found = indices_.find(name);
    if (found == indices_.end()) {
      found = indices_.emplace(std::string(name), std::uint32_t(shares_.size())).first;
      shares_.push_back({std::string(name), line});
    }
    last_ = found->second;
    return last_;
  }

 private:
  std::vector<HistoryShare>& shares_;
  // The transparent hash and equal_to<> let find take a string_view without building a string.
  std::unordered_map<std::string, std::uint32_t, TransparentHash, std::equal_to<>> indices_;
  std::uint32_t last_ = 0;
};

// A market trades on weekdays only: a Saturday or Sunday in a history is a date read with
// day and month swapped, or a file that is not a market's. Nullopt on a weekday.
std::optional<std::string> weekendProblem(std::string_view text, const CalendarDate& date) {
  if (!isWeekend(date)) return std::nullopt;
  const std::string day = std::string("a ") + weekdayName(date);
  // An ISO date cannot have day and month swapped, so its message only asks to drop weekend rows.
  if (parseIsoDate(text))
    return "leave out the rows of weekends: " + isoDateText(date) + " is " + day + ", when markets do not trade";
  return "check that this file's dates are day/month/year: \"" + std::string(text) + "\" reads as " +
         isoDateText(date) + ", " + day + ", when markets do not trade";
}

std::string dateProblem(std::string_view text, const std::optional<CalendarDate>& date) {
  if (!date)
    return "the date \"" + std::string(text) + "\" does not read; dates are YYYY-MM-DD or day/month/year (7/3/2005)";
  if (date->year < FirstStoredYear)
    return "the date " + isoDateText(*date) + " lies before " + std::to_string(FirstStoredYear) +
           ", the first year the prices file holds";
  // Only unread or out-of-range dates reach this function, so a readable date not before
  // FirstStoredYear must lie after LastStoredYear.
  return "the date " + isoDateText(*date) + " lies after " + std::to_string(LastStoredYear) +
         ", the last year the prices file holds";
}

}  // namespace

std::optional<CalendarDate> readHistoryDate(std::string_view text) {
  if (const auto iso = parseIsoDate(text)) return iso;
  const auto fields = dayMonthYearFields(text);
  // A day/month/year date needs a four-digit year and a real calendar day: "7/3/2005" reads, but
  // "7/3/05" and "31/2/2005" do not.
  if (!fields || fields->yearDigits != 4 || !isCalendarDate(fields->year, fields->month, fields->day))
    return std::nullopt;
  return CalendarDate{fields->year, fields->month, fields->day};
}

HistoryFile readHistoryCsv(const std::filesystem::path& file, std::string_view text, PriceUnit unit) {
  HistoryFile history;
  // Dropped before the header is taken, so it does not become part of the first column's name.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int lineNumber = 1;
  // lineNumber is captured by reference, so each problem carries the line being read at the time
  // it is added.
  auto fail = [&history, &file, &lineNumber](std::string message) {
    history.problems.add({file, lineNumber, std::move(message)});
  };

  std::vector<std::string> fields;
  const std::string_view headerLine = priced::takeLine(text);
  std::optional<Layout> layout;
  // A header that does not split is treated like one that lacks the columns.
  if (priced::splitFields(headerLine, fields)) layout = layoutOf(fields);
  if (!layout) {
    fail(
        "the header names neither Date and Close columns (one share per file, named by the file) nor Date, "
        "Name (or Symbol or Ticker) and Close columns (many shares per file)");
    return history;
  }

  ShareIndex shares(history.shares);
  if (!layout->name) shares.indexOf(shareNamedByFile(file), 0);
  while (!text.empty()) {
    // Counts every line, blank ones included, so problems point at the file's real line numbers.
    ++lineNumber;
    const std::string_view line = priced::takeLine(text);
    if (priced::trimBlanks(line).empty()) continue;
    if (!priced::splitFields(line, fields)) {
      fail("a quoted field is not closed properly");
      continue;
    }
    if (fields.size() < layout->fieldsNeeded) {
      fail("the row has " + std::to_string(fields.size()) + " fields where the header asks for " +
           std::to_string(layout->fieldsNeeded));
      continue;
    }
    const std::uint32_t share =
        layout->name ? shares.indexOf(priced::trimBlanks(fields[*layout->name]), lineNumber) : 0;
    const std::string_view dateText = priced::trimBlanks(fields[layout->date]);
    const auto date = readHistoryDate(dateText);
    // Years outside FirstStoredYear to LastStoredYear are refused, because the market date cannot
    // hold them.
    if (!date || date->year < FirstStoredYear || date->year > LastStoredYear) {
      fail(dateProblem(dateText, date));
      continue;
    }
    if (auto weekend = weekendProblem(dateText, *date)) {
      fail(std::move(*weekend));
      continue;
    }
    const priced::PriceReading price = priced::readPrice(fields[layout->close], unit);
    if (!price.price) {
      fail("the close " + price.problem);
      continue;
    }
    // A zero close is dropped without a problem, so no stored row has a price of 0.
    if (*price.price != 0) history.rows.push_back({share, makeMarketDate(*date), *price.price, lineNumber});
  }
  return history;
}

}  // namespace tarnwick::importer
