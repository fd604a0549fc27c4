// The unit of each file's unmarked prices, settled from evidence, strongest first: what the
// person said for the file or a folder holding it; a unit its header or currency column
// declares; the form of its own prices; else the evidence of the other files of its
// source. A source whose files disagree, or whose files show nothing at all but look like
// pounds, leaves a question; nothing the evidence calls pounds is read as pence.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "feed/history/history_file.h"
#include "feed/import/history_reading.h"
#include "feed/import/import_problem.h"

namespace tarnwick::importer {

// A source whose prices, read as pence, look like pounds: most of them under 20 pence,
// with more than two decimals or over several shares, and nothing else tells.
struct PoundsLikeSource {
  std::filesystem::path source;
  std::string example;  // a price as written, and where
  std::filesystem::path file;
  int line = 0;
};

// A file, or the files of a source that show no unit of their own, whose evidence points
// both ways: a person says which.
struct UnitConflict {
  std::filesystem::path place;        // the file, or the source
  std::string poundsSign, penceSign;  // "\"150.1165\" at in/AZN.csv:2 cannot be a price in pence"
};

// What one file tells of its unit by itself.
struct FileUnitEvidence {
  enum class Kind { Nothing, Pence, Pounds, Both } kind = Kind::Nothing;
  std::string poundsSign, penceSign;  // why, for a message
};
FileUnitEvidence unitEvidenceOf(const std::filesystem::path& file, const history::HistoryFile& history);

class MarketHistory;

// Gathers the files of an import as they are read and settles their units.
class UnitSettling {
 public:
  UnitSettling(std::size_t sources, const std::vector<std::filesystem::path>& poundSources,
               const std::vector<std::filesystem::path>& penceSources);

  // Adds the file to the market with the unit known so far.
  void add(const HistoryInput& input, const history::HistoryFile& file, MarketHistory& market);
  // Settles the units left open once every file is in; the questions that remain.
  void settle(const std::vector<std::filesystem::path>& sources, MarketHistory& market);

  const std::vector<PoundsLikeSource>& poundsLike() const { return poundsLike_; }
  const std::vector<UnitConflict>& conflicts() const { return conflicts_; }
  // The files whose unmarked prices were read as pounds, in the order read.
  std::vector<std::filesystem::path> poundsFiles() const;

 private:
  struct OpenFile {
    std::uint32_t index;  // in the market
    std::size_t read;     // in readAsPounds_
    bool hasPrices;
  };
  struct Source {
    std::string poundsSign, penceSign;  // the first file of each unit, and why
    std::vector<OpenFile> open;
    history::UnitEvidence looks;  // over the open files, as nothing else tells
    std::size_t shares = 0;
    std::filesystem::path lookExampleFile;
  };

  const std::vector<std::filesystem::path>& poundSources_;
  const std::vector<std::filesystem::path>& penceSources_;
  std::vector<Source> sources_;
  std::vector<std::pair<std::filesystem::path, bool>> readAsPounds_;  // in the order read
  std::vector<PoundsLikeSource> poundsLike_;
  std::vector<UnitConflict> conflicts_;
};

}  // namespace tarnwick::importer
