// The folder the price service serves from: one day file per market day, named by its
// date as yymmdd.dat and holding exactly the DayPriceFile body that is sent, and the
// service's listing, the names of the listed shares in the order the program keeps them
// after merging every day file so far. Positions in a day file count in that order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/download/day_file_date.h"
#include "core/download/day_price_file.h"
#include "core/store/price_store.h"
#include "core/store/price_text.h"
#include "feed/csv/price_csv.h"

namespace tarnwick::priced {

constexpr const char* ListingFileName = "listing.txt";

// A market date as six digits yymmdd; only the years 2000 to 2099 have that form.
bool hasDayFileForm(MarketDate date);
std::string yymmddText(MarketDate date);
// nullopt unless the text is six digits naming a real date.
std::optional<MarketDate> parseYymmdd(std::string_view digits);
std::string dayFileName(MarketDate date);  // "250613.dat"
std::optional<MarketDate> dayFileDate(std::string_view fileName);

struct DayFile {
  MarketDate date = 0;
  std::filesystem::path path;
};
// The day files of the folder, oldest first; other files are ignored.
std::vector<DayFile> listDayFiles(const std::filesystem::path& folder);

struct Listing {
  MarketDate latest = 0;           // the last day the listing has taken in
  std::vector<std::string> names;  // Windows-1252, canonical form, in the service's order
  friend bool operator==(const Listing&, const Listing&) = default;
};
// The listing file: a first line naming the format, "latest YYYY-MM-DD", then one name a
// line in UTF-8.
std::string encodeListing(const Listing& listing);
std::optional<Listing> decodeListing(std::string_view text, std::string& error);

// The listing of a store: its listed shares in store order and its latest day. nullopt
// (with the reason) when a listed name is empty or given twice.
std::optional<Listing> listingOfStore(const PriceStore& store, std::string& error);

// One market day worked out against the listing of the day before.
struct BuiltDay {
  DayContent content;
  std::vector<std::string> listing;   // the listing after the day
  std::vector<std::string> delisted;  // in the order of their positions
  std::vector<std::string> added;     // in the order of the prices
};
struct BuildResult {
  std::optional<BuiltDay> day;
  std::vector<std::string> errors;
};
// Listed shares without a price entry are delisted; entries whose names the listing does
// not hold are new shares, appended in the order given. The revisions correct the day
// before and must name shares of `listing`. The day's prices are laid out as the program
// will hold its listed shares once it has merged the day: the delisted shares are swapped
// to the front one after another (in ascending order of position) and leave the listing,
// and the new shares follow the rest.
BuildResult buildDay(std::span<const std::string> listing, std::span<const PriceEntry> prices,
                     std::span<const PriceEntry> revisions);

struct Outcome {
  bool ok = false;
  std::vector<std::string> errors;
};

// Writes the listing of a store into the folder (creating it). Refused when the folder
// already has a listing or a day file after the store's latest day, unless `replace`.
Outcome initService(const std::filesystem::path& folder, const PriceStore& store, bool replace);

// The next market day worked out against the folder's listing, with the day file it
// makes, before anything is written.
struct PlannedDay {
  Outcome outcome;  // ok when the day can be written
  MarketDate date = 0;
  std::size_t listedBefore = 0;  // shares listed the day before
  BuiltDay day;                  // the rest only when ok
  std::vector<std::uint8_t> body;
};
// Builds the next market day against the folder's listing and encodes its day file. The
// date must come after the listing's latest day and after every day file of the folder,
// and the body must fit the format's limit.
PlannedDay planDay(const std::filesystem::path& folder, MarketDate date, std::span<const PriceEntry> prices,
                   std::span<const PriceEntry> revisions);

struct AddedDay {
  Outcome outcome;
  std::filesystem::path file;  // the day file written
  std::size_t bodyBytes = 0;
  std::size_t shareCount = 0;  // listed shares after the day
  std::vector<std::string> delisted, added;
  int revisions = 0;
};
// Writes a planned day (one whose outcome is ok): the day file and then the new listing,
// each whole, replacing by rename.
AddedDay writeDay(const std::filesystem::path& folder, PlannedDay plan);
// Plans the next market day and writes it.
AddedDay addDay(const std::filesystem::path& folder, MarketDate date, std::span<const PriceEntry> prices,
                std::span<const PriceEntry> revisions);

std::optional<Listing> readListing(const std::filesystem::path& folder, std::string& error);
// Replaces a file whole, as the prices file is saved (see replaceFile): written to a
// temporary file beside it, synced, renamed, the folder synced.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string& error);

}  // namespace tarnwick::priced
