/*
 * Turns one day's price CSV into a CsvResult. parsePriceCsv takes lines with takeLine and splits
 * each into two fields with CsvFields. readPrice reads the price, and DayPriceList::add resolves
 * and cuts the name, refuses repeats and files the outcome under entries, tooLarge, longNames or
 * errors. parsePenceText reads pence with quarter fractions on its own.
 */
#include "feed/csv/price_csv.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <unordered_map>

#include "core/text/ascii.h"
#include "feed/csv/csv_fields.h"
#include "feed/history/exact_price.h"
#include "feed/import/share_names.h"

namespace tarnwick::priced {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

struct Fraction {
  std::string_view text;
  int quarters;
  bool needsSpaceAfterDigits;  // "11/2" must not read as 1 1/2
};
// Entries are tried in order and the first matching suffix wins; only the slash forms need a blank
// between them and the digits before.
constexpr std::array<Fraction, 9> Fractions = {{
    {"\xC2\xBC", 1, false},
    {"\xC2\xBD", 2, false},
    {"\xC2\xBE", 3, false},
    {"\xBC", 1, false},
    {"\xBD", 2, false},
    {"\xBE", 3, false},
    {"1/4", 1, true},
    {"1/2", 2, true},
    {"3/4", 3, true},
}};

// Decimal places that are a whole number of quarters: ".5", ".50", ".25", ".750", ".0".
std::optional<int> decimalQuarters(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  for (const char c : digits)
    if (!isAsciiDigit(c)) return std::nullopt;
  while (!digits.empty() && digits.back() == '0') digits.remove_suffix(1);
  if (digits.empty()) return 0;
  if (digits == "25") return 1;
  if (digits == "5") return 2;
  if (digits == "75") return 3;
  return std::nullopt;
}

bool hasDigit(std::string_view text) {
  for (const char c : text)
    if (isAsciiDigit(c)) return true;
  return false;
}

}  // namespace

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<SharePrice> parsePenceText(std::string_view text) {
  text = trimBlanks(text);
  if (text.empty() || text == "-") return SharePrice(0);

  int quarters = 0;
  for (const Fraction& fraction : Fractions) {
    if (!text.ends_with(fraction.text)) continue;
    std::string_view rest = text.substr(0, text.size() - fraction.text.size());
    const std::string_view whole = trimBlanks(rest);
    // A slash form glued to digits is refused. For "11/2" the rest is "1", which has no blanks to
    // trim, so it stops here, while "1 1/2" leaves "1 " and goes on with whole "1".
    if (fraction.needsSpaceAfterDigits && !whole.empty() && whole.size() == rest.size()) return std::nullopt;
    quarters = fraction.quarters;
    text = whole;
    break;
  }

  std::string_view whole = text;
  if (const std::size_t dot = text.find('.'); dot != std::string_view::npos) {
    if (quarters != 0) return std::nullopt;  // "12.5½"
    const auto decimals = decimalQuarters(text.substr(dot + 1));
    if (!decimals) return std::nullopt;
    quarters = *decimals;
    whole = text.substr(0, dot);
    if (whole.empty() && dot + 1 == text.size()) return std::nullopt;
  } else if (whole.empty() && quarters == 0) {
    return std::nullopt;
  }

  int pence = 0;
  for (const char c : whole) {
    if (!isAsciiDigit(c)) return std::nullopt;
    pence = pence * 10 + (c - '0');
    // The check runs after every digit, so the count stops at the first digit that takes it past
    // HighestWholePence, long before an int could overflow.
    if (std::uint32_t(pence) > HighestWholePence) return std::nullopt;
  }
  return makePrice(std::uint32_t(pence), std::uint32_t(quarters));
}

PriceReading readPrice(std::string_view text, PriceUnit unit) {
  const history::PriceField field = history::readPriceField(text);
  if (field.kind == history::PriceField::Kind::None) return {SharePrice(0), {}, 0};
  if (field.kind == history::PriceField::Kind::Refused) return {std::nullopt, field.problem, 0};
  std::string quoted = "\"";  // appended to: "\"" + std::string(text) draws a false -Wrestrict from GCC 12
  quoted.append(trimBlanks(text)).append("\"");
  if (field.pennyFraction && unit == PriceUnit::Pounds) return {std::nullopt, quoted + " is not a number", 0};
  // A mark in the text decides the unit, and only an unmarked value follows the caller's unit; any
  // mark other than pounds reads as pence.
  const bool pounds =
      field.mark == history::PriceMark::Pounds || (field.mark == history::PriceMark::None && unit == PriceUnit::Pounds);
  const history::ExactPrice value = pounds ? field.value.timesHundred() : field.value;
  if (const auto stored = history::storedPrice(value)) return {stored, {}, 0};
  // The refused reading still carries the value in quarter pence, which DayPriceList::add lists in
  // tooLarge.
  return {std::nullopt,
          quoted + " is " + std::to_string(HighestWholePence + 1) +
              " pence or more; the prices file holds whole pence in 14 bits",
          history::quarterPence(value)};
}

std::string canonicalName(std::string_view name) {
  // The cut counts bytes, one per Windows-1252 character, and only spaces are trimmed after it, so
  // "ABC  " becomes "ABC".
  name = name.substr(0, std::min<std::size_t>(name.size(), NameWidth));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

std::string_view takeLine(std::string_view& text) {
  const std::size_t end = std::min(text.find('\n'), text.size());
  std::string_view line = text.substr(0, end);
  // The min keeps a last line without a newline from running past the end, and "a\n" yields "a"
  // with no empty line after it.
  text.remove_prefix(std::min(end + 1, text.size()));
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

bool hasControlCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char byte) {
    // Mapping each byte first makes the five undefined bytes, which keep their own values, count
    // as C1 controls.
    const char32_t c = windows1252Character(static_cast<unsigned char>(byte));
    return c < 0x20 || (c >= 0x7F && c < 0xA0);  // C0, DEL and the C1 controls
  });
}

DayPriceList::DayPriceList(const DayNames& names) : names_(names) {}

void DayPriceList::fail(int line, const std::string& message) {
  result_.errors.push_back("line " + std::to_string(line) + ": " + message);
}

void DayPriceList::add(std::string_view rawName, PriceReading price, int line) {
  auto fail = [this, line](const std::string& message) { this->fail(line, message); };
  const importer::ResolvedName resolved = importer::resolveName(rawName, names_.renames, names_.keepSuffix);
  if (!resolved.name) return fail(resolved.problem);
  std::string name = canonicalName(*resolved.name);
  if (name.empty()) return fail("a share has no name");
  // A too-large price becomes price 0 here, so the share still reaches entries without a price
  // while its value is kept in tooLarge.
  if (price.tooLargeQuarters > 0) {
    result_.tooLarge.push_back({name, price.tooLargeQuarters, line});
    price.price = 0;
  }
  if (!price.price) return fail(price.problem);
  // Repeats are found on the canonical name, so names that differ only beyond NameWidth clash,
  // which the message then explains. The first line keeps the name.
  const auto [seen, inserted] = lineOf_.emplace(name, line);
  if (!inserted) {
    return fail(windows1252ToUtf8(name) + " is given twice (first on line " + std::to_string(seen->second) + ")" +
                (resolved.tooLong ? ", names being cut to " + std::to_string(NameWidth) + " characters" : ""));
  }
  // Checked after the repeat test, so a long name is listed only for the line whose entry is kept.
  if (resolved.tooLong)
    result_.longNames.push_back("line " + std::to_string(line) + ": " + std::string(resolved.withoutSuffix));
  result_.entries.push_back({std::move(name), *price.price, line});
}

CsvResult parsePriceCsv(std::string_view text, PriceUnit unit, const DayNames& names) {
  DayPriceList day(names);
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  CsvFields fields;
  bool firstRecord = true;
  int lineNumber = 0;
  auto fail = [&day, &lineNumber](const std::string& message) { day.fail(lineNumber, message); };

  while (!text.empty()) {
    // Counted before any skipping, so messages give the file's own line numbers, blank and comment
    // lines included.
    ++lineNumber;
    const std::string_view line = takeLine(text);
    if (trimBlanks(line).empty() || trimBlanks(line).starts_with('#')) continue;

    if (!fields.split(line)) {
      fail("a quoted field is not closed properly");
      continue;
    }
    if (fields.size() != 2) {
      fail("expected name,price but found " + std::to_string(fields.size()) + " fields");
      continue;
    }
    const std::string_view rawName = fields[0];
    const std::string_view priceText = fields[1];
    // Only a two-field line clears firstRecord, so a header may follow a malformed line. "name,"
    // and "name,-" are read as shares with no price, not as headers.
    const bool header = firstRecord && !hasDigit(priceText) && priceText != "" && priceText != "-";
    firstRecord = false;
    if (header) continue;

    day.add(rawName, readPrice(priceText, unit), lineNumber);
  }
  return day.take();
}

}  // namespace tarnwick::priced
