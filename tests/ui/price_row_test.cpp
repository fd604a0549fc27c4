// The row of daily prices above the graph as the user sees it: the newest day in view
// with whole columns before it, no highlight on a date, columns revealed by a wider
// window filled at once, and the days gone through by the keys.
#include "ui/widgets/price_row.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <tuple>

#include "core/store/price_text.h"
#include "test_support.h"
#include "ui/widgets/list_box.h"

using namespace tarnwick;

class PriceRowTest : public QObject {
  Q_OBJECT

  WorkingFolder folder;
  ScriptedBoxes boxes;

  // The columns in view from `from` on, every one filled, and the leftmost one whole.
  static void checkColumnsInView(PriceRow* row, int from = 0) {
    const int first = row->columnAt(0), last = row->columnAt(row->viewport()->width() - 1);
    QCOMPARE(row->columnViewportPosition(first), 0);
    for (int column = std::max(first, from); column <= (last < 0 ? DayCount - 1 : last); ++column)
      QVERIFY2(row->item(0, column) && !row->item(0, column)->text().isEmpty() && row->item(1, column) &&
                   !row->item(1, column)->text().isEmpty(),
               qPrintable(QString("column %1 is empty").arg(column)));
  }

 private slots:
  void initTestCase() { folder.writePrices(sampleStore(3, 0)); }

  void theNewestDayIsInViewAfterTheStartAndAfterAWiderWindow() {
    auto form = folder.started(boxes);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto* row = control<PriceRow>(*form, "grdPrice");
    const QRect newest = row->visualItemRect(row->item(1, DayCount - 1));
    QVERIFY2(row->viewport()->rect().contains(newest), "the newest day stands whole in view");
    checkColumnsInView(row);

    form->resize(form->width() + 300, form->height());
    QVERIFY(row->columnAt(row->viewport()->width() - 1) > 0 || row->lastShownColumn() == DayCount - 1);
    checkColumnsInView(row);

    // Scrolled by the user: whole columns from the left, every one filled.
    for (int value : {row->horizontalScrollBar()->maximum() / 3, 7, row->horizontalScrollBar()->maximum()}) {
      row->horizontalScrollBar()->setValue(value);
      checkColumnsInView(row);
    }
  }

  // The dates are a fixed row: a click on a date (or a price) highlights nothing, and
  // choosing another share keeps the row where it was.
  void aClickHighlightsNoDate() {
    auto form = folder.started(boxes);
    form->show();
    auto* row = control<PriceRow>(*form, "grdPrice");
    row->horizontalScrollBar()->setValue(row->horizontalScrollBar()->maximum() / 2);
    const int first = row->columnAt(0);
    for (int line : {0, 1}) {
      QTest::mouseClick(row->viewport(), Qt::LeftButton, {}, row->visualItemRect(row->item(line, first + 1)).center());
      QVERIFY(!row->selectionModel()->hasSelection());
      QVERIFY(row->selectedItems().isEmpty());
    }
    clickEntry(control<ListBox>(*form, "lstAllShares"), "S1       ");
    QCOMPARE(row->columnAt(0), first);
    QCOMPARE(row->item(1, first)->text(), QString::fromLatin1(priceText(sampleStore(3, 0).row(1)[first]).c_str()));
  }

  // Tab reaches the row with its cursor on the newest price in view; the arrow keys, Home
  // and End move it from day to day, the row scrolling by whole columns to show it whole,
  // and Tab goes on.
  void theKeysGoFromDayToDay() {
    auto form = folder.started(boxes);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* row = control<PriceRow>(*form, "grdPrice");
    for (int presses = 0; presses < 40 && !row->hasFocus(); ++presses)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(row->hasFocus());
    QCOMPARE(row->currentRow(), 1);
    QCOMPARE(row->currentColumn(), DayCount - 1);
    const int whole = row->viewport()->width() / row->columnWidth(0);
    const int newestFirst = row->columnAt(0);
    const auto go = [row](Qt::Key key, int times = 1) {
      for (int press = 0; press < times; ++press) QTest::keyClick(row, key);
      QVERIFY2(row->viewport()->rect().contains(row->visualRect(row->currentIndex())),
               qPrintable(QString("day %1 is not whole in view").arg(row->currentColumn())));
      checkColumnsInView(row);
    };
    const std::tuple<Qt::Key, int, int, int> moves[] = {
        {Qt::Key_Left, whole, DayCount - 1 - whole, DayCount - 1 - whole},  // one column past the left edge
        {Qt::Key_Home, 1, 0, 0},
        {Qt::Key_Right, whole, whole, 1},  // one column past the right edge
        {Qt::Key_End, 1, DayCount - 1, newestFirst},
    };
    for (const auto& [key, times, day, first] : moves) {
      go(key, times);
      QCOMPARE(row->currentColumn(), day);
      QCOMPARE(row->columnAt(0), first);
    }
    QTest::keyClick(row, Qt::Key_Tab);
    QVERIFY(!row->hasFocus());
  }

  // A market whose history is shorter than the row: the columns before its first market
  // day stay blank, for the market average and for a share, and scrolling there works.
  void aShortHistoryLeavesTheEarlierColumnsBlank() {
    constexpr int FirstDay = DayCount - 20;
    PriceStore store = sampleStore(3, 0);
    for (int day = 0; day < FirstDay; ++day) {
      store.DayDates[std::size_t(day)] = 0;
      for (int slot = 0; slot < store.ShareCount(); ++slot) store.row(slot)[std::size_t(day)] = 0;
    }
    WorkingFolder shortFolder;
    shortFolder.writePrices(store);
    auto form = shortFolder.started(boxes);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto* row = control<PriceRow>(*form, "grdPrice");
    for (const char* share : {"AllShareAvg", "S1       "}) {
      clickEntry(control<ListBox>(*form, "lstAllShares"), share);
      row->horizontalScrollBar()->setValue(row->horizontalScrollBar()->maximum());
      checkColumnsInView(row, FirstDay);
      row->horizontalScrollBar()->setValue(0);
      for (int column = row->firstShownColumn(); column <= row->lastShownColumn(); ++column)
        QVERIFY2(!row->item(0, column) || row->item(0, column)->text().isEmpty(),
                 qPrintable(QString("column %1 before the first market day shows a date").arg(column)));
    }
  }
};

QTEST_MAIN(PriceRowTest)
#include "price_row_test.moc"
