/*
 * Keeps a service folder of day price files and a text listing of the shares listed as of the
 * folder's latest day, and builds each new day from a list of prices. initService writes the first
 * listing from a prices store. addDay runs planDay and then writeDay. planDay reads the listing,
 * requires a date after both the listing's latest day and every day file, and builds the day with
 * buildDay. writeDay writes the day file and then the new listing. The listing's order of names is
 * the position order that a day's delistings and revisions refer to, so each listing is derived
 * from the one before.
 */
#include "feed/service/service_folder.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "core/store/generation_file.h"

namespace tarnwick::priced {
namespace {

namespace fs = std::filesystem;

// The listing file's layout is this header line, then "latest YYYY-MM-DD", then one share name per
// line; decodeListing refuses any first line other than the header.
constexpr std::string_view ListingHeader = "tarnwick-priced listing";
constexpr std::string_view LatestPrefix = "latest ";
// Positions and counts in a day file are 16-bit.
constexpr std::size_t MaxPositions = 0xFFFF;

// Names are held in Windows-1252 but written to the listing as UTF-8; decodeListing converts them
// back.
std::string utf8Name(std::string_view name) { return windows1252ToUtf8(name); }

}  // namespace

// A day file name keeps only two digits of year, so only years 2000 to 2099 that also form a real
// calendar date can be named.
bool hasDayFileForm(MarketDate date) {
  const CalendarDate parts = marketDateParts(date);
  return parts.year >= 2000 && parts.year <= 2099 && isCalendarDate(parts.year, parts.month, parts.day);
}

std::string yymmddText(MarketDate date) { return tarnwick::yymmddText(marketDateParts(date)); }

std::optional<MarketDate> parseYymmdd(std::string_view digits) {
  const auto date = tarnwick::parseYymmdd(digits);
  if (!date) return std::nullopt;
  return makeMarketDate(*date);
}

std::string dayFileName(MarketDate date) { return yymmddText(date) + ".dat"; }

// Only names of exactly ten characters ending in ".dat" are taken, and their first six characters
// go to parseYymmdd; for example "2401310.dat" or "240131.DAT" gives nullopt.
std::optional<MarketDate> dayFileDate(std::string_view fileName) {
  if (fileName.size() != 10 || !fileName.ends_with(".dat")) return std::nullopt;
  return parseYymmdd(fileName.substr(0, 6));
}

// A directory error silently ends the walk, so an unreadable folder gives an empty or partial list
// rather than an error. Entries whose type cannot be checked, or that are not regular files, are
// skipped, and the result is sorted oldest first.
std::vector<DayFile> listDayFiles(const fs::path& folder) {
  std::vector<DayFile> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto date = dayFileDate(it->path().filename().string());
    if (date && it->is_regular_file(ec)) files.push_back({*date, it->path()});
  }
  std::sort(files.begin(), files.end(), [](const DayFile& a, const DayFile& b) { return a.date < b.date; });
  return files;
}

std::string encodeListing(const Listing& listing) {
  std::string text(ListingHeader);
  text += '\n';
  text += LatestPrefix;
  text += isoDateText(listing.latest);
  text += '\n';
  for (const std::string& name : listing.names) {
    text += utf8Name(name);
    text += '\n';
  }
  return text;
}

std::optional<Listing> decodeListing(std::string_view text, std::string& error) {
  Listing listing;
  std::unordered_set<std::string> seen;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::string_view line = takeLine(text);
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    if (lineNumber == 1) {
      if (line != ListingHeader) {
        error = "not a listing of tarnwick-priced";
        return std::nullopt;
      }
      continue;
    }
    if (lineNumber == 2) {
      const auto date = line.starts_with(LatestPrefix) ? parseIsoDate(line.substr(LatestPrefix.size())) : std::nullopt;
      // Only the years of the day files' yymmdd names; a market date could not hold others.
      if (!date || date->year < 2000 || date->year > 2099) {
        error = where + "expected \"latest YYYY-MM-DD\"";
        return std::nullopt;
      }
      listing.latest = makeMarketDate(*date);
      continue;
    }
    // Blank lines hold no share, but they still advance lineNumber, so later errors point at the
    // right line.
    if (line.empty()) continue;
    const auto name = utf8ToWindows1252(line);
    if (!name || canonicalName(*name).empty() || hasControlCharacter(*name)) {
      error = where + "not a share name";
      return std::nullopt;
    }
    std::string canonical = canonicalName(*name);
    if (!seen.insert(canonical).second) {
      error = where + utf8Name(canonical) + " is listed twice";
      return std::nullopt;
    }
    listing.names.push_back(std::move(canonical));
  }
  // Empty text never enters the loop, leaving lineNumber at 0, and text holding only the header
  // leaves it at 1; both fail here.
  if (lineNumber < 2) {
    error = "the listing is cut short";
    return std::nullopt;
  }
  return listing;
}

// The store's last entry in DayDates becomes the listing's latest day. Only slots from
// DelistedCount up to ShareCount() - 1 are listed, in slot order, and that order becomes the
// position order of the day files.
std::optional<Listing> listingOfStore(const PriceStore& store, std::string& error) {
  Listing listing;
  listing.latest = store.DayDates.back();
  if (!hasDayFileForm(listing.latest)) {
    error = "the latest day of the prices file is not a date from 2000 to 2099";
    return std::nullopt;
  }
  std::unordered_set<std::string> seen;
  for (int slot = store.DelistedCount; slot < store.ShareCount(); ++slot) {
    std::string name = canonicalName(shareName(store, slot));
    if (name.empty()) {
      error = "the share in slot " + std::to_string(slot) + " has no name";
      return std::nullopt;
    }
    if (hasControlCharacter(name)) {
      error = "the name of the share in slot " + std::to_string(slot) + " holds a control character";
      return std::nullopt;
    }
    if (!seen.insert(name).second) {
      error = utf8Name(name) + " is listed twice in the prices file; positions would be ambiguous";
      return std::nullopt;
    }
    listing.names.push_back(std::move(name));
  }
  return listing;
}

// Listed shares are mapped to their positions. Each priced name either marks its listed share as
// priced or, when unlisted, becomes a new share in the given order; listed shares with no price
// leave. Revisions must name a share of yesterday's listing, at most once each. Every error is
// collected before returning, and result.day is set only when there are none.
BuildResult buildDay(std::span<const std::string> listing, std::span<const PriceEntry> prices,
                     std::span<const PriceEntry> revisions) {
  BuildResult result;
  // The "line N: " prefix is added only when entry.line is positive, so entries that do not come
  // from a file give bare messages.
  auto fail = [&result](const PriceEntry& entry, const std::string& message) {
    result.errors.push_back((entry.line > 0 ? "line " + std::to_string(entry.line) + ": " : std::string()) + message);
  };

  std::unordered_map<std::string, std::size_t> position;
  position.reserve(listing.size());
  for (std::size_t p = 0; p < listing.size(); ++p)
    if (!position.emplace(canonicalName(listing[p]), p).second)
      result.errors.push_back("the listing holds " + utf8Name(listing[p]) + " twice");

  std::vector<bool> priced(listing.size(), false);
  std::unordered_map<std::string, SharePrice> priceOf;
  priceOf.reserve(prices.size());
  std::vector<std::string> added;
  for (const PriceEntry& entry : prices) {
    std::string name = canonicalName(entry.name);
    if (name.empty()) {
      fail(entry, "no share name");
      continue;
    }
    if (!priceOf.emplace(name, entry.price).second) {
      fail(entry, utf8Name(name) + " has two prices");
      continue;
    }
    if (const auto found = position.find(name); found != position.end())
      priced[found->second] = true;
    else
      added.push_back(std::move(name));
  }
  if (prices.empty()) result.errors.push_back("no prices at all: every share would leave the market");

  DayContent content;
  std::unordered_set<std::size_t> revised;
  for (const PriceEntry& entry : revisions) {
    const std::string name = canonicalName(entry.name);
    const auto found = position.find(name);
    if (found == position.end()) {
      fail(entry, "the revision names " + utf8Name(name) + ", which was not listed the day before");
      continue;
    }
    if (!revised.insert(found->second).second) {
      fail(entry, utf8Name(name) + " is revised twice");
      continue;
    }
    content.revisions.push_back({std::uint16_t(found->second), entry.price});
  }

  // Positions are stored as 16-bit values, so both the old listing and the old listing plus the
  // new shares must fit in 0xFFFF. The uint16_t casts above only reach a returned day after this
  // check passes.
  if (listing.size() > MaxPositions || listing.size() + added.size() > MaxPositions)
    result.errors.push_back("more than " + std::to_string(MaxPositions) + " shares");
  if (!result.errors.empty()) return result;

  BuiltDay day;
  day.listing.assign(listing.begin(), listing.end());
  for (auto& name : day.listing) name = canonicalName(name);
  // The program swaps each leaver with the first listed share not yet swapped; taken in
  // ascending order, every position still names the share it named the day before.
  for (std::size_t p = 0; p < listing.size(); ++p) {
    // For example, with listing A B C D where B and D have no price: p=1 gives k=0, and the swap
    // makes B A C D; p=3 gives k=1, and the swap makes B D C A. The delistings are then [1, 3].
    if (priced[p]) continue;
    const std::size_t k = content.delistings.size();
    content.delistings.push_back(std::uint16_t(p));
    day.delisted.push_back(day.listing[p]);
    std::swap(day.listing[p], day.listing[k]);
  }
  // The first delistings.size() entries are the leavers that the swaps moved to the front, so
  // erasing them leaves the remaining shares (C A in the example), and new shares then go at the
  // end.
  day.listing.erase(day.listing.begin(), day.listing.begin() + std::ptrdiff_t(content.delistings.size()));
  day.listing.insert(day.listing.end(), added.begin(), added.end());
  content.newShares.reserve(added.size());
  for (const std::string& name : added) content.newShares.push_back(padName(name));
  content.prices.reserve(day.listing.size());
  // at() always finds the name here, because every remaining listed name was priced and every
  // added name came from priceOf.
  for (const std::string& name : day.listing) content.prices.push_back(priceOf.at(name));
  day.added = std::move(added);
  day.content = std::move(content);
  result.day = std::move(day);
  return result;
}

// Returns true when replaceFile succeeds, leaving error untouched; otherwise error is set from
// replaceFailureText.
bool writeFileAtomically(const fs::path& path, std::string_view bytes, std::string& error) {
  const auto failure = replaceFile(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  if (failure) error = replaceFailureText(path, *failure);
  return !failure;
}

// A missing or unreadable file gets a hint to run init, and a decode failure is prefixed with the
// listing's path.
std::optional<Listing> readListing(const fs::path& folder, std::string& error) {
  const fs::path path = folder / ListingFileName;
  const auto bytes = readWholeFile(path);
  if (!bytes) {
    error = "no listing in " + folder.string() + ": start the folder with tarnwick-priced init";
    return std::nullopt;
  }
  std::string reason;
  auto listing = decodeListing(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), reason);
  if (!listing) error = path.string() + ": " + reason;
  return listing;
}

// Without replace, the existing listing and day files are checked first; with replace, both checks
// are skipped and the listing is overwritten.
Outcome initService(const fs::path& folder, const PriceStore& store, bool replace) {
  Outcome outcome;
  std::string error;
  const auto listing = listingOfStore(store, error);
  if (!listing) {
    outcome.errors.push_back(error);
    return outcome;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    outcome.errors.push_back("cannot create " + folder.string() + ": " + ec.message());
    return outcome;
  }
  if (!replace) {
    // exists() reports false on an error, so a listing that cannot be checked is not reported
    // here.
    if (fs::exists(folder / ListingFileName, ec))
      outcome.errors.push_back(folder.string() + " already has a listing (use --force to replace it)");
    // listDayFiles is sorted oldest first, so the break reports the earliest day file that comes
    // after the store's latest day.
    for (const DayFile& file : listDayFiles(folder))
      if (file.date > listing->latest) {
        outcome.errors.push_back(file.path.string() + " comes after the prices file's latest day " +
                                 isoDateText(listing->latest) + " (use --force to keep it anyway)");
        break;
      }
    if (!outcome.errors.empty()) return outcome;
  }
  if (!writeFileAtomically(folder / ListingFileName, encodeListing(*listing), error)) {
    outcome.errors.push_back(error);
    return outcome;
  }
  outcome.ok = true;
  return outcome;
}

PlannedDay planDay(const fs::path& folder, MarketDate date, std::span<const PriceEntry> prices,
                   std::span<const PriceEntry> revisions) {
  PlannedDay plan;
  plan.date = date;
  // fail returns a copy of the plan, so each refusal takes one statement.
  auto fail = [&plan](std::string message) {
    plan.outcome.errors.push_back(std::move(message));
    return plan;
  };
  if (!hasDayFileForm(date)) return fail("the date must be a real date from 2000 to 2099");
  std::string error;
  const auto listing = readListing(folder, error);
  if (!listing) return fail(error);

  // last is the later of the listing's date and the newest day file. For example, with a listing
  // dated 2024-01-30 and 240131.dat present, the date 2024-01-31 is refused.
  MarketDate last = listing->latest;
  for (const DayFile& file : listDayFiles(folder)) last = std::max(last, file.date);
  if (date <= last)
    return fail("the date " + isoDateText(date) + " must come after " + isoDateText(last) + ", the last day in " +
                folder.string());

  BuildResult built = buildDay(listing->names, prices, revisions);
  if (!built.day) {
    plan.outcome.errors = std::move(built.errors);
    return plan;
  }
  plan.body = encodeDayPriceFile(built.day->content);
  // The size can only be checked once the day is encoded; a body over MaxDayFileBytes is refused
  // here rather than written.
  if (plan.body.size() > MaxDayFileBytes)
    return fail("the day file would take " + std::to_string(plan.body.size()) + " bytes; a day file holds at most " +
                std::to_string(MaxDayFileBytes) + " (too many shares for one day)");
  plan.listedBefore = listing->names.size();
  plan.day = std::move(*built.day);
  plan.outcome.ok = true;
  return plan;
}

AddedDay writeDay(const fs::path& folder, PlannedDay plan) {
  AddedDay added;
  auto fail = [&added](std::string message) {
    added.outcome.errors.push_back(std::move(message));
    return added;
  };
  std::string error;
  // The day file is written before the listing, so that a failed listing write can be undone by
  // removing the day file; errors from that removal are ignored.
  added.file = folder / dayFileName(plan.date);
  if (!writeFileAtomically(added.file,
                           std::string_view(reinterpret_cast<const char*>(plan.body.data()), plan.body.size()), error))
    return fail(error);
  // The new listing is dated with the new day and holds the names in their new positions.
  // plan.day.listing is moved out here and is not read again.
  const Listing next{plan.date, std::move(plan.day.listing)};
  if (!writeFileAtomically(folder / ListingFileName, encodeListing(next), error)) {
    // Without the listing that goes with it the day file would be served against the old one.
    std::error_code ignored;
    fs::remove(added.file, ignored);
    return fail(error);
  }
  added.outcome.ok = true;
  added.bodyBytes = plan.body.size();
  added.shareCount = next.names.size();
  added.delisted = std::move(plan.day.delisted);
  added.added = std::move(plan.day.added);
  added.revisions = int(plan.day.content.revisions.size());
  return added;
}

// A refused plan writes nothing; its errors are passed on in an AddedDay whose outcome.ok stays
// false.
AddedDay addDay(const fs::path& folder, MarketDate date, std::span<const PriceEntry> prices,
                std::span<const PriceEntry> revisions) {
  PlannedDay plan = planDay(folder, date, prices, revisions);
  if (plan.outcome.ok) return writeDay(folder, std::move(plan));
  AddedDay refused;
  refused.outcome = std::move(plan.outcome);
  return refused;
}

}  // namespace tarnwick::priced
