// The prices of a whole market gathered from history files, and the price store made of
// them. The market days are the dates on which any share has a price; the store keeps the
// latest DayCount of them. A share whose last price comes before the latest market day
// has left the market and is stored among the delisted shares.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/store/price_store.h"
#include "feed/history/history_file.h"
#include "feed/import/import_problem.h"
#include "feed/import/share_names.h"

namespace tarnwick::importer {

// How the history is turned into stored shares.
struct MarketRules {
  Renames renames;
  bool keepSuffix = false;  // keep ".L", ".LON" and ".UK" at the end of names
  bool repairSlips = true;  // put prices back into their share's unit, else refuse them
  bool fillGaps = true;     // a day without a price takes the price of the day before
};

// A run of days whose prices were put back into their share's unit.
struct UnitSlip {
  std::string name;  // Windows-1252, as stored
  MarketDate first = 0, last = 0;
  int days = 0;
  std::uint64_t readQuarters = 0, storedQuarters = 0;  // the run's first price, as read and as stored
  friend bool operator==(const UnitSlip&, const UnitSlip&) = default;
};

// A share left out because a price of it is beyond what the prices file holds.
struct TooLargeShare {
  std::string name;  // Windows-1252
  std::uint64_t highestQuarters = 0;
  friend bool operator==(const TooLargeShare&, const TooLargeShare&) = default;
};

// A share (its name in Windows-1252, as stored) and a count or day of it, for a summary
// that names shares.
struct NamedCount {
  std::string name;
  int count = 0;
  friend bool operator==(const NamedCount&, const NamedCount&) = default;
};
struct NamedDay {
  std::string name;
  MarketDate day = 0;
  friend bool operator==(const NamedDay&, const NamedDay&) = default;
};

struct ImportSummary {
  int listed = 0;
  int delisted = 0;
  std::vector<NamedDay> delistedShares;  // each with its last priced day
  int leftOut = 0;                       // shares without a price on any of the market days kept
  std::vector<std::string> leftOutNames;
  int marketDays = 0;   // the ones kept, at most DayCount
  int droppedDays = 0;  // earlier market days beyond the DayCount kept
  // The market days kept that are bank holidays, when the London market does not trade:
  // kept as the files give them (another market's files may have them), and said.
  std::vector<MarketDate> bankHolidays;
  // The earliest date of rows not read, as only the latest rows of long files were: the
  // earlier market days are then not counted. 0 when every row was read.
  MarketDate unreadFrom = 0;
  MarketDate first = 0, last = 0;
  int gapsFilled = 0;  // days of a share given the price of the day before
  std::vector<NamedCount> gapsByShare;
  int suffixesDropped = 0;  // names stored without their exchange suffix
  int renamed = 0;          // names stored under a name given for them
  std::vector<UnitSlip> slips;
  std::vector<TooLargeShare> tooLarge;
  // Into an existing prices file: the shares added and replaced, and the prices on
  // dates the file does not hold, which are left out.
  int added = 0, replaced = 0, outsidePrices = 0;
  // Set by the import of files: the files whose prices were read as pounds, and the files
  // found in folders and archives that are no price history, left out.
  std::vector<std::filesystem::path> poundsFiles, notPriceHistory;
  friend bool operator==(const ImportSummary&, const ImportSummary&) = default;
};

// A name that is longer than a name slot, to be given a short name.
struct LongName {
  std::string given;  // UTF-8, as the input gives it (after its exchange suffix is dropped)
  std::filesystem::path file;
  int line = 0;
  friend bool operator==(const LongName&, const LongName&) = default;
};

struct BuiltMarket {
  PriceStore store;
  ImportSummary summary;
};

class MarketHistory {
 public:
  explicit MarketHistory(MarketRules rules);

  // The unit of a file's prices, as the import settles it. A price marked with "£" or "p"
  // is in its mark's unit whatever this says.
  struct FileUnit {
    std::optional<bool> saidPounds;  // what the person said, over what the file declares
    // For prices neither marked nor declared: pounds or not; nullopt until settleUnit.
    std::optional<bool> pounds;
  };
  // Takes in one file's rows. Its problems join problems(), and so does each name that
  // cannot be stored, once, at the line that first gives it. Returns the file's number.
  std::uint32_t add(const std::filesystem::path& file, const history::HistoryFile& history, FileUnit unit);
  // The unit of a file added with its unit left open.
  void settleUnit(std::uint32_t file, bool pounds) { poundsOfFile_[file] = pounds; }
  // A market of more than DayCount days keeps only each share's latest prices, so that
  // twenty years of a whole market cost no more than the days kept; not for buildInto.
  void keepLatestOnly() { keepLatestOnly_ = true; }
  void addProblem(ImportProblem problem) { problems_.add(std::move(problem)); }
  const ProblemList& problems() const { return problems_; }
  // The names longer than a name slot, each once, in the order found; they refuse the build.
  const std::vector<LongName>& longNames() const { return longNames_; }

  // The store of everything taken in: delisted shares first, then listed ones, each group
  // in byte order of their names; shares without a price on the kept days are left out,
  // as are shares with a price the file cannot hold. nullopt when problems() or
  // longNames() hold any, after adding the ones found here: a share with two different
  // prices on one date, names that differ only in case, a share given by two files,
  // unit slips when they are not to be repaired, no price at all, more shares than the
  // file holds.
  std::optional<BuiltMarket> build();

  // The store `existing` with the shares taken in added, or replacing the shares of the
  // same names, over its own market days. nullopt as for build().
  std::optional<BuiltMarket> buildInto(const PriceStore& existing);

  // The names of renames that no input named.
  std::vector<std::string> unusedRenames() const;

 private:
  struct PricePoint {
    MarketDate date;
    bool inFileUnit;  // in the unit its file settles later, else in pence
    std::uint32_t file;
    int line;
    history::ExactPrice price;
    std::uint64_t quarters;  // the price rounded to quarter pence, once in pence
  };
  struct Share {
    std::string name;  // Windows-1252, as stored
    std::uint32_t file;
    int line;  // where the share is first named
    bool namedByFile;
    bool renamed = false, suffixDropped = false;
    bool twoFilesReported = false;
    std::vector<PricePoint> prices;
  };
  struct Column {
    std::vector<int> of;  // the day column of each market date, -1 for none
    int firstColumn = 0;  // the first column with a market date
    MarketDate first = 0, last = 0;
    bool earlierAreOutside = false;  // prices before the first day are reported as left out
  };

  std::optional<std::uint32_t> shareFor(const history::HistoryShare& given, std::uint32_t file);
  void trimToLatest(Share& share);
  void applyFileUnits();
  bool prepare();
  void refuseConflictingPrices();
  void refuseNamesDifferingInCase();
  void putBackUnitSlips();
  // Fills the row from the share's prices; false when a price is beyond the file.
  bool fillRow(const Share& share, const Column& columns, std::span<SharePrice, DayCount> row,
               ImportSummary& summary) const;
  // Counts a share stored: the name it was given, and its last day when delisted.
  void countStored(const Share& share, bool listed, MarketDate lastDay, ImportSummary& summary) const;

  MarketRules rules_;
  std::set<std::string, std::less<>> usedRenames_;
  std::vector<std::filesystem::path> files_;
  std::vector<std::optional<bool>> poundsOfFile_;  // for prices in their file's unit
  bool keepLatestOnly_ = false;
  MarketDate unreadFrom_ = 0;
  // The dates of the prices trimmed away (see keepLatestOnly), which still count as market days.
  std::vector<bool> pricedDates_;
  std::vector<Share> shares_;
  std::unordered_map<std::string, std::uint32_t> shareByStoredName_;
  // nullopt for a name that cannot be stored, so that it is reported once.
  std::unordered_map<std::string, std::optional<std::uint32_t>> shareByGivenName_;
  ProblemList problems_;
  std::vector<LongName> longNames_;
  ImportSummary counted_;  // the slips put back
};

}  // namespace tarnwick::importer
