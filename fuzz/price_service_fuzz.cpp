// What the price service reads from outside: the head of a web request from any client,
// the CSV of a day's prices that its operator feeds to add-day, and the listing file in
// its days folder.
//
// Input: one byte of choices, then the bytes read. The first byte modulo 3 makes them a
// web request (0), a prices CSV (1) or a listing file (2).
//
// A request head ends at its first blank line and lies inside what was received; the
// request line goes to the log only in printable characters; a day file request names
// exactly one "yymmdd.dat" in the days folder, so no request reaches another file. A CSV
// read without errors holds unique names in the service's one form, each a Windows-1252
// name that survives the trip through UTF-8, with prices that read back from their text.
// A listing that reads holds unique names in that form and writes back as itself.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "feed/csv/price_csv.h"
#include "feed/service/price_service.h"
#include "feed/service/service_folder.h"

using namespace tarnwick;
using namespace tarnwick::priced;

namespace {

bool isPrintable(std::string_view text) {
  for (const char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

void checkWebRequest(std::string_view received) {
  const auto headLength = requestHeadLength(received);
  if (!headLength) return;
  FUZZ_CHECK(*headLength <= received.size());
  const std::string_view head = received.substr(0, *headLength);
  FUZZ_CHECK(head.ends_with("\n\n") || head.ends_with("\r\n\r\n"));
  FUZZ_CHECK(!requestHeadLength(head.substr(0, head.size() - 1)));

  const WebRequest request = parseWebRequest(head);
  FUZZ_CHECK(isPrintable(request.requestLine));
  if (request.kind == WebRequest::Kind::Blank || request.kind == WebRequest::Kind::DayFile)
    FUZZ_CHECK(head.starts_with("GET /"));
  if (request.kind == WebRequest::Kind::DayFile) {
    const std::string file = dayFileName(request.date);
    FUZZ_CHECK(file.size() == 10 && file.find('/') == std::string::npos && file.find("..") == std::string::npos);
    FUZZ_CHECK(dayFileDate(file) == request.date);
    FUZZ_CHECK(head.find("GET /Prices/" + file) == 0);
  }
}

void checkPriceCsv(std::string_view text) {
  const CsvResult csv = parsePriceCsv(text);
  for (const std::string& error : csv.errors) FUZZ_CHECK(error.starts_with("line "));
  if (!csv.errors.empty()) return;
  std::set<std::string> names;
  int lastLine = 0;
  for (const PriceEntry& entry : csv.entries) {
    FUZZ_CHECK(entry.line > lastLine);
    lastLine = entry.line;
    FUZZ_CHECK(!entry.name.empty() && entry.name.size() <= std::size_t(NameWidth));
    FUZZ_CHECK(canonicalName(entry.name) == entry.name);
    FUZZ_CHECK(names.insert(entry.name).second);
    FUZZ_CHECK(!hasControlCharacter(entry.name));
    FUZZ_CHECK(utf8ToWindows1252(windows1252ToUtf8(entry.name)) == entry.name);
    FUZZ_CHECK(parsePenceText(priceText(entry.price)) == entry.price);
  }
}

void checkListing(std::string_view text) {
  std::string error;
  const auto listing = decodeListing(text, error);
  FUZZ_CHECK(listing.has_value() == error.empty());
  if (!listing) return;
  std::set<std::string> names;
  for (const std::string& name : listing->names) {
    FUZZ_CHECK(!name.empty() && name.size() <= std::size_t(NameWidth));
    FUZZ_CHECK(canonicalName(name) == name && !hasControlCharacter(name));
    FUZZ_CHECK(names.insert(name).second);
  }
  FUZZ_CHECK(decodeListing(encodeListing(*listing), error) == listing);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputReader in(data, size);
  const int kind = in.byte() % 3;
  const auto rest = in.rest();
  const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
  if (kind == 0) checkWebRequest(text);
  if (kind == 1) checkPriceCsv(text);
  if (kind == 2) checkListing(text);
  return 0;
}
