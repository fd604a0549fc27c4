// The main window: owns the price store and every control, and wires the controls
// to the core. Its handlers are defined beside the logic they drive, in the folder
// of their subsystem.
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/analysis/scope.h"
#include "ui/download/download_driver.h"
#include "ui/graph/graph_painter.h"
#include "core/portfolio/portfolio_file.h"
#include "core/settings/form_settings.h"
#include "ui/help/help_system.h"
#include "core/store/price_store.h"

class QAction;
class QSettings;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class QMenu;
class QMouseEvent;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;

namespace tarnwick {

class MessageBoxes;
class PageControl;
class SpinEdit;
class ListBox;
class GraphPaintBox;
class DatePicker;
struct AverageListSettings;

// What the window is given from outside: the working folder of its files, where its
// settings live, and how it asks the user.
struct FormEnvironment {
  std::filesystem::path folder;  // holds "tarnwick.dat" and the portfolios
  QString settingsFile;          // an INI file; empty for the user's own settings
  MessageBoxes* boxes = nullptr;
};

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(const FormEnvironment& environment, QWidget* parent = nullptr);
  ~TForm1() override;

  // Start-up: loads the prices, restores the settings, fills the lists. False when no
  // prices file could be loaded; the user has been told and the program must end.
  bool FormCreate();
  // Close: offers to save unsaved changes and writes the settings. False keeps the
  // window open.
  bool FormCloseQuery();

  // Prices file.
  bool getPricesFile(const std::string& extension);
  bool savePricesFile();
  bool btnSaveClick();
  void btnRevertClick();

  // Lists and selection.
  void refreshLists();
  void lstAllSharesClick();
  void updateRightControls(const std::string& name);
  void refreshGraph();

  // Graph, price row and title.
  void calculateGraph();
  void populatePriceGrid();
  void spnMonthsChange();
  void GraphMouseDown(QMouseEvent* event);
  void GraphMouseMove(QMouseEvent* event);
  void GraphMouseUp();
  void showGraphTip(QPoint at);
  void ChangeColourClick();
  void ReturntodefaultClick();
  GraphDrawing graphDrawing() const;
  bool marketAverageShown() const;
  AverageType averageType() const;
  GraphModel Model;

  // Averages.
  void changeSpinValues();
  void spnAverage1Change();
  void spnAverage2Change();
  void optSimpleClick();
  void populateUpDownLists();
  void chkRecentCrossingClick();
  void spnCrossingChange();
  void spnPercentDiffChange();
  void lstMovingUpClick();
  void lstMovingDownClick();
  void autoSelectAverageItem();

  // Risers & Fallers.
  void updateMoversLists();
  void comboPeriodChange();
  void pickerToCloseUp();
  void pickerFromCloseUp();
  void lstRisersClick();
  void lstFallersClick();
  void autoSelectMoversItem();

  // Highs & Lows.
  void updateHighLowLists();
  void spnHighLowChange();
  void spnHighLowMonthsChange();
  void lstNearHighClick();
  void lstNearLowClick();
  void autoSelectHighLowItem();

  // Recent issues.
  void updateRecentIssues();
  void spnRecentDaysChange();
  void lstRecentIssuesClick();

  // Delisted maintenance.
  void lstDelistedClick();
  void btnDeleteClick();
  void btnCombineClick();
  void btnSelectAllClick();
  void applyCombineRule();

  // Price download.
  void btnUpdateClick();
  void downloadEnded(DownloadEnd end, const QString& message, const StoreUpdater& updater);
  void fillDelistedList();

  // Portfolios.
  bool getPortfolioFile(const std::string& fileName);
  bool savePortfolio(const std::string& base);
  void optPortfolio1Click();
  void optPortfolio2Click();
  void updatePortfolioColumns(int row);
  void updatePortfolioGrid();
  void updatePortfolioTotal();
  void addPortfolioShare();
  void removePortfolioShare(int row);
  void btnRemoveClick();
  void removeFromPortfolio(const std::string& name);
  void autoSelectPortfolioItem();
  void portfolioSheetShow();
  void AddtoPortfolioClick();
  std::vector<PortfolioRow> Holdings;   // the holdings shown, in table order
  PortfolioColumnMap portfolioColumns() const;

  const PriceStore& store() const { return Store; }

  // Controls outside the page control.
  QPushButton *btnUpdate, *btnSave, *btnRevert, *btnHelp, *btnExit;
  QToolButton* btnHint;
  QLabel *lblSearch, *Label2, *lblAllShares, *lblGraphTitle, *lblMonths, *lblAvg1, *lblAvg2, *lblGraphTip;
  QLineEdit* edtSearch;
  PageControl* PageControl2;
  QComboBox* lstPennies;
  ListBox* lstAllShares;
  QTableWidget* grdPrice;
  GraphPaintBox* Graph;
  SpinEdit* spnMonths;
  QCheckBox* chkShowGrid;
  QMenu *PopupMenu1, *ColourMenu;
  QAction *AddtoPortfolio, *Copytoclipboard1, *ChangeColour, *Returntodefault;

  // The sheets.
  QWidget *averagesSheet, *moversSheet, *delistedSheet, *portfolioSheet, *highLowSheet;

  // Averages.
  QLabel *lblAverage1, *lblAverage2, *lblCrossing, *lblPercentDiff, *lblMovingUp, *lblMovingDown;
  SpinEdit *spnAverage1, *spnAverage2, *spnCrossing, *spnPercentDiff;
  QRadioButton *optSimple, *optExp;
  QCheckBox *chkRecentCrossing, *chkPriceWithin, *chkRising, *chkFalling;
  ListBox *lstMovingUp, *lstMovingDown;

  // Risers & Fallers.
  QLabel *lblFrom, *lblTo, *lblPeriod, *lblRisers, *lblFallers;
  DatePicker *pickerFrom, *pickerTo;
  QComboBox* comboPeriod;
  ListBox *lstRisers, *lstFallers;

  // New & Delisted.
  QLabel *lblDelisted, *lblRecentList, *lblAddedWithinLast, *lblRecentDays;
  ListBox *lstDelisted, *lstRecentIssues;
  QPushButton *btnDelete, *btnCombine, *btnSelectAll;
  SpinEdit* spnRecentDays;

  // Portfolios.
  QRadioButton *optPortfolio1, *optPortfolio2;
  QTableWidget* grdPortfolio;
  QLabel* lblTotal;
  QPushButton *btnRemove, *btnAdd;

  // Highs & Lows.
  QLabel *lblWithin, *lblPercentOf, *lblMonthHighLow, *lblHighs, *lblLows;
  SpinEdit *spnHighLow, *spnHighLowMonths;
  ListBox *lstNearHigh, *lstNearLow;

  // Main window behaviour.
  void FormResize();
  void edtSearchKeyDown();
  void btnHelpClick();
  void btnHintClick();
  void Copytoclipboard1Click();
  bool helpMode() const;
  HelpSystem help{this};
  bool PopupMenuEnabled = false;  // the lists' context menu opens only while a share is chosen

  // State.
  int SelectedShare = 0;
  std::string SelectedShareName;
  int LowerPeriod = 28;
  int HigherPeriod = 87;
  bool PortfolioDirty = false;
  std::vector<float> AllShareAvg = std::vector<float>(DayCount, 0.0f);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void createControls();
  void createAveragesSheet();
  void createMoversSheet();
  void createDelistedSheet();
  void createPortfolioSheet();
  void createHighLowSheet();
  void connectHandlers();
  void connectAveragesSheet();
  void connectMoversSheet();
  void connectHighLowSheet();
  void connectListRefresh();
  void connectWindowBehaviour();
  void connectGraph();
  void connectPortfolio();
  void connectDelistedSheet();
  void setupPortfolioTable();
  void showPortfolioRow(int row);
  void showPortfolio(const PortfolioColumnMap& columns);
  void portfolioCellEdited(int row, int column);
  void portfolioRowMoved(int from, int to);
  void portfolioChanged();
  bool portfolioDrop(QEvent* event);
  std::string shownPortfolioBase() const;
  QLabel* colourMenuLabel = nullptr;
  void helpPress(QWidget* pressed, const QPoint& globalPos);
  bool isSheet(const QWidget* w) const;
  void showSharesMenu(ListBox* list, const QPoint& globalPos);
  std::vector<ListBox*> sharesMenuLists() const;
  ListBox* menuSource = nullptr;
  std::pair<quint64, QPoint> lastHelpPress;
  void sheetShown();
  AverageListSettings averageListSettings() const;
  // True when the spin edit's text is a whole number within its bounds.
  static bool processSpinEdit(const SpinEdit* spin);
  // "market day" for the text "1", "market days" otherwise.
  static QString dayCountLabel(const SpinEdit* spin);
  // The penny test of every slot; recomputed whenever the store's prices change.
  void storeChanged();
  Scope scope() const;
  std::vector<bool> PennyFlags;

  std::unique_ptr<QSettings> openSettings() const;
  void restoreSettings();
  void applySettings(const FormSettings& settings, bool withColours, bool withColour2);
  FormSettings currentSettings() const;
  void writeSettings();

  void btnExitClick();
  void lstPenniesChange();

  FormEnvironment env;
  PriceStore Store;
  QSize pendingOuterSize;  // a stored outer size, applied once the frame is known
};

}  // namespace tarnwick
