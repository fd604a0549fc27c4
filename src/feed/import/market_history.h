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
#include <string>
#include <unordered_map>
#include <vector>

#include "core/store/price_store.h"
#include "feed/import/history_csv.h"
#include "feed/import/import_problem.h"

namespace tarnwick::importer {

// Names as the input gives them (UTF-8) and the Windows-1252 names they are stored under.
using Renames = std::map<std::string, std::string, std::less<>>;

struct ImportSummary {
  int listed = 0;
  int delisted = 0;
  int leftOut = 0;      // shares without a price on any of the market days kept
  int marketDays = 0;   // the ones kept, at most DayCount
  int droppedDays = 0;  // earlier market days beyond the DayCount kept
  MarketDate first = 0, last = 0;
  friend bool operator==(const ImportSummary&, const ImportSummary&) = default;
};

struct BuiltMarket {
  PriceStore store;
  ImportSummary summary;
};

class MarketHistory {
 public:
  explicit MarketHistory(Renames renames);

  // Takes in one file's rows. Its problems join problems(), and so does each name that
  // cannot be stored, once, at the line that first gives it.
  void add(const std::filesystem::path& file, const HistoryFile& history);
  void addProblem(ImportProblem problem) { problems_.add(std::move(problem)); }
  const ProblemList& problems() const { return problems_; }

  // The store of everything taken in: delisted shares first, then listed ones, each group
  // in byte order of their names; shares without a price on the kept days are left out.
  // nullopt when problems() holds any, after adding the ones found here: a share with two
  // different prices on one date, names that differ only in case, no price at all, more
  // shares than the file holds.
  std::optional<BuiltMarket> build();

  // The names of renames that no input named.
  std::vector<std::string> unusedRenames() const;

 private:
  struct PricePoint {
    MarketDate date;
    SharePrice price;
    std::uint32_t file;
    int line;
  };
  struct Share {
    std::string name;  // Windows-1252, as stored
    std::uint32_t file;
    int line;  // where the share is first named
    std::vector<PricePoint> prices;
  };

  std::optional<std::uint32_t> shareFor(const HistoryShare& given, std::uint32_t file);
  void refuseConflictingPrices();
  void refuseNamesDifferingInCase();

  Renames renames_;
  std::set<std::string, std::less<>> usedRenames_;
  std::vector<std::filesystem::path> files_;
  std::vector<Share> shares_;
  std::unordered_map<std::string, std::uint32_t> shareByStoredName_;
  // nullopt for a name that cannot be stored, so that it is reported once.
  std::unordered_map<std::string, std::optional<std::uint32_t>> shareByGivenName_;
  ProblemList problems_;
};

}  // namespace tarnwick::importer
