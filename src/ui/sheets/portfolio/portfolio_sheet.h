// The Portfolios sheet: the table of the portfolio shown, valued at the latest prices,
// with its total; Add and Remove; typing into the entered cells and picking purchase
// dates; moving columns and rows; the switch between the two portfolios; and shares
// dropped from the lists.
#pragma once

#include "ui/sheets/sheet.h"

class QDate;
class QEvent;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tarnwick {

class DatePicker;
class PortfolioColumnMap;
class PortfolioTable;

class PortfolioSheet : public Sheet {
  Q_OBJECT

 public:
  PortfolioSheet(MarketDocument& document, const PartServices& services);

  // The holdings' cells again, after the store or the averages changed.
  void refresh() override;
  void autoSelect() override;
  void sheetShown() override;
  void applyLayout(const FormLayout& layout) override;
  // Adds the share shown as a new holding at its latest price, bought today.
  void addPortfolioShare();

 protected:
  // Another portfolio, or the one shown as loaded again, is shown whole; the averages
  // revalue the holdings.
  void documentChanged(DocumentChanges changes) override;
  void shownShareChanged() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createControls();
  // Shows the document's portfolio after a load: its column order and its holdings.
  void showDocumentPortfolio();
  void setupPortfolioTable();
  void connectControls();
  PortfolioColumnMap portfolioColumns() const;
  void showPortfolioRow(int row);
  void showHoldings();
  void updatePortfolioGrid();
  void updatePortfolioTotal();
  void choosePortfolio(int number);
  void removeChosenHolding();
  void portfolioCellEdited(int row, int column);
  void portfolioRowMoved(int from, int to);
  void portfolioColumnMoved(int logical, int from, int to);
  void grdPortfolioSelectCell(int row);
  void placeDatePicker();
  void purchaseDateChanged(const QDate& date);
  bool datePickerKey(QObject* watched, QEvent* event);
  bool portfolioDrop(QEvent* event);
  int holdingCount() const;

  QRadioButton *optPortfolio1, *optPortfolio2;
  PortfolioTable* grdPortfolio;
  DatePicker* purchaseDatePicker;  // laid over the current purchase date
  QLabel* lblTotal;
  QPushButton *btnRemove, *btnAdd;
};

}  // namespace tarnwick
