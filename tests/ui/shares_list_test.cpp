// The share lists as the user works them: the search box, the context menu on a right
// click (Adjust for a Split... among its commands), and dragging a share from the Shares
// list into the portfolio table.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QMimeData>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <set>

#include "core/portfolio/portfolio_file.h"
#include "core/store/price_text.h"
#include "core/store/share_splits.h"
#include "test_support.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/page_control.h"

using namespace tarnwick;

namespace {

const QStringList Names = {"OLD", "BRACK", "KESH", "OKESH", "PLIBREACK", "TOCK", "TOUCK5", "WW", "YACOBOPRO"};

QRect entryRect(ListBox* list, const QString& text) {
  const auto items = list->findItems(text, Qt::MatchExactly);
  if (items.isEmpty()) qFatal("no entry %s", qPrintable(text));
  list->scrollToItem(items.first());
  return list->visualItemRect(items.first());
}

QString padded(const QString& name) { return name.leftJustified(NameWidth); }

// Right-clicks the entry as a real right click arrives (a press, then the context menu
// event) and chooses the menu's command of that text.
void rightClickCommand(ListBox* list, const QString& entry, const QString& command) {
  const QPoint at = entryRect(list, entry).center();
  QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
  QTimer::singleShot(0, list, [command] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* action : menu->actions())
      if (action->text() == command)
        return QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    menu->close();
  });
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
  QApplication::sendEvent(list->viewport(), &rightClick);
  QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
}

}  // namespace

class SharesListTest : public QObject {
  Q_OBJECT

  WorkingFolder folder;
  ScriptedBoxes boxes;

  std::unique_ptr<MainWindow> shown() {
    auto form = folder.started(boxes);
    form->show();
    return form;
  }
  static QString title(const MainWindow& form) { return control<QLabel>(form, "lblGraphTitle")->text(); }

 private slots:
  void initTestCase() { folder.writePrices(sampleStore(Names.size(), 1, Names)); }

  // A full name always finds its share, also where another entry scores as high.
  void searchFindsAFullName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");
    QTest::newRow("BRACK, not PLIBREACK") << "BRACK"
                                          << "BRACK";
    QTest::newRow("kesh, not OKESH") << "kesh"
                                     << "KESH";
    QTest::newRow("TOCK, not TOUCK5") << "TOCK"
                                      << "TOCK";
    QTest::newRow("a part finds the likest") << "YACOB"
                                             << "YACOBOPRO";
  }
  void searchFindsAFullName() {
    QFETCH(QString, typed);
    QFETCH(QString, found);
    auto form = shown();
    auto* search = control<QLineEdit>(*form, "edtSearch");
    QTest::keyClicks(search, typed);
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(control<ListBox>(*form, "lstAllShares")->currentText(), padded(found));
    QVERIFY2(title(*form).startsWith(found + ' '), qPrintable(title(*form)));
  }

  // A right click chooses the share under the pointer, as a left one would, and the
  // context menu acts on it: in the Shares list and in the other lists alike.
  void rightClickActsOnTheShareClicked() {
    auto form = shown();
    auto* shares = control<ListBox>(*form, "lstAllShares");
    clickEntry(shares, padded("YACOBOPRO"));
    rightClickCommand(shares, padded("WW"), "Copy to Clipboard");
    QCOMPARE(shares->currentText(), padded("WW"));
    QCOMPARE(QApplication::clipboard()->text(), QString("WW"));
    QVERIFY2(title(*form).startsWith("WW "), qPrintable(title(*form)));

    control<PageControl>(*form, "sheetTabs")->setCurrentIndex(1);  // Risers & Fallers
    auto* risers = control<ListBox>(*form, "lstRisers");
    QVERIFY(risers->count() > 1);
    const QString entry = risers->item(1)->text();
    rightClickCommand(risers, entry, "Add to Portfolio");
    QCOMPARE(risers->currentRow(), 1);
    auto* table = control<QTableWidget>(*form, "grdPortfolio");
    QVERIFY2(entry.startsWith(table->item(0, NameColumn)->text().trimmed()),
             qPrintable(entry + " / " + table->item(0, NameColumn)->text()));
  }

  // Adjust for a Split... on a share's menu puts its earlier prices and its holding into
  // the new units, as an unsaved change, and says what it did.
  void aSplitNoServiceReportedIsAdjustedFromTheMenu() {
    auto form = shown();
    auto* shares = control<ListBox>(*form, "lstAllShares");
    control<PageControl>(*form, "sheetTabs")->setCurrentIndex(3);  // Portfolios
    clickEntry(shares, padded("KESH"));
    QTest::mouseClick(control<QPushButton>(*form, "btnAdd"), Qt::LeftButton);
    auto* table = control<QTableWidget>(*form, "grdPortfolio");
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTableWidgetItem* date = table->item(0, PurchaseDateColumn);
    table->scrollToItem(date);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(date).center());
    QTest::keyClick(table, Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), "1/6/2024");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(table->item(0, PurchaseDateColumn)->text(), QString("1/6/2024"));
    typeIntoCell(table, 0, SharesColumn, "1000");
    const PriceStore before = storeOf(*form);
    const int slot = *findShare(before, padded("KESH").toStdString());
    const std::string paid = form->document().portfolio().holdings[0][PricePaidColumn];

    auto* poll = new QTimer(form.get());
    QObject::connect(poll, &QTimer::timeout, [poll] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || dialog->objectName() != "SplitDialog") return;
      poll->stop();
      auto* newShares = dialog->findChild<QSpinBox*>("spnNewShares");
      newShares->setFocus();
      QTest::keyClick(newShares, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(newShares, "2");
      auto* oldShares = dialog->findChild<QSpinBox*>("spnOldShares");
      oldShares->setFocus();
      QTest::keyClick(oldShares, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(oldShares, "1");
      QTest::mouseClick(dialog->findChild<QPushButton*>("btnAdjust"), Qt::LeftButton);
    });
    poll->start(20);
    rightClickCommand(shares, padded("KESH"), "Adjust for a Split...");

    const PriceStore& after = storeOf(*form);
    QCOMPARE(after.row(slot)[DayCount - 2], *priceAfterSplit(before.row(slot)[DayCount - 2], {2, 1}));
    QCOMPARE(after.row(slot)[DayCount - 1], before.row(slot)[DayCount - 1]);
    QCOMPARE(table->item(0, SharesColumn)->text(), QString("2000"));
    int earlierPrices = 0;  // priced on a market day before the latest
    for (int day = 0; day < DayCount; ++day) {
      const MarketDate date = before.DayDates[std::size_t(day)];
      earlierPrices += date != 0 && date < before.DayDates[DayCount - 1] && before.row(slot)[std::size_t(day)] != 0;
    }
    const std::string halved = priceText(*priceAfterSplit(*parseKeepablePrice(paid), {2, 1}));
    QCOMPARE(boxes.informed.last(), QString::fromStdString(
                                        "KESH: 2-for-1 split from " + marketDateText(after.DayDates[DayCount - 1]) +
                                        ": " + std::to_string(earlierPrices) + " earlier prices \u00F7" "2\n" +
                                        "Portfolio 1: 1000 shares at " + paid + "p became 2000 shares at " + halved + "p"));
    QVERIFY(control<QPushButton>(*form, "btnSave")->isEnabled());
  }

  // The changes in the Risers list stand in a column at its right, however wide the
  // names before them: the last dark pixel of every row is in the same place.
  void theChangesStandInAColumn() {
    auto form = shown();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    control<PageControl>(*form, "sheetTabs")->setCurrentIndex(1);  // Risers & Fallers
    auto* risers = control<ListBox>(*form, "lstRisers");
    QVERIFY(risers->count() > 2);
    risers->selectRow(-1);
    const QImage shot = risers->viewport()->grab().toImage();
    std::set<int> rightEdges;
    for (int row = 0; row < std::min(risers->count(), 8); ++row) {
      const QRect rect = risers->visualItemRect(risers->item(row));
      int edge = -1;
      for (int x = rect.right(); x >= rect.left() && edge < 0; --x)
        for (int y = rect.top(); y <= rect.bottom() && edge < 0; ++y)
          if (qGray(shot.pixel(x, y)) < 128) edge = x;
      rightEdges.insert(edge);
    }
    QCOMPARE(rightEdges.size(), std::size_t(1));
  }

  // A press in the Shares list shows its share at once, and a drag of it starts only
  // while the Portfolios sheet shows. (The drop itself needs a platform that carries
  // drags, which the offscreen one does not; the table adds the share shown.)
  void aShareIsDraggedOnlyTowardsThePortfolio() {
    auto form = shown();
    auto* shares = control<ListBox>(*form, "lstAllShares");
    auto* pages = control<PageControl>(*form, "sheetTabs");
    clickEntry(shares, padded("WW"));

    // Presses on the entry and moves well past the drag distance; the text of the drag
    // that started, if one did.
    auto drag = [&](const QString& entry) -> std::optional<QString> {
      const QPoint from = entryRect(shares, entry).center();
      QTest::mousePress(shares->viewport(), Qt::LeftButton, {}, from);
      if (!title(*form).startsWith(entry.trimmed() + ' ')) return "the press did not show the share";
      QTest::mouseMove(shares->viewport(), from + QPoint(0, 3 * QApplication::startDragDistance()));
      const QDrag* started = shares->findChild<QDrag*>();
      const std::optional<QString> text = started ? std::optional(started->mimeData()->text()) : std::nullopt;
      QTest::mouseRelease(shares->viewport(), Qt::LeftButton, {}, from);
      delete started;
      return text;
    };

    pages->setCurrentIndex(0);  // Averages
    QCOMPARE(drag(padded("KESH")), std::nullopt);
    QCOMPARE(shares->currentText(), padded("KESH"));
    pages->setCurrentIndex(3);  // Portfolios
    QCOMPARE(drag(padded("TOCK")), std::optional(padded("TOCK")));
    QCOMPARE(shares->currentText(), padded("TOCK"));
  }
};

QTEST_MAIN(SharesListTest)
#include "shares_list_test.moc"
