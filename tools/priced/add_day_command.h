// The add-day command of tarnwick-priced: one day's CSV of closing prices (and of
// revisions of the day before) made into the next day file of a service folder. A day
// that would take a large part of the market away is refused unless allowed, since a
// CSV cut short looks just like that; a dry run shows the day without writing it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/store/price_store.h"
#include "core/text/calendar.h"
#include "feed/csv/price_csv.h"

namespace tarnwick::priced {

struct AddDayOptions {
  std::filesystem::path days;  // the service folder
  MarketDate date = 0;
  std::filesystem::path prices;                    // PRICES.csv
  std::optional<std::filesystem::path> revisions;  // REV.csv
  PriceUnit unit = PriceUnit::Pence;               // of both files
  bool allowDelistings = false;
  bool dryRun = false;
  // Short names for long ones, one OLD=NEW a line: kept in the service folder as
  // RenamesFileName, so that every later day maps the same names.
  std::optional<std::filesystem::path> renames;
  bool keepSuffix = false;  // keep ".L", ".LON" and ".UK" at the end of names
  bool force = false;       // add a bank holiday all the same, for a day the market opened

  friend bool operator==(const AddDayOptions&, const AddDayOptions&) = default;
};

// The service folder's renames, which add-day applies to every day's names.
inline constexpr const char* RenamesFileName = "renames.txt";

// Why a day that takes `leaving` of `listed` shares off the market needs
// --allow-delistings: "more than a tenth" when leaving > listed / 10 (exactly, 10 * leaving
// > listed), else "more than 50" when leaving > 50; nullopt when neither holds.
std::optional<std::string> tooManyLeaving(std::size_t leaving, std::size_t listed);

// Why a day cannot be added on `date`: a Saturday, a Sunday, a bank holiday of the London
// market (unless `force`) or a date after `today`, the reason starting with what to do;
// nullopt for a market day that has come.
std::optional<std::string> dateRefusal(MarketDate date, const CalendarDate& today, bool force);

// The names of the day: the renames kept in the service folder, replaced first by a
// --renames FILE, which is then kept there (unless on a dry run). nullopt when refused,
// the reason written to `err`.
std::optional<DayNames> dayNames(const AddDayOptions& options, std::ostream& err);

// One line on `err` for each share left without a price because the prices file cannot
// hold its price; `place` names where the prices came from.
void reportTooLarge(std::ostream& err, const std::string& place, const std::vector<TooLargePrice>& shares);

// Adds the day of the prices read (and the revisions of the day before): the day
// planned against the folder, the delisting guard (whose refusal asks to check
// `pricesSource`), a dry run's report, the day file.
int addDayEntries(const AddDayOptions& options, const std::vector<PriceEntry>& prices,
                  const std::vector<PriceEntry>& revisions, const std::string& pricesSource, std::ostream& out,
                  std::ostream& err);

// Runs the command: the report goes to `out`, problems and notes to `err`. A Saturday, a
// Sunday, a bank holiday (without --force), a date after `today` and a name longer than a
// name slot (and not renamed) are refused, the first line of each refusal saying what to
// do. A share whose price the prices file cannot hold is added without a price, with a line
// that says so. Returns the exit status: 0 when the day was added (on a dry run: would
// be), 1 when it is refused.
int runAddDay(const AddDayOptions& options, const CalendarDate& today, std::ostream& out, std::ostream& err);

}  // namespace tarnwick::priced
