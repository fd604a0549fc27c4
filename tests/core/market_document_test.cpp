/*
 * Exercises MarketDocument, which holds a folder's price store and the portfolio shown. It keeps
 * facts derived from them, tracks what is unsaved, saves and reverts through current and backup
 * files, opens other folders, and tells subscribers which parts each change touched. Most tests
 * start from the Started fixture, drive the document through its verbs, and then check the store,
 * the holding rows, the unsaved flags and the bytes and names of the files on disk. The file names
 * tarnwick.dat, tarnwick.bak, portfolio.dat and portfolio2.dat are checked directly, which pins
 * down which file each save writes and when a backup appears.
 */
#include "core/document/market_document.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/analysis/market_lists.h"
#include "core/portfolio/holding_row.h"
#include "core/store/price_text.h"
#include "core/store/prices_file.h"
#include "support/temp_folder.h"
#include "support/store_fixture.h"

namespace tarnwick {
namespace {

// Reads a whole file and gives an empty vector when it cannot be read, so comparing a missing file
// yields no bytes instead of stopping the test.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& file) {
  return readWholeFile(file).value_or(std::vector<std::uint8_t>{});
}

// A fixed purchase date, so the purchase-date cell's stored day/month/year text is known in
// advance.
PurchaseDate someDay() { return makePurchaseDate({2026, 12, 16}); }

// A folder with a prices file of four shares (S0 delisted, S3 a penny share) and a
// document started on it.
struct Started {
  // Declared before the document, so the folder exists when the document is built from its path;
  // members are built in declaration order.
  TempFolder folder;
  MarketDocument document{folder.path()};
  Started() {
    // Setting every day's price of slot 3 to 40 makes it the penny share the comment above names.
    // The store is saved before loading, so the document starts with nothing unsaved.
    PriceStore store = testStore(4, 1);
    for (SharePrice& price : store.row(3)) price = 40;
    savePricesFile(folder.path(), store);
    EXPECT_TRUE(document.loadPrices());
    document.showPortfolio(1);
  }
  // Joins a file name onto the fixture's folder, used to inspect what a save wrote.
  std::filesystem::path file(const char* name) const { return folder.path() / name; }
};

TEST(MarketDocument, LoadsTheCurrentFileElseTheBackupAsAnUnsavedChange) {
  TempFolder folder;
  MarketDocument document(folder.path());
  // With neither the current file nor a backup, loading fails and the store is left with no
  // shares.
  EXPECT_FALSE(document.loadPrices()) << "neither file";
  EXPECT_EQ(document.store().ShareCount(), 0);

  savePricesFile(folder.path(), testStore(2, 0));
  // After two saves the current file holds three shares and the backup holds two, which lets the
  // next step tell which one was loaded.
  savePricesFile(folder.path(), testStore(3, 0));  // the first becomes the backup
  ASSERT_TRUE(document.loadPrices());
  EXPECT_EQ(document.store().ShareCount(), 3);
  EXPECT_FALSE(document.unsaved());

  // Three bytes cannot be read as a prices file, so loading falls back to the backup's two shares
  // and marks them as unsaved prices.
  writeBytes(folder.path() / "tarnwick.dat", {1, 2, 3});  // damaged
  ASSERT_TRUE(document.loadPrices());
  EXPECT_EQ(document.store().ShareCount(), 2);
  EXPECT_TRUE(document.pricesUnsaved());
}

TEST(MarketDocument, FindsANameOnlyWhereTheStoreHoldsIt) {
  Started s;
  // Names are matched only in their padded form. The bare "S2", the empty string and a padded
  // blank all give no slot.
  EXPECT_EQ(s.document.findShare(padName("S0")), 0);
  EXPECT_EQ(s.document.findShare(padName("S2")), 2);
  for (const std::string& name : {std::string(), padName(""), padName("NONE"), std::string("S2")})
    EXPECT_EQ(s.document.findShare(name), std::nullopt) << '"' << name << '"';
}

// The derived facts follow every change of the store and of the scope.
TEST(MarketDocument, DerivedFactsFollowTheStoreAndTheScope) {
  Started s;
  // Recomputes the penny flags and the all-share average from the store as it now is and compares
  // them with the document's copies. A verb that leaves either stale fails under that verb's
  // label.
  auto expectFresh = [&](const char* after) {
    const PriceStore& store = s.document.store();
    EXPECT_EQ(s.document.pennyFlags(), pennyFlags(store)) << after;
    EXPECT_EQ(s.document.marketAverage(), allShareAverage(store, s.document.scope(), pennyFlags(store))) << after;
  };
  expectFresh("load");
  s.document.setScope(Scope::OnlyPennies);
  expectFresh("scope");
  s.document.deleteDelisted({padName("S0")});
  expectFresh("delete");
  PriceStore next = s.document.store();
  // Only slot 1's latest price changes, so the download path is checked on a change of prices
  // alone.
  next.row(1)[DayCount - 1] = 30;
  s.document.commitDownload(next, {});
  expectFresh("download");
}

TEST(MarketDocument, SaveWritesOnlyWhatChanged) {
  Started s;
  // Nothing unsaved: nothing is written, not even a backup.
  ASSERT_TRUE(s.document.save().ok);
  // With nothing unsaved, the folder still holds only the prices file the fixture wrote.
  EXPECT_EQ(folderEntries(s.folder.path()), std::set<std::string>{"tarnwick.dat"});

  // New prices: the previous file becomes the backup.
  const auto before = fileBytes(s.file("tarnwick.dat"));
  // Deleting the delisted share is what makes the prices unsaved here, so this save must move the
  // old file to the backup.
  ASSERT_TRUE(s.document.deleteDelisted({padName("S0")}));
  ASSERT_TRUE(s.document.save().ok);
  EXPECT_EQ(fileBytes(s.file("tarnwick.bak")), before);
  const auto updated = fileBytes(s.file("tarnwick.dat"));

  // Then a portfolio change alone: the prices and their backup stay as they were, so the
  // backup is still the prices before the change.
  ASSERT_EQ(s.document.addHolding(padName("S1"), someDay()), AddHolding::Added);
  EXPECT_TRUE(s.document.unsaved() && !s.document.pricesUnsaved());
  ASSERT_TRUE(s.document.save().ok);
  EXPECT_EQ(fileBytes(s.file("tarnwick.dat")), updated);
  EXPECT_EQ(fileBytes(s.file("tarnwick.bak")), before);
  // portfolio.dat is written by this save, the first one made after a holding was added.
  EXPECT_TRUE(std::filesystem::exists(s.file("portfolio.dat")));
  EXPECT_FALSE(s.document.unsaved());
}

TEST(MarketDocument, AFailedSaveKeepsTheChangesUnsaved) {
  Started s;
  s.document.deleteDelisted({padName("S0")});
  // A non-empty directory now stands where the prices file was, so the save cannot replace it. The
  // error text must name that file.
  std::filesystem::remove(s.file("tarnwick.dat"));
  std::filesystem::create_directories(s.file("tarnwick.dat") / "inside");  // cannot be replaced
  const SaveResult result = s.document.save();
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("tarnwick.dat"), std::string::npos) << result.error;
  // The change stays marked unsaved after the failure, so a later save still has it to write.
  EXPECT_TRUE(s.document.pricesUnsaved());
}

// Revert goes back to the last-saved files while anything is unsaved, else to the
// backups, which are then an unsaved change; the portfolio comes from the same generation.
TEST(MarketDocument, RevertTakesTheGenerationItsStateNames) {
  Started s;
  // Straight after loading nothing is unsaved, so revert aims at the backup. With no backup yet it
  // fails and all four shares stay.
  EXPECT_EQ(s.document.revertTarget(), RevertTarget::Backup);
  EXPECT_FALSE(s.document.revert()) << "no backup yet";
  EXPECT_EQ(s.document.store().ShareCount(), 4);

  s.document.addHolding(padName("S1"), someDay());
  s.document.deleteDelisted({padName("S0")});
  ASSERT_TRUE(s.document.save().ok);  // .bak: 4 shares, no portfolio; .dat: 3 shares, S1 held
  s.document.addHolding(padName("S2"), someDay());
  // An unsaved holding switches the target to the last-saved files.
  EXPECT_EQ(s.document.revertTarget(), RevertTarget::LastSaved);
  // Reverting to the last save restores its three shares and the single S1 holding, and leaves
  // nothing unsaved.
  ASSERT_TRUE(s.document.revert());
  EXPECT_EQ(s.document.store().ShareCount(), 3);
  EXPECT_EQ(s.document.portfolio().holdings.size(), 1u);
  EXPECT_FALSE(s.document.unsaved());

  // With nothing unsaved, this second revert goes to the backups: four shares and no holdings,
  // both marked unsaved.
  ASSERT_TRUE(s.document.revert());
  EXPECT_EQ(s.document.store().ShareCount(), 4);
  EXPECT_TRUE(s.document.portfolio().holdings.empty());
  EXPECT_TRUE(s.document.pricesUnsaved() && s.document.portfolio().unsaved);
}

// A folder that never held a portfolio gets none from a revert to the backups and a save.
TEST(MarketDocument, RevertToTheBackupWritesNoPortfolioWhereThereWasNone) {
  Started s;
  s.document.deleteDelisted({padName("S0")});
  ASSERT_TRUE(s.document.save().ok);  // .bak: 4 shares; .dat: 3; no portfolio file
  ASSERT_EQ(s.document.revertTarget(), RevertTarget::Backup);
  ASSERT_TRUE(s.document.revert());
  EXPECT_TRUE(s.document.pricesUnsaved());
  // No portfolio file stood beside the backup, so the empty portfolio is not marked unsaved, and
  // the next save writes neither a portfolio file nor its backup.
  EXPECT_FALSE(s.document.portfolio().unsaved);
  ASSERT_TRUE(s.document.save().ok);
  EXPECT_FALSE(std::filesystem::exists(s.file("portfolio.dat")));
  EXPECT_FALSE(std::filesystem::exists(s.file("portfolio.bak")));
}

// Another folder is taken whole or not at all: a folder without prices changes nothing,
// unsaved changes included; one with prices replaces the prices and the portfolio shown,
// drops the changes of the folder before, and every later save goes to it.
TEST(MarketDocument, AnotherFolderIsOpenedWholeOrNotAtAll) {
  Started s;
  s.document.addHolding(padName("S1"), someDay());
  s.document.deleteDelisted({padName("S0")});
  TempFolder other;
  // The other folder has no prices file, so opening fails. The first folder, its three shares and
  // its unsaved changes all stay.
  EXPECT_FALSE(s.document.openFolder(other.path())) << "no prices there";
  EXPECT_EQ(s.document.folder(), s.folder.path());
  EXPECT_EQ(s.document.store().ShareCount(), 3);
  EXPECT_TRUE(s.document.pricesUnsaved() && s.document.portfolio().unsaved);

  savePricesFile(other.path(), testStore(6, 2));
  // A second document fills the other folder with six prices and a saved S5 holding, so opening it
  // has prices and a portfolio to replace.
  MarketDocument holder(other.path());
  ASSERT_TRUE(holder.loadPrices());
  holder.showPortfolio(1);
  ASSERT_EQ(holder.addHolding(padName("S5"), someDay()), AddHolding::Added);
  ASSERT_TRUE(holder.save().ok);

  ASSERT_TRUE(s.document.openFolder(other.path()));
  EXPECT_EQ(s.document.folder(), other.path());
  EXPECT_EQ(s.document.store(), holder.store());
  ASSERT_EQ(s.document.portfolio().holdings.size(), 1u);
  EXPECT_EQ(s.document.portfolio().holdings[0][NameColumn], padName("S5"));
  // The unsaved changes made in the first folder are dropped, not carried into the new one.
  EXPECT_FALSE(s.document.unsaved());

  // This delete and save go to the new folder: its backup appears there, and the first folder
  // gains neither a backup nor a portfolio file.
  s.document.deleteDelisted({padName("S0")});
  ASSERT_TRUE(s.document.save().ok);
  EXPECT_TRUE(std::filesystem::exists(other.path() / "tarnwick.bak"));
  EXPECT_FALSE(std::filesystem::exists(s.file("tarnwick.bak"))) << "the folder before is left as it was";
  EXPECT_FALSE(std::filesystem::exists(s.file("portfolio.dat")));
}

TEST(MarketDocument, DeleteTakesTheSharesOutOfTheStoreAndThePortfolio) {
  Started s;
  s.document.addHolding(padName("S1"), someDay());
  PriceStore delisting = s.document.store();
  // With DelistedCount at 2, S0 and S1 both count as delisted, as the later delete of both shows.
  // The download commit and the save make this the saved state.
  delisting.DelistedCount = 2;  // S1 has left the market since it was bought
  s.document.commitDownload(delisting, {});
  ASSERT_TRUE(s.document.save().ok);

  // Only delisted shares are deleted: a listed name and an unknown name remove nothing and leave
  // nothing unsaved.
  EXPECT_EQ(s.document.deleteDelisted({padName("S2"), padName("NONE")}), 0) << "no delisted share named";
  EXPECT_FALSE(s.document.unsaved());
  // S3 is listed and is skipped, so the count is 2. S1's holding leaves the portfolio with its
  // share.
  EXPECT_EQ(s.document.deleteDelisted({padName("S1"), padName("S0"), padName("S3")}), 2);
  EXPECT_EQ(s.document.store().ShareCount(), 2);
  EXPECT_EQ(s.document.store().DelistedCount, 0);
  EXPECT_TRUE(s.document.portfolio().holdings.empty());
  EXPECT_TRUE(s.document.pricesUnsaved() && s.document.portfolio().unsaved);
}

TEST(MarketDocument, CombineNeedsADelistedSourceAndAnotherShareOfTheStore) {
  struct Case {
    const char* source;
    const char* target;
    bool combined;
  };
  const Case cases[] = {
      {"S0", "S2", true},    {"", "S2", false},    // no delisted share selected: never slot 0's history
      {"NONE", "S2", false}, {"S1", "S2", false},  // a listed source
      {"S0", "S0", false},   {"S0", "NONE", false},
  };
  for (const Case& c : cases) {
    Started s;
    const PriceStore before = s.document.store();
    // An empty source stays unpadded, so it stands for no selection rather than a padded blank
    // name.
    const std::string source = c.source[0] ? padName(c.source) : std::string();
    EXPECT_EQ(s.document.combine(source, padName(c.target)), c.combined) << c.source << " -> " << c.target;
    // A refused combine must leave nothing unsaved and the store equal to the copy taken before
    // the call.
    EXPECT_EQ(s.document.pricesUnsaved(), c.combined);
    if (!c.combined) {
      EXPECT_EQ(s.document.store(), before) << c.source << " -> " << c.target;
    }
  }
}

TEST(MarketDocument, ADownloadIsTakenOverInOneStep) {
  Started s;
  s.document.addHolding(padName("S1"), someDay());
  s.document.addHolding(padName("S2"), someDay());
  ASSERT_TRUE(s.document.save().ok);
  PriceStore next = s.document.store();
  // Moving the last day's date on by one makes the new store differ from the saved one.
  next.DayDates[DayCount - 1] += 1;
  // S2 is passed in the second argument, and its holding is the one that goes, while S1's stays.
  s.document.commitDownload(next, {padName("S2")});
  EXPECT_EQ(s.document.store(), next);
  ASSERT_EQ(s.document.portfolio().holdings.size(), 1u);
  EXPECT_EQ(s.document.portfolio().holdings[0][NameColumn], padName("S1"));
  EXPECT_TRUE(s.document.pricesUnsaved() && s.document.portfolio().unsaved);
}

// An import replaces the store as a whole: the holdings stay and are valued at the
// imported prices, and only the prices are an unsaved change.
TEST(MarketDocument, AnImportIsTakenOverInOneStepKeepingTheHoldings) {
  Started s;
  s.document.addHolding(padName("S1"), someDay());
  ASSERT_TRUE(s.document.save().ok);
  const std::string valuedBefore = s.document.portfolio().holdings[0][PriceNowColumn];
  PriceStore imported = s.document.store();
  // Tripling slot 1's latest price must show at once in the holding's current-price cell, in the
  // same text form priceText gives.
  imported.row(1)[DayCount - 1] *= 3;
  s.document.commitImport(imported);
  EXPECT_EQ(s.document.store(), imported);
  EXPECT_EQ(s.document.pennyFlags(), pennyFlags(imported));
  ASSERT_EQ(s.document.portfolio().holdings.size(), 1u);
  EXPECT_NE(s.document.portfolio().holdings[0][PriceNowColumn], valuedBefore);
  EXPECT_EQ(s.document.portfolio().holdings[0][PriceNowColumn], priceText(imported.row(1)[DayCount - 1]));
  EXPECT_TRUE(s.document.pricesUnsaved());
  EXPECT_FALSE(s.document.portfolio().unsaved);
}

TEST(MarketDocument, HoldingsAreAddedEditedAndValued) {
  Started s;
  // A delisted share and a name not in the store are refused with different results, and nothing
  // becomes unsaved.
  EXPECT_EQ(s.document.addHolding(padName("S0"), someDay()), AddHolding::Delisted);
  EXPECT_EQ(s.document.addHolding("AllShareAvg", someDay()), AddHolding::NoSuchShare);
  EXPECT_FALSE(s.document.unsaved());
  ASSERT_EQ(s.document.addHolding(padName("S1"), someDay()), AddHolding::Added);
  const PortfolioRow& row = s.document.portfolio().holdings[0];
  // A new holding is priced at the share's latest price, and its share count starts at "0".
  EXPECT_EQ(row[PricePaidColumn], priceText(s.document.store().row(1)[DayCount - 1]));
  EXPECT_EQ(row[PurchaseDateColumn], "16/12/2026");
  EXPECT_EQ(row[SharesColumn], "0");
  EXPECT_FALSE(row[PriceNowColumn].empty()) << "a new holding is valued at once";

  // Typed text: taken over in its stored form, or refused without a change.
  EXPECT_TRUE(s.document.editHolding(0, PricePaidColumn, "150.3"));
  EXPECT_EQ(s.document.portfolio().holdings[0][PricePaidColumn], penceText(150.3f));
  EXPECT_TRUE(s.document.editHolding(0, SharesColumn, "1000"));
  // The current value is compared with computeHoldingCells given the same price, count, periods
  // and average type, so the document and that helper must agree.
  EXPECT_EQ(s.document.portfolio().holdings[0][CurrentValueColumn],
            computeHoldingCells(s.document.store(), padName("S1"), penceText(150.3f), "1000", s.document.periods(),
                                s.document.averageType())
                .currentValue);
  ASSERT_TRUE(s.document.save().ok);
  const PortfolioRow before = s.document.portfolio().holdings[0];
  // Neither text that does not read nor text that reads as what the cell holds changes anything.
  for (const auto& [column, typed] : std::vector<std::pair<int, std::string>>{{PricePaidColumn, "0"},
                                                                              {PricePaidColumn, "abc"},
                                                                              {SharesColumn, "1.5"},
                                                                              {PurchaseDateColumn, "31/2/2020"},
                                                                              {NameColumn, padName("S2")},
                                                                              {PriceNowColumn, "1"},
                                                                              {PricePaidColumn, "150.25"},
                                                                              {PricePaidColumn, "150\xBC"},
                                                                              {PricePaidColumn, "150\xBCp"},
                                                                              {SharesColumn, "01000"},
                                                                              {PurchaseDateColumn, "16/12/26"}})
    EXPECT_FALSE(s.document.editHolding(0, column, typed)) << column << " " << typed;
  // The whole row must equal the copy taken before, so no refused edit may change any cell.
  EXPECT_EQ(s.document.portfolio().holdings[0], before);
  EXPECT_FALSE(s.document.unsaved());
  // Row 1 is past the only holding, so the edit is refused.
  EXPECT_FALSE(s.document.editHolding(1, SharesColumn, "5")) << "the empty row";

  // A new order alone is no unsaved change; a removal is.
  s.document.addHolding(padName("S2"), someDay());
  ASSERT_TRUE(s.document.save().ok);
  // Moving row 1 to row 0 brings S2 to the top without marking anything unsaved. Index 2 is past
  // the end for both the move and the removal.
  EXPECT_TRUE(s.document.moveHolding(1, 0));
  EXPECT_EQ(s.document.portfolio().holdings[0][NameColumn], padName("S2"));
  EXPECT_FALSE(s.document.unsaved());
  EXPECT_FALSE(s.document.moveHolding(0, 2));
  EXPECT_FALSE(s.document.removeHolding(2));
  EXPECT_TRUE(s.document.removeHolding(0));
  EXPECT_TRUE(s.document.portfolio().unsaved);
}

TEST(MarketDocument, TheAveragesRevalueTheHoldings) {
  Started s;
  s.document.addHolding(padName("S2"), someDay());
  // For each pair of periods, setAverages must revalue the S2 holding: its average-position cell
  // must match averagePosition worked out directly for slot 2.
  for (const AveragePeriods periods : {AveragePeriods{5, 20}, AveragePeriods{20, 20}}) {
    s.document.setAverages(periods, AverageType::Exponential);
    EXPECT_EQ(s.document.portfolio().holdings[0][AveragePosColumn],
              averagePosition(s.document.store(), 2, periods, AverageType::Exponential));
  }
}

// A split reaches the holdings of both portfolios: the one shown at once, the other in its
// file at the next save; Revert takes it back with the prices.
TEST(MarketDocument, ASplitReachesBothPortfoliosAndRevertTakesItBack) {
  Started s;
  const std::string share = padName("S1");
  // Portfolio 2 is filled and saved first, then portfolio 1, so portfolio 1 is shown when the
  // split arrives and portfolio 2 exists only in its file.
  for (const int number : {2, 1}) {
    s.document.showPortfolio(number);
    s.document.addHolding(share, someDay());
    s.document.editHolding(0, PurchaseDateColumn, "1/6/2020");
    s.document.editHolding(0, SharesColumn, "1000");
    s.document.editHolding(0, PricePaidColumn, "41");
    ASSERT_TRUE(s.document.save().ok);
  }
  const auto portfolio2 = fileBytes(s.file("portfolio2.dat"));
  // A split dated the store's latest day. By the expected messages it turns 1000 shares at 41p
  // into 100 shares at 410p.
  const RecordedSplit split{s.document.store().DayDates[DayCount - 1], share, {1, 10}};
  // Adjusts a copy of the store for the split, then commits it together with the split record, so
  // the document can carry the split into the holdings.
  auto splitDownload = [&] {
    PriceStore next = s.document.store();
    EXPECT_EQ(adjustPricesForSplit(next, split).effect, PriceSplit::Effect::Adjusted);
    return s.document.commitDownload(next, {}, {split});
  };
  EXPECT_EQ(splitDownload(), (std::vector<std::string>{"Portfolio 1: 1000 shares at 41p became 100 shares at 410p",
                                                       "Portfolio 2: 1000 shares at 41p became 100 shares at 410p"}));
  EXPECT_EQ(s.document.portfolio().holdings[0][SharesColumn], "100");
  EXPECT_TRUE(s.document.portfolio().unsaved);
  EXPECT_EQ(fileBytes(s.file("portfolio2.dat")), portfolio2) << "written only by Save";

  // There are unsaved changes, so revert goes back to the last save, undoing the split in the
  // prices and the shown portfolio alike.
  ASSERT_TRUE(s.document.revert());
  EXPECT_EQ(s.document.portfolio().holdings[0][SharesColumn], "1000");
  s.document.showPortfolio(2);
  // Portfolio 2's file was never rewritten, so it still holds the price paid before the split.
  EXPECT_EQ(s.document.portfolio().holdings[0][PricePaidColumn], "41");

  // Shown from its file while the split is unsaved, the other portfolio has it too.
  splitDownload();
  s.document.showPortfolio(1);
  EXPECT_EQ(s.document.portfolio().holdings[0][PricePaidColumn], "410");
  EXPECT_TRUE(s.document.portfolio().unsaved);
  // After the save, portfolio 2 is read back with 100 shares and is not unsaved, so the split was
  // written into its file once and not applied again when shown.
  ASSERT_TRUE(s.document.save().ok);
  s.document.showPortfolio(2);
  EXPECT_EQ(s.document.portfolio().holdings[0][SharesColumn], "100");
  EXPECT_FALSE(s.document.unsaved()) << "applied once, in the file";
}

// Every verb tells the listeners what it touched, and a batch tells them once.
TEST(MarketDocument, AnnouncesWhatEachChangeTouched) {
  Started s;
  std::vector<DocumentChanges> heard;
  // Every notice is recorded, so a verb that notifies more than once shows up as several entries.
  s.document.subscribe([&](DocumentChanges changes) { heard.push_back(changes); });
  // Runs one verb and ORs together every notice it caused, giving one set of flags per verb.
  const auto heardFrom = [&](const std::function<void()>& verb) {
    heard.clear();
    verb();
    DocumentChanges all = 0;
    for (const DocumentChanges changes : heard) all |= changes;
    return all;
  };
  const std::string share = padName("S1");
  struct Case {
    const char* verb;
    std::function<void()> run;
    DocumentChanges expected;
  };
  // The cases run in order against one document, so each depends on what the earlier ones left.
  // The second scope call announces nothing because the first already set that scope, and the save
  // sees the holding just added.
  const Case cases[] = {
      {"scope", [&] { s.document.setScope(Scope::NoPennies); }, ScopeChanged},
      {"same scope", [&] { s.document.setScope(Scope::NoPennies); }, 0},
      {"averages", [&] { s.document.setAverages({10, 20}, AverageType::Simple); }, AveragesChanged},
      {"show", [&] { s.document.show({share, false}); }, ShownShareChanged},
      {"add holding", [&] { s.document.addHolding(share, someDay()); }, UnsavedChanged},
      {"save", [&] { s.document.save(); }, UnsavedChanged},
      {"combine", [&] { s.document.combine(padName("S0"), share); }, PricesChanged | UnsavedChanged},
      {"revert", [&] { s.document.revert(); },
       SharesChanged | PricesChanged | PortfolioReplaced | UnsavedChanged},
      {"delete", [&] { s.document.deleteDelisted({padName("S0")}); },
       SharesChanged | PricesChanged | UnsavedChanged},
      {"download", [&] { s.document.commitDownload(s.document.store(), {}); },
       SharesChanged | PricesChanged | UnsavedChanged},
      {"other portfolio", [&] { s.document.showPortfolio(2); }, PortfolioReplaced | UnsavedChanged},
      {"downloading", [&] { s.document.setDownloading(true); }, DownloadingChanged},
      {"open folder", [&] { s.document.openFolder(s.folder.path()); },
       SharesChanged | PricesChanged | PortfolioReplaced | UnsavedChanged | FolderChanged},
  };
  for (const Case& c : cases) EXPECT_EQ(heardFrom(c.run), c.expected) << c.verb;

  heard.clear();
  {
    // Notices are held until the outer batch ends. Then a single notice carries both flags, even
    // though two batches were open.
    const MarketDocument::NoticeBatch outer(s.document);
    const MarketDocument::NoticeBatch inner(s.document);
    s.document.setScope(Scope::AllShares);
    s.document.show({share, true});
    EXPECT_TRUE(heard.empty());
  }
  EXPECT_EQ(heard, std::vector<DocumentChanges>{ScopeChanged | ShownShareChanged});

  // The alerts that a download's day fires reach the log once, and the listeners hear of it.
  PriceStore raised = s.document.store();
  // S3's latest price is raised to 50, above the 45 of the alert rule written next.
  raised.row(*s.document.findShare(padName("S3")))[DayCount - 1] = 50;
  s.document.commitDownload(raised, {});
  const std::string rules = "S3 above 45\n";
  writeBytes(s.file("alerts.txt"), std::vector<std::uint8_t>(rules.begin(), rules.end()));
  const MarketDate dayBefore = raised.DayDates[DayCount - 2];
  // The first call logs the S3 alert and announces AlertsLogged. A second call for the same day
  // must announce nothing.
  EXPECT_EQ(heardFrom([&] { s.document.fireAlerts(dayBefore); }), AlertsLogged);
  EXPECT_EQ(heardFrom([&] { s.document.fireAlerts(dayBefore); }), 0u) << "logged already";
}

}  // namespace
}  // namespace tarnwick
