#include "feed/csv/price_csv.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <unordered_map>

namespace tarnwick::priced {
namespace {

constexpr int MaxWholePence = WholePenceMask;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct Fraction {
  std::string_view text;
  int quarters;
  bool needsSpaceAfterDigits;  // "11/2" must not read as 1 1/2
};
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
    if (!isDigit(c)) return std::nullopt;
  while (!digits.empty() && digits.back() == '0') digits.remove_suffix(1);
  if (digits.empty()) return 0;
  if (digits == "25") return 1;
  if (digits == "5") return 2;
  if (digits == "75") return 3;
  return std::nullopt;
}

bool hasDigit(std::string_view text) {
  for (const char c : text)
    if (isDigit(c)) return true;
  return false;
}

}  // namespace

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool splitFields(std::string_view line, std::vector<std::string>& fields) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (true) {
    if (count == fields.size()) fields.emplace_back();
    std::string& field = fields[count++];
    field.clear();
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i < line.size() && line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        field += line[i++];
      }
      if (!closed) return false;
      while (i < line.size() && isBlank(line[i])) ++i;
      if (i < line.size() && line[i] != ',') return false;
    } else {
      const std::size_t end = std::min(line.find(',', i), line.size());
      field.assign(trimBlanks(line.substr(i, end - i)));
      i = end;
    }
    if (i >= line.size()) break;
    ++i;  // the comma
  }
  fields.resize(count);
  return true;
}

std::optional<SharePrice> parsePenceText(std::string_view text) {
  text = trimBlanks(text);
  if (text.empty() || text == "-") return SharePrice(0);

  int quarters = 0;
  for (const Fraction& fraction : Fractions) {
    if (!text.ends_with(fraction.text)) continue;
    std::string_view rest = text.substr(0, text.size() - fraction.text.size());
    const std::string_view whole = trimBlanks(rest);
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
    if (!isDigit(c)) return std::nullopt;
    pence = pence * 10 + (c - '0');
    if (pence > MaxWholePence) return std::nullopt;
  }
  return SharePrice((quarters << 14) | pence);
}

PriceReading readPrice(std::string_view text, PriceUnit unit) {
  text = trimBlanks(text);
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lowered == "null") return {SharePrice(0), {}};
  if (unit == PriceUnit::Pence) {
    if (const auto plain = parsePenceText(text)) return {plain, {}};
  } else if (text.empty() || text == "-") {
    return {SharePrice(0), {}};
  }

  std::string quoted = "\"";  // appended to: "\"" + std::string(text) draws a false -Wrestrict from GCC 12
  quoted.append(text).append("\"");
  if (text.starts_with('-') && text.size() > 1 && (isDigit(text[1]) || text[1] == '.'))
    return {std::nullopt, quoted + " is negative"};
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  std::string_view decimals = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  const bool digitsOnly = std::all_of(whole.begin(), whole.end(), isDigit) &&
                          std::all_of(decimals.begin(), decimals.end(), isDigit);
  if (!digitsOnly || (whole.empty() && decimals.empty()))
    return {std::nullopt, quoted + " is not a number"};

  // The price in units of 10^-scale pence, exactly; quarters = 4 * value / 10^scale.
  while (!decimals.empty() && decimals.back() == '0') decimals.remove_suffix(1);
  std::string digits = std::string(whole) + std::string(decimals);
  int scale = int(decimals.size());
  if (unit == PriceUnit::Pounds) scale -= 2;
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  const auto tooLarge = [&quoted] {
    return PriceReading{std::nullopt, quoted + " is 16384 pence or more; the prices file holds whole pence in 14 bits"};
  };
  // A value below a hundredth of a penny is no price: four times it is below half a quarter.
  if (scale > int(digits.size()) + 1) return {SharePrice(0), {}};
  // Digits beyond the 30th (far beyond any price the file can hold) are cut off: of whole
  // pence the price is too large; of decimals, which do not end in 0, they only tell that
  // the value lies just above the digits kept, which decides an exact half upwards.
  constexpr std::size_t MostDigits = 30;
  bool aboveKept = false;
  if (digits.size() > MostDigits) {
    const int cut = int(digits.size() - MostDigits);
    if (cut > scale) return tooLarge();
    digits.resize(MostDigits);
    scale -= cut;
    aboveKept = true;
  }
  unsigned __int128 value = 0;
  for (const char c : digits) value = value * 10 + unsigned(c - '0');
  unsigned __int128 power = 1;
  for (int i = 0; i < std::max(scale, -scale); ++i) power *= 10;
  unsigned __int128 quarters = 0;
  if (scale <= 0) {
    quarters = value * 4 * power;
  } else {
    const unsigned __int128 scaled = value * 4;
    quarters = scaled / power;
    const unsigned __int128 rest = scaled % power * 2;
    if (rest > power || (rest == power && (aboveKept || quarters % 2 == 1))) ++quarters;
  }
  if (quarters / 4 > MaxWholePence) return tooLarge();
  return {SharePrice(int(quarters % 4) << 14 | int(quarters / 4)), {}};
}

std::string canonicalName(std::string_view name) {
  name = name.substr(0, std::min<std::size_t>(name.size(), NameWidth));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

std::string_view takeLine(std::string_view& text) {
  const std::size_t end = std::min(text.find('\n'), text.size());
  std::string_view line = text.substr(0, end);
  text.remove_prefix(std::min(end + 1, text.size()));
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

bool hasControlCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char byte) {
    const char32_t c = windows1252Character(static_cast<unsigned char>(byte));
    return c < 0x20 || (c >= 0x7F && c < 0xA0);  // C0, DEL and the C1 controls
  });
}

CsvResult parsePriceCsv(std::string_view text, PriceUnit unit) {
  CsvResult result;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::unordered_map<std::string, int> lineOf;
  std::vector<std::string> fields;
  bool firstRecord = true;
  int lineNumber = 0;
  auto fail = [&result, &lineNumber](const std::string& message) {
    result.errors.push_back("line " + std::to_string(lineNumber) + ": " + message);
  };

  while (!text.empty()) {
    ++lineNumber;
    const std::string_view line = takeLine(text);
    if (trimBlanks(line).empty() || trimBlanks(line).starts_with('#')) continue;

    if (!splitFields(line, fields)) {
      fail("a quoted field is not closed properly");
      continue;
    }
    if (fields.size() != 2) {
      fail("expected name,price but found " + std::to_string(fields.size()) + " fields");
      continue;
    }
    const std::string& rawName = fields[0];
    const std::string& priceText = fields[1];
    const bool header = firstRecord && !hasDigit(priceText) && priceText != "" && priceText != "-";
    firstRecord = false;
    if (header) continue;

    const auto converted = utf8ToWindows1252(rawName);
    if (!converted) {
      fail("the name \"" + rawName + "\" is not UTF-8 text that Windows-1252 can hold");
      continue;
    }
    if (hasControlCharacter(*converted)) {
      fail("the name holds a control character");
      continue;
    }
    std::string name = canonicalName(*converted);
    if (name.empty()) {
      fail("no share name");
      continue;
    }
    const auto price = readPrice(priceText, unit);
    if (!price.price) {
      fail(price.problem);
      continue;
    }
    const auto [seen, inserted] = lineOf.emplace(name, lineNumber);
    if (!inserted) {
      const bool cut = converted->size() > std::size_t(NameWidth);
      fail(windows1252ToUtf8(name) + " is given twice (first on line " + std::to_string(seen->second) + ")" +
           (cut ? ", names being cut to " + std::to_string(NameWidth) + " characters" : ""));
      continue;
    }
    if (converted->size() > std::size_t(NameWidth))
      result.longNames.push_back("line " + std::to_string(lineNumber) + ": " + rawName);
    result.entries.push_back({std::move(name), *price.price, lineNumber});
  }
  return result;
}

}  // namespace tarnwick::priced
