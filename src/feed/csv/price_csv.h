// One day's closing prices as the service is fed them: a UTF-8 CSV of share name and
// price in pence, and the text forms of prices and names it accepts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/store/price_store.h"
#include "core/text/windows1252.h"
#include "feed/import/share_names.h"

namespace tarnwick::priced {

// A price in pence: "123", "123½", "123 ½", "123.5", "12¼", "0.75", "¾", "123 1/2"; the
// symbols as UTF-8 or as single Windows-1252 bytes. "", "-" and "0" mean no price (0).
// nullopt for anything else: a fraction that is not a quarter, a sign, more than 16383
// whole pence, stray characters.
std::optional<SharePrice> parsePenceText(std::string_view text);

enum class PriceUnit { Pence, Pounds };

// A price as brokers and data sites write it: a decimal number ("123.456", "3,165.01",
// "1.2345" with PriceUnit::Pounds), rounded to the nearest quarter penny, an exact half
// going to the even quarter; "£6.17" is in pounds and "617p" in pence whatever the unit; in
// pence also the forms parsePenceText reads ("45½", "3 1/4"). "", "-", "null" and "n/a"
// (any case) are no price (0), as is a price that rounds to nothing.
struct PriceReading {
  std::optional<SharePrice> price;     // nullopt when refused
  std::string problem;                 // why it was refused, for a message
  std::uint64_t tooLargeQuarters = 0;  // the price in quarter pence when it is beyond the file
};
PriceReading readPrice(std::string_view text, PriceUnit unit);

// The one form of a share name the service keeps: cut to NameWidth characters, trailing
// blanks dropped. Two names are the same share exactly when their forms are equal, as
// they are when the program compares its blank-padded name slots.
std::string canonicalName(std::string_view name);

// The text without the blanks and tabs around it.
std::string_view trimBlanks(std::string_view text);

// Takes the next line off the front of `text`, without its LF or CR LF.
std::string_view takeLine(std::string_view& text);

// True when a Windows-1252 name holds a control character (below 0x20, DEL, or one of the
// five bytes Windows-1252 leaves undefined, which stand for C1 control characters), which
// no share name may: the program would show it, and a line-based file could not hold it.
bool hasControlCharacter(std::string_view name);

struct PriceEntry {
  std::string name;  // Windows-1252, in canonical form
  SharePrice price = 0;
  int line = 0;  // where it came from, for messages; 0 when not from a file
};

// A share whose price the prices file cannot hold: it is in the entries without a price.
struct TooLargePrice {
  std::string name;  // Windows-1252, in canonical form
  std::uint64_t quarters = 0;
  int line = 0;
};

struct CsvResult {
  std::vector<PriceEntry> entries;  // in the order of the file
  std::vector<TooLargePrice> tooLarge;
  std::vector<std::string> errors;  // "line N: ..." ; the entries are not to be used when any
  // "line N: NAME" (as given) for each name longer than NameWidth, which the entries hold
  // cut to NameWidth; a reader that must not cut names refuses these.
  std::vector<std::string> longNames;
};

// How the names of a day's prices become the service's names: a name given a short one
// (UTF-8 to Windows-1252) is stored under it; otherwise ".L", ".LON" and ".UK" are dropped
// from its end unless `keepSuffix`.
struct DayNames {
  importer::Renames renames;
  bool keepSuffix = false;
};

// A day's prices gathered one share at a time, as parsePriceCsv and the provider fetch
// read them: names are renamed or lose their exchange suffix as `names` says, converted to
// Windows-1252, checked for control characters and cut to NameWidth (a longer one is
// listed in longNames); a name given twice is an error; a price beyond the file leaves its
// share without a price and is listed in tooLarge.
class DayPriceList {
 public:
  explicit DayPriceList(const DayNames& names);
  // The share `rawName` (UTF-8) with its price as read, from line `line`.
  void add(std::string_view rawName, PriceReading price, int line);
  // A problem of the line: "line N: message" joins the errors.
  void fail(int line, const std::string& message);
  CsvResult take() { return std::move(result_); }

 private:
  const DayNames& names_;
  std::unordered_map<std::string, int> lineOf_;
  CsvResult result_;
};

// Reads "name,price" lines. Blank lines and lines starting with '#' are skipped, as is a
// first line whose price field holds no digit (a header such as "name,price"). Fields may
// be quoted ("a, b" with "" for a quote). Names are renamed or lose their exchange suffix
// as `names` says, converted to Windows-1252, checked for control characters and cut to
// NameWidth; a name given twice is an error. Prices are read by readPrice in the given
// unit; a price beyond the file leaves its share without a price and is listed in tooLarge.
CsvResult parsePriceCsv(std::string_view text, PriceUnit unit = PriceUnit::Pence, const DayNames& names = {});

}  // namespace tarnwick::priced
