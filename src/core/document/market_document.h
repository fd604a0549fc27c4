// The investor's data and its rules, in one place: the price store and the facts derived
// from it, the portfolio shown, the share shown, which of them have unsaved changes, and
// the program's verbs on them (load, save, revert, delete, combine, take a download or an
// import over).
//
// Everything the window shows of the data is read from here; nothing else changes the
// store. The derived facts (the penny flag of every slot, the market average series, the
// computed cells of the holdings) are recomputed in one place whenever what they depend
// on changes, so no copy of them can go stale. Every change is announced to the
// listeners with what it touched, so that each view refreshes itself.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/alerts/evening_alerts.h"
#include "core/analysis/averages.h"
#include "core/analysis/scope.h"
#include "core/portfolio/portfolio_file.h"
#include "core/store/generation_file.h"
#include "core/store/price_store.h"
#include "core/store/share_splits.h"

namespace tarnwick {

// The portfolio shown in the table: its holdings in table order, each as the texts of its
// cells, and the order of the table's columns.
struct Portfolio {
  int number = 1;  // 1 or 2
  std::vector<PortfolioRow> holdings;
  PortfolioColumnMap columns;
  bool unsaved = false;
};

// The share the graph, the price row and the title show: a share of the store by its
// name slot text, or the market average. The name stays that of the share chosen last,
// also while the market average is shown, so that the lists keep following it.
struct ShownShare {
  std::string name;
  bool marketAverage = true;
  friend bool operator==(const ShownShare&, const ShownShare&) = default;
};

// What a change of the document touched, as flags.
enum DocumentChange : unsigned {
  PricesChanged = 1u << 0,       // prices of the store, over the same shares
  SharesChanged = 1u << 1,       // which shares the store holds (the prices too)
  ScopeChanged = 1u << 2,        // which shares the lists and the market average take in
  AveragesChanged = 1u << 3,     // the periods or the kind of the moving averages
  PortfolioReplaced = 1u << 4,   // another portfolio shown, or the one shown read again
  UnsavedChanged = 1u << 5,      // what has unsaved changes, or whether it may be saved
  ShownShareChanged = 1u << 6,   // the share shown
  DownloadingChanged = 1u << 7,  // a download began or ended
  FolderChanged = 1u << 8,       // the document works on another folder's files
  AlertsLogged = 1u << 9,        // alerts were added to the folder's alerts log
};
using DocumentChanges = unsigned;
using DocumentListener = std::function<void(DocumentChanges)>;

// The generation a revert goes back to: the last-saved files while there are unsaved
// changes, the backups when there are none.
enum class RevertTarget { LastSaved, Backup };

enum class AddHolding { Added, NoSuchShare, Delisted };

class MarketDocument {
 public:
  explicit MarketDocument(std::filesystem::path folder, FileOps& ops = systemFileOps());

  // --- Notices ---
  // Called after every change, in the order of subscription, with what it touched.
  void subscribe(DocumentListener listener);
  // While one lives, the notices wait and are given as one when the last ends, so that a
  // view refreshes once for a run of changes.
  class NoticeBatch {
   public:
    explicit NoticeBatch(MarketDocument& document) : document_(document) { ++document_.batchDepth_; }
    ~NoticeBatch();
    NoticeBatch(const NoticeBatch&) = delete;
    NoticeBatch& operator=(const NoticeBatch&) = delete;

   private:
    MarketDocument& document_;
  };

  // --- The share shown ---
  const ShownShare& shown() const { return shown_; }
  void show(ShownShare shown);

  // --- A download running ---
  // While a download runs, nothing may change or write the prices.
  bool downloading() const { return downloading_; }
  void setDownloading(bool running);

  // --- The prices ---
  // Loads "tarnwick.dat", else "tarnwick.bak" (a store taken from the backup is an unsaved
  // change). False, with nothing changed, when neither reads.
  bool loadPrices();
  // Works on another folder's files from now on: its prices as loadPrices reads them, and
  // its portfolio of the number shown. The unsaved changes of the folder before are
  // dropped. False, with nothing changed, when neither of its prices files reads.
  bool openFolder(std::filesystem::path folder);
  const std::filesystem::path& folder() const { return folder_; }
  const PriceStore& store() const { return store_; }
  // The slot holding exactly this name (padding included); nullopt when none does.
  std::optional<int> findShare(std::string_view name) const;
  bool pricesUnsaved() const { return pricesUnsaved_; }

  // The penny test of every slot.
  const std::vector<bool>& pennyFlags() const { return pennyFlags_; }
  // Which shares the lists and the market average take in.
  Scope scope() const { return scope_; }
  void setScope(Scope scope);
  // The market average of every day column over the shares in scope.
  const std::vector<float>& marketAverage() const { return marketAverage_; }

  // The two moving averages the holdings' "Av Pos" cells compare.
  AveragePeriods periods() const { return periods_; }
  AverageType averageType() const { return averageType_; }
  void setAverages(AveragePeriods periods, AverageType type);

  // --- The portfolio shown ---
  const Portfolio& portfolio() const { return portfolio_; }
  // Shows portfolio 1 or 2 from its ".dat" file, else its ".bak"; an empty portfolio in
  // the standard order when neither reads. Its unsaved changes, if any, are dropped.
  void showPortfolio(int number);
  // A new holding of the share at its latest price, bought on `today`, with 0 shares.
  AddHolding addHolding(const std::string& name, PurchaseDate today);
  // Removes the holding at `row`; false when there is none there.
  bool removeHolding(int row);
  // Removes the first holding of that name, if any.
  void removeHolding(const std::string& name);
  // Moves the holding at `from` to `to` (the others shift); false when nothing moved. A
  // new order alone is no unsaved change: it is written with the next save of the
  // portfolio that happens for another reason.
  bool moveHolding(int from, int to);
  // Takes typed text into an entered cell (price paid, purchase date, number of shares):
  // a price to the nearest quarter penny, a whole number of shares, a real date. False,
  // changing nothing, when the text does not read or reads as what the cell holds (the
  // same price, number or date in another form).
  bool editHolding(int row, int column, const std::string& typed);
  // Why editHolding refuses that text for the column, for a person (Windows-1252); empty
  // when it would take it, or the column takes no typing.
  static std::string entryProblem(int column, const std::string& typed);
  // The table's columns in a new order; false when it is no valid order or no change.
  bool setColumns(const PortfolioColumnMap& columns);

  // --- Unsaved changes and the files ---
  bool unsaved() const { return pricesUnsaved_ || portfolio_.unsaved; }
  // A document that may not write its folder (another program is its writer, or it cannot
  // be written) keeps every change in memory only; `reason` says why, for a person.
  void setReadOnly(std::string reason);
  bool readOnly() const { return !readOnlyReason_.empty(); }
  const std::string& readOnlyReason() const { return readOnlyReason_; }
  // Writes what has unsaved changes: the prices as the new "tarnwick.dat", then the
  // portfolio shown as its ".dat", each keeping its previous file as the ".bak". A file
  // without changes is not written, so its backup stays the previous different generation.
  // Every write of the folder comes through here: a read-only document writes nothing and
  // answers with the reason.
  SaveResult save();
  RevertTarget revertTarget() const { return unsaved() ? RevertTarget::LastSaved : RevertTarget::Backup; }
  // Reloads the prices and the portfolio shown from the generation `revertTarget` names.
  // False, with nothing changed, when that prices file does not read.
  bool revert();

  // --- Delisted maintenance ---
  // Deletes each named delisted share from the store and from the portfolio shown; names
  // that are no delisted share are passed over. The number of shares deleted.
  int deleteDelisted(const std::vector<std::string>& names);
  // Carries the delisted share's history over to the target share. False, changing
  // nothing, unless the source is a delisted share, the target another share of the store,
  // and the source has prices to carry.
  bool combine(const std::string& delistedName, const std::string& targetName);

  // --- The price download ---
  // Takes a finished download's store over in one step; the holdings of the shares it
  // removed from the market leave the portfolio shown, and the splits it applied to the
  // prices are carried into the holdings (see splitHoldings). The lines say what changed
  // in the holdings.
  std::vector<std::string> commitDownload(PriceStore updated, const std::vector<std::string>& removed,
                                          const std::vector<RecordedSplit>& splits = {});

  // --- Alerts ---
  // The folder's alert rules judged on the market days after `latestBefore`, over the
  // holdings of both portfolios; the new alerts are added to the folder's log. Nothing
  // is judged in a read-only window, which writes nothing.
  alerts::EveningAlerts fireAlerts(MarketDate latestBefore);

  // --- Splits ---
  // A split that no service reported, as a download applies one: the share's prices before
  // the split's day and its holdings in both portfolios. The first line says what it did
  // to the prices; nothing else changes unless they were adjusted (`adjusted`).
  std::vector<std::string> adjustForSplit(const RecordedSplit& split, bool& adjusted);

  // --- The import of price history ---
  // Takes an import into the prices over in one step: the store with the shares it added
  // or replaced, over the same market days. The holdings stay, valued at the new prices.
  void commitImport(PriceStore imported);

 private:
  // Tells the listeners, or keeps the news for the end of the batch.
  void announce(DocumentChanges changes);
  // Recomputes every fact derived from the store.
  void storeChanged();
  void marketAverageChanged();
  void valueHoldings();
  void valueHolding(PortfolioRow& row) const;
  void portfolioChanged();
  void takePortfolio(const PortfolioLoad& load);
  // Carries splits already applied to the store into the holdings: the portfolio shown at
  // once, the other one whenever it is next shown or saved. Lines for a person.
  std::vector<std::string> splitHoldings(const std::vector<RecordedSplit>& splits);
  // The portfolio not shown, as its file holds it with the pending splits carried in.
  std::optional<LoadedPortfolio> otherPortfolioSplit(std::size_t reportFrom = 0,
                                                     std::vector<std::string>* lines = nullptr) const;

  std::filesystem::path folder_;
  FileOps& ops_;
  PriceStore store_;
  bool pricesUnsaved_ = false;
  std::vector<bool> pennyFlags_;
  Scope scope_ = Scope::AllShares;
  std::vector<float> marketAverage_ = std::vector<float>(DayCount, 0.0f);
  AveragePeriods periods_;
  AverageType averageType_ = AverageType::Simple;
  Portfolio portfolio_;
  // Splits applied to the store since its file was read or written, in date order: the
  // other portfolio's file does not have them yet.
  std::vector<RecordedSplit> pendingSplits_;
  std::string readOnlyReason_;  // empty while the folder may be written
  ShownShare shown_;
  bool downloading_ = false;
  std::vector<DocumentListener> listeners_;
  int batchDepth_ = 0;
  DocumentChanges batched_ = 0;
};

}  // namespace tarnwick
