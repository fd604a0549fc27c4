/*
 * Decides, file by file and then source by source, whether unmarked prices are pounds or pence.
 * UnitSettling::add runs once per file as it is read. A place the person named wins; otherwise
 * unitEvidenceOf judges the file alone. A file with nothing to go on enters the market with its
 * unit open, and its evidence is pooled into its source. settle must follow the last add: it gives
 * each open file its source's unit, or records a conflict or a pounds-like question and leaves
 * those files open. readAsPounds_ keeps an entry for each file added except conflicting ones.
 */
#include "feed/import/file_units.h"

#include <algorithm>

#include "feed/history/exact_price.h"
#include "feed/import/import_history.h"
#include "feed/import/market_history.h"

namespace tarnwick::importer {
namespace fs = std::filesystem;

namespace {

// The depth of the deepest of `places` that holds the file; -1 when none does.
int deepestPlaceOf(const fs::path& file, const std::vector<fs::path>& places) {
  // Depth counts path components, so the most specific folder wins: a file in "data/old" (2)
  // outranks a setting on "data" (1).
  int deepest = -1;
  for (const fs::path& place : places)
    if (isAtOrUnder(file, place)) deepest = std::max(deepest, int(std::distance(place.begin(), place.end())));
  return deepest;
}

std::string signAt(const history::PriceExample& example, const fs::path& file, const std::string& what) {
  return "\"" + example.text + "\" at " + placeText(file, example.line) + " " + what;
}

std::string notPenceSign(const history::PriceExample& example, const fs::path& file) {
  return signAt(example, file, "cannot be a price in pence (a price of 20p or more has at most two decimals)");
}

std::string notPoundsSign(const history::PriceExample& example, const fs::path& file) {
  return signAt(example, file,
                "cannot be a price in pounds (it would pass " + history::quarterPenceText(HighestPriceQuarters) + ")");
}

std::string declaredSign(const history::HistoryFile& history, const fs::path& file) {
  return file.string() + " is declared in " + (history.declared == history::PriceMark::Pounds ? "pounds" : "pence") +
         " by " + history.declaredBy;
}

// Needs a strict majority under 20, plus a fine price under 20 or at least three shares. For
// example, 10 prices with 6 under 20, no fine price and 2 shares gives false; with 3 shares it
// gives true.
bool looksLikePounds(const history::UnitEvidence& looks, std::size_t shares) {
  return looks.prices > 0 && looks.under20 * 2 > looks.prices && (looks.fineUnder20 > 0 || shares >= 3);
}

}  // namespace

FileUnitEvidence unitEvidenceOf(const fs::path& file, const history::HistoryFile& history) {
  FileUnitEvidence evidence;
  // When every price is marked or declared, the form of the prices is ignored; only a declared
  // pounds or pence becomes evidence.
  if (history.undeclaredPrices == 0) {
    if (history.declared == history::PriceMark::Pounds) {
      evidence.kind = FileUnitEvidence::Kind::Pounds;
      evidence.poundsSign = declaredSign(history, file);
    } else if (history.declared == history::PriceMark::Pence) {
      evidence.kind = FileUnitEvidence::Kind::Pence;
      evidence.penceSign = declaredSign(history, file);
    }
    return evidence;
  }
  const history::UnitEvidence& units = history.units;
  // notPence is evidence for pounds and notPounds is evidence for pence, hence the crossed fields.
  if (!units.notPence.empty()) evidence.poundsSign = notPenceSign(units.notPence, file);
  if (!units.notPounds.empty()) evidence.penceSign = notPoundsSign(units.notPounds, file);
  using Kind = FileUnitEvidence::Kind;
  evidence.kind = !evidence.poundsSign.empty()  ? (!evidence.penceSign.empty() ? Kind::Both : Kind::Pounds)
                  : !evidence.penceSign.empty() ? Kind::Pence
                                                : Kind::Nothing;
  return evidence;
}

// Both path lists are held by reference and must outlive this object; sources_ gets one default
// Source per source index.
UnitSettling::UnitSettling(std::size_t sources, const std::vector<fs::path>& poundSources,
                           const std::vector<fs::path>& penceSources)
    : poundSources_(poundSources), penceSources_(penceSources), sources_(sources) {}

void UnitSettling::add(const HistoryInput& input, const history::HistoryFile& file, MarketHistory& market) {
  const bool hasPrices = !file.rows.empty();
  const int pounds = deepestPlaceOf(input.path, poundSources_), pence = deepestPlaceOf(input.path, penceSources_);
  // A named place overrides the file's own evidence. When both lists hold it, the deeper place
  // wins, and equal depths give pence because pounds > pence is false.
  if (pounds >= 0 || pence >= 0) {
    market.add(input.path, file, {pounds > pence, std::nullopt});
    // A file without rows is never listed among the pounds files.
    readAsPounds_.emplace_back(input.path, pounds > pence && hasPrices);
    return;
  }
  const FileUnitEvidence evidence = unitEvidenceOf(input.path, file);
  // input.source must be below the count given to the constructor.
  Source& source = sources_[input.source];
  using Kind = FileUnitEvidence::Kind;
  if (evidence.kind == Kind::Both) {
    conflicts_.push_back({input.path, evidence.poundsSign, evidence.penceSign});
    // No readAsPounds_ entry is added, so a conflicting file never appears in poundsFiles.
    market.add(input.path, file, {std::nullopt, false});  // its other problems are reported too
    return;
  }
  // Only the first file per unit is kept, for the message if the source later conflicts.
  if (evidence.kind == Kind::Pounds && source.poundsSign.empty()) source.poundsSign = evidence.poundsSign;
  if (evidence.kind == Kind::Pence && source.penceSign.empty()) source.penceSign = evidence.penceSign;
  // A file with its own evidence, or with every price marked or declared, is settled now. Anything
  // but Pounds is read as not pounds.
  if (evidence.kind != Kind::Nothing || file.undeclaredPrices == 0) {
    const bool inPounds = evidence.kind == Kind::Pounds;
    market.add(input.path, file, {std::nullopt, inPounds});
    readAsPounds_.emplace_back(input.path, inPounds && hasPrices);
    return;
  }
  const std::uint32_t index = market.add(input.path, file, {std::nullopt, std::nullopt});
  // read is the position this file's readAsPounds_ entry is about to take, so settle can rewrite
  // it.
  source.open.push_back({index, readAsPounds_.size(), hasPrices});
  if (source.lookExampleFile.empty() && !file.units.fineExample.empty()) source.lookExampleFile = input.path;
  source.looks.add(file.units);
  source.shares += file.shares.size();
  readAsPounds_.emplace_back(input.path, false);
}

void UnitSettling::settle(const std::vector<fs::path>& sources, MarketHistory& market) {
  for (std::size_t index = 0; index < sources_.size(); ++index) {
    const Source& source = sources_[index];
    if (source.open.empty()) continue;
    if (!source.poundsSign.empty() && !source.penceSign.empty()) {
      conflicts_.push_back({sources[index], source.poundsSign, source.penceSign});
      continue;
    }
    const bool pounds = !source.poundsSign.empty();
    // Asked only when no file of the source showed either unit. These open files stay unsettled.
    if (!pounds && source.penceSign.empty() && looksLikePounds(source.looks, source.shares)) {
      poundsLike_.push_back(
          {sources[index], source.looks.fineExample.text, source.lookExampleFile, source.looks.fineExample.line});
      continue;
    }
    for (const OpenFile& file : source.open) {
      // Otherwise the open files follow the source: pounds if any file of it showed pounds, else
      // pence, including a source with no evidence at all.
      market.settleUnit(file.index, pounds);
      readAsPounds_[file.read].second = pounds && file.hasPrices;
    }
  }
}

std::vector<fs::path> UnitSettling::poundsFiles() const {
  std::vector<fs::path> files;
  for (const auto& [path, inPounds] : readAsPounds_)
    if (inPounds) files.push_back(path);
  return files;
}

}  // namespace tarnwick::importer
