// The Portfolios sheet in the window: holdings added, typed into, moved and removed, the
// files saved and loaded again, and the switch between the two portfolios.
#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>
#include <functional>

#include "core/portfolio/portfolio_file.h"
#include "core/store/price_text.h"
#include "support/write_protected_folder.h"
#include "test_support.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/page_control.h"

using namespace tarnwick;
using Answer = MessageBoxes::Answer;

namespace {

// OLD is delisted; ACME's latest price is 262 (the day before 260), BETA's 150. WWWWWWWWW
// is as wide as a name gets.
PriceStore portfolioStore() {
  PriceStore store = sampleStore(5, 1, {"OLD", "ACME", "BETA", "CORE", "WWWWWWWWW"});
  store.row(1)[DayCount - 2] = 260;
  store.row(1)[DayCount - 1] = 262;
  store.row(2)[DayCount - 1] = 150;
  return store;
}

// A saved portfolio of these holdings: name, price paid, date of purchase, number of shares.
QByteArray portfolioFile(const std::vector<PortfolioRow>& holdings) {
  const auto bytes = encodePortfolioFile(PortfolioColumnMap(), holdings).bytes;
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

PortfolioRow holding(std::string name, std::string paid, std::string date, std::string shares) {
  PortfolioRow row;
  row[NameColumn] = std::move(name);
  row[PricePaidColumn] = std::move(paid);
  row[PurchaseDateColumn] = std::move(date);
  row[SharesColumn] = std::move(shares);
  return row;
}

QTableWidget* table(const MainWindow& form) { return control<QTableWidget>(form, "grdPortfolio"); }
// The names of the holdings, which stay in view beside the table's other columns.
QTableView* nameColumn(const MainWindow& form) { return control<QTableView>(form, "grdPortfolioNames"); }
QDateEdit* datePicker(const MainWindow& form) { return control<QDateEdit>(form, "purchaseDatePicker"); }
QPushButton* button(const MainWindow& form, const char* name) { return control<QPushButton>(form, name); }
QString graphTitle(const MainWindow& form) { return control<QLabel>(form, "lblGraphTitle")->text(); }

// Chooses the share in the Shares list and clicks Add.
void addHolding(MainWindow& form, const QString& name) {
  clickEntry(control<ListBox>(form, "lstAllShares"), name);
  QTest::mouseClick(button(form, "btnAdd"), Qt::LeftButton);
}

// Clicks the cell where the user sees it: a name in the name column, any other cell in
// the table once it has been scrolled into view.
void clickCell(MainWindow& form, int row, int logical) {
  if (logical == NameColumn) {
    QTableView* names = nameColumn(form);
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                      names->visualRect(names->model()->index(row, NameColumn)).center());
    return;
  }
  QTableWidget* grid = table(form);
  grid->scrollToItem(grid->item(row, logical));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, logical)).center());
}

void typeIntoCell(MainWindow& form, int row, int logical, const QString& text) {
  tarnwick::typeIntoCell(table(form), row, logical, text);
}

// Clicks the holding's name and clicks Remove.
void removeHolding(MainWindow& form, int row) {
  clickCell(form, row, NameColumn);
  QCOMPARE(table(form)->currentRow(), row);
  QTest::mouseClick(button(form, "btnRemove"), Qt::LeftButton);
}

void dragRow(MainWindow& form, int from, int to) { dragRowByName(nameColumn(form), from, to); }
void dragTitle(MainWindow& form, int from, int to) { dragColumnTitle(table(form), from, to); }

// Clicks Save; true when everything was saved, which leaves Save disabled.
bool save(MainWindow& form) {
  QTest::mouseClick(button(form, "btnSave"), Qt::LeftButton);
  return !button(form, "btnSave")->isEnabled();
}

QString cell(const MainWindow& form, int row, int logical) { return table(form)->item(row, logical)->text(); }

// Puts a date text into a purchase-date cell, as a pasted or loaded text arrives there.
void putDateText(MainWindow& form, int row, const QString& text) {
  table(form)->item(row, PurchaseDateColumn)->setText(text);
}

// A working folder with the portfolio market (and a portfolio file of the holdings
// given), and a window started on it and shown, its clock at `today`.
struct Started {
  WorkingFolder folder;
  ScriptedBoxes boxes;
  std::unique_ptr<MainWindow> form;
  explicit Started(const std::vector<PortfolioRow>& holdings = {},
                   const std::function<CalendarDate()>& today = localToday) {
    folder.writePrices(portfolioStore());
    if (!holdings.empty()) folder.writeBytes("portfolio.dat", portfolioFile(holdings));
    form = folder.started(boxes, today);
    form->show();
  }
};

}  // namespace

class PortfolioTest : public QObject {
  Q_OBJECT

 private slots:
  void startsEmptyWithoutFiles() {
    Started started;
    auto& [folder, boxes, form] = started;
    QCOMPARE(table(*form)->rowCount(), 1);
    QCOMPARE(control<QLabel>(*form, "lblTotal")->text(), QString::fromLatin1("Total value: \xA3"
                                                                             "0 (0% profit)"));
    QVERIFY(!button(*form, "btnRemove")->isEnabled());
  }

  // Deleting a held delisted share takes its holding out of the table, and the window
  // shows the market average, not the holding that moves up into its row.
  void deletingAHeldShareShowsTheMarketAverage() {
    Started started({holding("OLD      ", "100", "-", "10"), holding("ACME     ", "200", "-", "5")});
    auto& [folder, boxes, form] = started;
    clickCell(*form, 1, NameColumn);
    auto* pages = control<PageControl>(*form, "sheetTabs");
    QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(2).center());
    clickEntry(control<ListBox>(*form, "lstDelisted"), "OLD      ");
    QTest::mouseClick(button(*form, "btnDelete"), Qt::LeftButton);
    QCOMPARE(table(*form)->rowCount(), 2);
    QCOMPARE(cell(*form, 0, NameColumn), QString("ACME     "));
    QCOMPARE(control<ListBox>(*form, "lstAllShares")->currentRow(), 0);
    QVERIFY2(graphTitle(*form).startsWith("AllShareAvg"), qPrintable(graphTitle(*form)));
    QVERIFY(!button(*form, "btnAdd")->isEnabled());
  }

  void addTypeSaveAndLoadAgain() {
    WorkingFolder folder;
    folder.writePrices(portfolioStore());
    ScriptedBoxes boxes;
    {
      auto form = folder.started(boxes);
      form->show();
      addHolding(*form, "ACME     ");
      QCOMPARE(table(*form)->rowCount(), 2);
      QCOMPARE(cell(*form, 0, NameColumn), QString("ACME     "));
      QCOMPARE(cell(*form, 0, PricePaidColumn), QString("262"));
      QCOMPARE(cell(*form, 0, SharesColumn), QString("0"));
      QVERIFY(button(*form, "btnSave")->isEnabled() && portfolioUnsaved(*form));

      typeIntoCell(*form, 0, PricePaidColumn, "250");
      typeIntoCell(*form, 0, SharesColumn, "10");
      QCOMPARE(cell(*form, 0, PurchaseValueColumn), QString("25"));
      QCOMPARE(cell(*form, 0, CurrentValueColumn), QString("26"));
      QCOMPARE(cell(*form, 0, TotalChangeColumn), QString("+5"));
      QCOMPARE(cell(*form, 0, DayChangeColumn), QString("+1"));
      QCOMPARE(control<QLabel>(*form, "lblTotal")->text(), QString::fromLatin1("Total value: \xA3"
                                                                               "26 (4% profit)"));

      typeIntoCell(*form, 0, PricePaidColumn, "12.3");
      QCOMPARE(cell(*form, 0, PricePaidColumn), QString::fromLatin1("12\xBC"));
      // Whole pence hold 0 to 16383: a larger price is refused rather than wrapped round.
      // Each is refused with a tip that says why, and the cell keeps what it had.
      const std::pair<const char*, const char*> refusals[] = {
          {"0", "more than 0p"},        {"0.1", "more than 0p"},
          {"-5", "cannot be negative"}, {"abc", "\"abc\" is not a price"},
          {"16384", "below 16384p"},    {"20000", "below 16384p"},
          {"16383.9", "below 16384p"},
      };
      for (const auto& [refused, why] : refusals) {
        QToolTip::hideText();
        typeIntoCell(*form, 0, PricePaidColumn, refused);
        QCOMPARE(cell(*form, 0, PricePaidColumn), QString::fromLatin1("12\xBC"));
        QCOMPARE(cell(*form, 0, PurchaseValueColumn), QString("1"));
        QVERIFY2(QToolTip::text().contains(why), qPrintable(QString(refused) + ": " + QToolTip::text()));
      }
      typeIntoCell(*form, 0, PricePaidColumn, "16383.75");
      QCOMPARE(cell(*form, 0, PricePaidColumn), QString::fromLatin1("16383\xBE"));
      QCOMPARE(cell(*form, 0, PurchaseValueColumn), QString("1638"));
      typeIntoCell(*form, 0, PricePaidColumn, QString::fromLatin1("250\xBD"));
      QCOMPARE(cell(*form, 0, PricePaidColumn), QString::fromLatin1("250\xBD"));
      typeIntoCell(*form, 0, SharesColumn, "2x");
      QCOMPARE(cell(*form, 0, SharesColumn), QString("10"));
      QVERIFY2(QToolTip::text().contains("whole number of shares"), qPrintable(QToolTip::text()));
      // A date text in the cell (the picker that lies over it is tested on its own) is
      // taken only when it is a real date.
      putDateText(*form, 0, "31/2/2020");
      QVERIFY(cell(*form, 0, PurchaseDateColumn) != "31/2/2020");
      putDateText(*form, 0, "7/3/2004");
      QCOMPARE(cell(*form, 0, PurchaseDateColumn), QString("7/3/2004"));
      for (int logical : {NameColumn, DayChangeColumn, PriceNowColumn, CurrentValueColumn})
        QVERIFY(!(table(*form)->item(0, logical)->flags() & Qt::ItemIsEditable));
      QVERIFY(!(table(*form)->item(1, PricePaidColumn)->flags() & Qt::ItemIsEditable));  // the empty row

      QVERIFY(save(*form));
      QVERIFY(!portfolioUnsaved(*form));
      QCOMPARE(folder.readBytes("portfolio.dat").size(), 5 + 17);
    }
    auto form = folder.started(boxes);
    QCOMPARE(table(*form)->rowCount(), 2);
    QCOMPARE(cell(*form, 0, PricePaidColumn), QString::fromLatin1("250\xBD"));
    QCOMPARE(cell(*form, 0, PurchaseDateColumn), QString("7/3/2004"));
    QCOMPARE(cell(*form, 0, SharesColumn), QString("10"));
    QVERIFY(button(*form, "btnRemove")->isEnabled());
    QCOMPARE(table(*form)->currentRow(), 0);  // the first holding is the one chosen
    QCOMPARE(cell(*form, table(*form)->currentRow(), NameColumn), QString("ACME     "));
  }

  void delistedSharesCannotBeAdded() {
    Started started;
    auto& [folder, boxes, form] = started;
    addHolding(*form, "OLD      ");
    QCOMPARE(boxes.told, QStringList{"You cannot add this share because it has been delisted."});
    QVERIFY(boxes.errors.isEmpty());
    QCOMPARE(table(*form)->rowCount(), 1);
  }

  // Add makes the new holding the current row, so that Remove takes it at once.
  void addedHoldingIsCurrentForRemove() {
    Started started;
    auto& [folder, boxes, form] = started;
    addHolding(*form, "ACME     ");
    QCOMPARE(table(*form)->currentRow(), 0);
    QTest::mouseClick(button(*form, "btnRemove"), Qt::LeftButton);
    QCOMPARE(table(*form)->rowCount(), 1);
    QVERIFY(!button(*form, "btnRemove")->isEnabled());

    addHolding(*form, "ACME     ");
    addHolding(*form, "BETA     ");
    QCOMPARE(table(*form)->currentRow(), 1);
    QTest::mouseClick(button(*form, "btnRemove"), Qt::LeftButton);
    QCOMPARE(table(*form)->rowCount(), 2);
    QCOMPARE(cell(*form, 0, NameColumn), QString("ACME     "));
  }

  // A holding dragged by its name takes the place of the row it is let go over; the
  // highlight, the graph and Remove follow it. A move alone is no unsaved change.
  void draggedHoldingStaysCurrent() {
    Started started({holding("ACME     ", "250", "-", "10"), holding("BETA     ", "150", "-", "5"),
                     holding("CORE     ", "80", "-", "2")});
    auto& [folder, boxes, form] = started;
    dragRow(*form, 0, 2);
    for (const auto& [row, name] : {std::pair(0, "BETA     "), {1, "CORE     "}, {2, "ACME     "}})
      QCOMPARE(cell(*form, row, NameColumn), QString(name));
    QCOMPARE(table(*form)->currentRow(), 2);
    QVERIFY2(graphTitle(*form).startsWith("ACME ("), qPrintable(graphTitle(*form)));
    QVERIFY(!button(*form, "btnSave")->isEnabled());

    QTest::mouseClick(button(*form, "btnRemove"), Qt::LeftButton);
    QCOMPARE(table(*form)->rowCount(), 3);
    QCOMPARE(cell(*form, 0, NameColumn), QString("BETA     "));
    QCOMPARE(cell(*form, 1, NameColumn), QString("CORE     "));

    dragRow(*form, 2, 0);  // the empty row stays last
    QCOMPARE(cell(*form, 0, NameColumn), QString("BETA     "));
    QVERIFY(cell(*form, 2, NameColumn).isEmpty());
  }

  // Ctrl+Shift and the arrow keys move the current holding and the current column as
  // dragging does: a holding among the holdings, the empty row staying last, and a column
  // behind the names, which stay first. The new column order is a change to save.
  void holdingsAndColumnsMoveByKeys() {
    Started started({holding("ACME     ", "250", "-", "10"), holding("BETA     ", "150", "-", "5"),
                     holding("CORE     ", "80", "-", "2")});
    auto& [folder, boxes, form] = started;
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTableWidget* grid = table(*form);
    QHeaderView* titles = grid->horizontalHeader();
    grid->setFocus();
    QCOMPARE(grid->currentRow(), 0);
    const auto move = [grid](Qt::Key key) { QTest::keyClick(grid, key, Qt::ControlModifier | Qt::ShiftModifier); };
    const auto names = [&form] {
      return QStringList{cell(*form, 0, NameColumn), cell(*form, 1, NameColumn), cell(*form, 2, NameColumn),
                         cell(*form, 3, NameColumn)};
    };
    move(Qt::Key_Down);
    move(Qt::Key_Down);
    move(Qt::Key_Down);  // not past the last holding
    QCOMPARE(names(), (QStringList{"BETA     ", "CORE     ", "ACME     ", ""}));
    QCOMPARE(grid->currentRow(), 2);
    move(Qt::Key_Up);
    QCOMPARE(names(), (QStringList{"BETA     ", "ACME     ", "CORE     ", ""}));
    QVERIFY2(graphTitle(*form).startsWith("ACME ("), qPrintable(graphTitle(*form)));
    QVERIFY(!button(*form, "btnSave")->isEnabled());

    move(Qt::Key_Left);  // the names stay first
    QCOMPARE(titles->visualIndex(NameColumn), 0);
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(grid->currentColumn(), int(DayChangeColumn));
    move(Qt::Key_Right);
    move(Qt::Key_Right);
    QCOMPARE(titles->visualIndex(DayChangeColumn), 3);
    QCOMPARE(grid->currentColumn(), int(DayChangeColumn));
    for (int presses = 0; presses < 4; ++presses) move(Qt::Key_Left);
    QCOMPARE(titles->visualIndex(DayChangeColumn), 1);
    QCOMPARE(titles->visualIndex(NameColumn), 0);
    move(Qt::Key_Right);
    QCOMPARE(titles->visualIndex(TotalChangeColumn), 1);
    QVERIFY(button(*form, "btnSave")->isEnabled() && portfolioUnsaved(*form));
  }

  // The names stay at the left edge while the other columns scroll sideways, scroll up and
  // down with the rows, and never cover the cell the user moves to. No text is cut off.
  void namesStayInViewWhileTheTableScrolls() {
    std::vector<PortfolioRow> holdings;
    for (int n = 0; n < 30; ++n) holdings.push_back(holding(n % 2 ? "BETA     " : "CORE     ", "100", "-", "1"));
    holdings.push_back(holding("WWWWWWWWW", "1234\xBE", "-", "10"));
    Started started(holdings);
    auto& [folder, boxes, form] = started;
    QTableWidget* grid = table(*form);
    QTableView* names = nameColumn(*form);
    QVERIFY(grid->verticalHeader()->isHidden());
    const QAbstractItemView* cells = grid;
    for (int logical = 0; logical < PortfolioColumnCount; ++logical)  // every text whole
      QVERIFY2(cells->sizeHintForColumn(logical) <= grid->columnWidth(logical), qPrintable(QString::number(logical)));

    clickCell(*form, 0, DayChangeColumn);
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);  // the empty row's last column
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(grid->currentRow(), 30);
    QVERIFY(grid->horizontalScrollBar()->value() > 0 && grid->verticalScrollBar()->value() > 0);
    const auto top = [grid](const QTableView* view, int row) {
      return view->viewport()->mapTo(grid, QPoint(0, view->rowViewportPosition(row))).y();
    };
    QCOMPARE(top(names, 30), top(grid, 30));  // each name beside its row
    QCOMPARE(names->mapTo(grid, QPoint()), QPoint(grid->frameWidth(), grid->frameWidth()));
    QVERIFY(names->viewport()->rect().contains(names->visualRect(names->model()->index(30, NameColumn))));
    QVERIFY(grid->visualRect(grid->currentIndex()).left() >= names->width());

    for (int visual = PortfolioColumnCount - 1; visual > 1; --visual) QTest::keyClick(grid, Qt::Key_Left);
    QCOMPARE(grid->currentColumn(), DayChangeColumn);
    QVERIFY(grid->visualRect(grid->currentIndex()).left() >= names->width());

    clickCell(*form, 30, NameColumn);
    QVERIFY2(graphTitle(*form).startsWith("WWWWWWWWW ("), qPrintable(graphTitle(*form)));
  }

  // Selecting a holding's purchase date, by a click or with the arrow keys, lays the date
  // picker over the cell at once, wide enough for the whole date; each date picked is
  // written to the holding as it is picked.
  void datePickerShowsOverTheSelectedDate() {
    const QDate today(2027, 1, 8);
    Started started({holding("ACME     ", "250", "16/12/2026", "10"), holding("BETA     ", "150", "-", "5")},
                    [today] { return CalendarDate{today.year(), today.month(), today.day()}; });
    auto& [folder, boxes, form] = started;
    QTableWidget* grid = table(*form);
    QDateEdit* picker = datePicker(*form);
    QVERIFY(!picker->isVisible());

    clickCell(*form, 0, PricePaidColumn);
    QTest::keyClick(grid, Qt::Key_Right);
    QVERIFY(picker->isVisible());
    const QRect date = grid->visualItemRect(grid->item(0, PurchaseDateColumn));
    const QRect over(grid->viewport()->mapFrom(picker->parentWidget(), picker->pos()), picker->size());
    QCOMPARE(over.top(), date.top());
    QVERIFY(over.contains(date.center()));
    QCOMPARE(picker->date(), QDate(2026, 12, 16));
    const QLineEdit* text = picker->findChild<QLineEdit*>();
    QCOMPARE(text->text(), QString("16/12/2026"));
    QVERIFY2(text->contentsRect().width() - 4 > text->fontMetrics().horizontalAdvance(text->text()),
             qPrintable(QString::number(text->width())));

    QTest::keyClick(picker, Qt::Key_Up);
    QVERIFY(picker->date() != QDate(2026, 12, 16));
    QCOMPARE(cell(*form, 0, PurchaseDateColumn), picker->date().toString("d/M/yyyy"));
    QVERIFY(button(*form, "btnSave")->isEnabled() && portfolioUnsaved(*form));
    const QString picked = cell(*form, 0, PurchaseDateColumn);

    // While the picker merely lies over the cell the keys stay with the table: typing does
    // nothing and the arrows move on. F2 hands the keys to the picker; Enter and Escape
    // hand them back.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    grid->setFocus();
    QTest::keyClicks(grid, "9");
    QCOMPARE(cell(*form, 0, PurchaseDateColumn), picked);
    QCOMPARE(grid->findChildren<QLineEdit*>().size(), 0);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->currentRow(), 1);
    QTest::keyClick(grid, Qt::Key_Up);
    // A date typed left to right, day, month, year, and Enter: a separator after a part
    // that filled moves on one part, never two.
    const std::pair<const char*, const char*> typings[] = {
        {"7/3/2024", "7/3/2024"}, {"07/03/2024", "7/3/2024"}, {"16.12.2025", "16/12/2025"}, {"9/11/2023", "9/11/2023"}};
    for (const auto& [typed, shown] : typings) {
      QTest::keyClick(grid, Qt::Key_F2);
      QVERIFY(picker->hasFocus());
      QTest::keyClicks(QApplication::focusWidget(), typed);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QVERIFY(grid->hasFocus());
      QCOMPARE(cell(*form, 0, PurchaseDateColumn), QString(shown));
    }
    // Escape puts back the date the cell had, whatever was typed, and changes nothing.
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), "1/1/2000");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(grid->hasFocus());
    QCOMPARE(cell(*form, 0, PurchaseDateColumn), QString("9/11/2023"));
    QCOMPARE(picker->date(), QDate(2023, 11, 9));
    QVERIFY(save(*form));
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), "2/2/2002");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!portfolioUnsaved(*form));
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->currentRow(), 1);

    clickCell(*form, 1, PurchaseDateColumn);  // no date yet: the picker offers today's
    QVERIFY(picker->isVisible());
    QCOMPARE(picker->date(), today);
    QCOMPARE(cell(*form, 1, PurchaseDateColumn), QString("-"));
  }

  // The picker goes when another column is selected, when the table scrolls and when a
  // column moves; selecting the date again brings it back.
  void datePickerHides() {
    Started started({holding("ACME     ", "250", "16/12/2026", "10")});
    auto& [folder, boxes, form] = started;
    QTableWidget* grid = table(*form);
    QDateEdit* picker = datePicker(*form);

    clickCell(*form, 0, PurchaseDateColumn);
    QVERIFY(picker->isVisible());
    QTest::keyClick(grid, Qt::Key_Right);
    QVERIFY(!picker->isVisible());
    QTest::keyClick(grid, Qt::Key_Left);
    QVERIFY(picker->isVisible());

    QScrollBar* sideways = grid->horizontalScrollBar();
    const int scrolled = sideways->value();
    QVERIFY(scrolled > 0);
    QTest::mouseClick(sideways, Qt::LeftButton, {}, QPoint(2, sideways->height() / 2));  // its left arrow
    QVERIFY(sideways->value() < scrolled);
    QVERIFY(!picker->isVisible());
    clickCell(*form, 0, PurchaseDateColumn);
    QVERIFY(picker->isVisible());

    dragTitle(*form, grid->horizontalHeader()->visualIndex(SharesColumn), 2);
    QCOMPARE(grid->horizontalHeader()->visualIndex(SharesColumn), 2);
    QVERIFY(!picker->isVisible());
  }

  // Typing what the cell already says, in any form that reads the same, changes nothing;
  // a real change is taken over and marks the portfolio changed.
  void retypingTheSameValueChangesNothing_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("changed");
    const auto typing = [](const char* name, int row, int column, const QString& typed, const QString& shown,
                           bool changed) { QTest::newRow(name) << row << column << typed << shown << changed; };
    const QString half = QString::fromLatin1("12\xBD");
    typing("the same price", 0, PricePaidColumn, "150", "150", false);
    typing("the price with decimals", 0, PricePaidColumn, "150.0", "150", false);
    typing("the price in pence", 0, PricePaidColumn, "150p", "150", false);
    typing("a quarter price in decimals", 1, PricePaidColumn, "12.5", half, false);
    typing("the quarter price as shown", 1, PricePaidColumn, half, half, false);
    typing("the quarter price in pence", 1, PricePaidColumn, half + "p", half, false);
    typing("shares with a leading zero", 0, SharesColumn, "05", "5", false);
    typing("another price", 0, PricePaidColumn, "151", "151", true);
  }
  void retypingTheSameValueChangesNothing() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, changed);
    Started started({holding("BETA     ", "150", "-", "5"), holding("ACME     ", "12\xBD", "-", "5")});
    auto& [folder, boxes, form] = started;
    typeIntoCell(*form, row, column, typed);
    QCOMPARE(cell(*form, row, column), shown);
    QCOMPARE(button(*form, "btnSave")->isEnabled(), changed);
    QCOMPARE(portfolioUnsaved(*form), changed);
  }

  void columnOrderIsSavedAndRowsKeepTheEmptyRowLast() {
    Started started;
    auto& [folder, boxes, form] = started;
    for (const char* name : {"ACME     ", "BETA     ", "ACME     "}) {
      addHolding(*form, name);
    }
    QHeaderView* titles = table(*form)->horizontalHeader();
    dragTitle(*form, 4, 8);  // "Price Now" to grid column 8
    QCOMPARE(titles->visualIndex(PriceNowColumn), 8);
    dragTitle(*form, 1, 0);
    QCOMPARE(titles->visualIndex(0), 0);  // the name stays first
    dragRow(*form, 0, 3);                 // onto the empty row
    QCOMPARE(cell(*form, 2, NameColumn), QString("ACME     "));
    QCOMPARE(cell(*form, 0, NameColumn), QString("BETA     "));
    QVERIFY(cell(*form, 3, NameColumn).isEmpty());

    removeHolding(*form, 1);  // the first ACME holding
    QCOMPARE(table(*form)->rowCount(), 3);
    QCOMPARE(cell(*form, 1, NameColumn), QString("ACME     "));

    QVERIFY(save(*form));
    const QByteArray bytes = folder.readBytes("portfolio.dat");
    QCOMPARE(bytes.left(5), QByteArray("\x10\x32\x48\x65\x97"));
  }

  void switchingAsksAboutUnsavedChanges() {
    Started started;
    auto& [folder, boxes, form] = started;
    addHolding(*form, "BETA     ");
    // Cancel, or closing the question, stays on the portfolio with its changes.
    boxes.answers = {Answer::Cancel};
    auto* second = control<QRadioButton>(*form, "optPortfolio2");
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(6, second->height() / 2));
    QCOMPARE(boxes.asked, QStringList{"Save changes?"});
    QVERIFY(control<QRadioButton>(*form, "optPortfolio1")->isChecked());
    QCOMPARE(table(*form)->rowCount(), 2);
    QVERIFY(portfolioUnsaved(*form));
    boxes.asked.clear();

    boxes.answers = {Answer::No};
    control<QRadioButton>(*form, "optPortfolio2")->click();
    QCOMPARE(boxes.asked, QStringList{"Save changes?"});
    QCOMPARE(table(*form)->rowCount(), 1);
    QVERIFY(!portfolioUnsaved(*form));
    QVERIFY(!folder.exists("portfolio.dat"));

    addHolding(*form, "ACME     ");
    boxes.answers = {Answer::Yes};
    control<QRadioButton>(*form, "optPortfolio1")->click();
    QVERIFY(folder.exists("portfolio2.dat"));
    QCOMPARE(table(*form)->rowCount(), 1);
  }

  // Every way of saving into a folder the user may not write to reports the system's
  // message and keeps everything unsaved where it was; once the folder is writable again
  // the same changes save.
  void writeProtectedFolderKeepsUnsavedChanges() {
    Started started;
    auto& [folder, boxes, form] = started;
    addHolding(*form, "ACME     ");
    const QByteArray prices = folder.readBytes("tarnwick.dat");

    const std::pair<const char*, std::function<void()>> routes[] = {
        {"Save", [&] { QVERIFY(!save(*form)); }},
        {"switch", [&] { control<QRadioButton>(*form, "optPortfolio2")->click(); }},
        {"close", [&] { QVERIFY(!form->mayClose()); }},
    };
    for (const auto& [route, save] : routes) {
      boxes.errors.clear();
      boxes.answers = {Answer::Yes};
      {
        WriteProtectedFolder protectedFolder(folder.path());
        if (!protectedFolder.whyNot().empty()) QSKIP(protectedFolder.whyNot().c_str());
        save();
      }
      QVERIFY2(boxes.errors.size() == 1 && boxes.errors[0].contains("Permission denied"), route);
      QVERIFY2(button(*form, "btnSave")->isEnabled() && portfolioUnsaved(*form) &&
                   control<QRadioButton>(*form, "optPortfolio1")->isChecked(),
               route);
      QCOMPARE(cell(*form, 0, NameColumn), QString("ACME     "));
      QCOMPARE(folder.readBytes("tarnwick.dat"), prices);
      QVERIFY2(!folder.exists("tarnwick.bak") && !folder.exists("portfolio.dat"), route);
    }
    QVERIFY(save(*form));
    QCOMPARE(folder.readBytes("portfolio.dat").size(), 5 + 17);
  }
};

QTEST_MAIN(PortfolioTest)
#include "portfolio_test.moc"
