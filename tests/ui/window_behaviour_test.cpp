// The main window's own behaviour: layout, search, selection, the title and price row,
// the graph's tip, help mode and Copy to Clipboard.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include "ui/graph/graph_paint_box.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/spin_edit.h"
#include "core/store/price_text.h"
#include "test_support.h"

using namespace tarnwick;

namespace {

// BP, A&B, BARC and ZED, one delisted; A&B rises from 100 to 105 on the latest day,
// ZED has no price on the latest day.
PriceStore titledStore() {
  PriceStore store = sampleStore(4, 1, {"OLD", "A&B", "BARC", "ZED"});
  store.addShare("BP");
  store.row(1)[DayCount - 2] = 100;
  store.row(1)[DayCount - 1] = 105;
  store.row(3)[DayCount - 1] = 0;
  return store;
}

int rowOf(const ListBox* list, const QString& text) {
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->text() == text) return row;
  return -1;
}

void choose(TForm1& form, const QString& entry) {
  form.lstAllShares->selectRow(rowOf(form.lstAllShares, entry));
  form.lstAllSharesClick();
}

}  // namespace

class WindowBehaviourTest : public QObject {
  Q_OBJECT

  WorkingFolder folder;
  ScriptedBoxes boxes;

 private slots:
  void initTestCase() { folder.writePrices(titledStore()); }

  void layoutFollowsTheOuterSize() {
    auto form = folder.started(boxes);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QSize frame = form->frameGeometry().size() - form->size();
    form->resize(QSize(1000, 700) - frame);
    QCOMPARE(form->PageControl2->height(), 589);
    QCOMPARE(form->grdPrice->width(), 608);
    QCOMPARE(form->Graph->width(), 608);
    QCOMPARE(form->lblGraphTitle->width(), 608);
    QCOMPARE(form->lblMonths->x(), 564);
    QCOMPARE(form->lblAvg1->pos(), QPoint(722, 645));
    QCOMPARE(form->lstDelisted->height(), 241);
    QCOMPARE(form->Graph->height(), 484);
    QCOMPARE(form->btnUpdate->geometry(), QRect(8, 24, 81, 25));
  }

  void searchSelectsTheMostSimilarShare() {
    auto form = folder.started(boxes);
    QTest::keyClicks(form->edtSearch, "bp");
    QTest::keyClick(form->edtSearch, Qt::Key_Return);
    QCOMPARE(form->lstAllShares->currentText(), QString("BP       "));
    QCOMPARE(QString::fromStdString(form->SelectedShareName), QString("BP       "));
    QVERIFY(form->edtSearch->text().isEmpty());

    QTest::keyClicks(form->edtSearch, "qqq");
    QTest::keyClick(form->edtSearch, Qt::Key_Return);
    QCOMPARE(form->lstAllShares->currentText(), QString("BP       "));
    QVERIFY(form->edtSearch->text().isEmpty());
  }

  void titleAndPriceRowFollowTheShare_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::newRow("market average") << "AllShareAvg"
                                    << "AllShareAvg (";
    QTest::newRow("a rise, ampersand doubled") << "A&B      "
                                               << "A&&B (+5% @ 105p)";
    QTest::newRow("no latest price") << "ZED      "
                                     << "ZED (Delisted?)";
    QTest::newRow("delisted") << "OLD      "
                              << "OLD (Delisted?)";
  }

  void titleAndPriceRowFollowTheShare() {
    QFETCH(QString, entry);
    QFETCH(QString, title);
    auto form = folder.started(boxes);
    choose(*form, entry);
    QVERIFY2(form->lblGraphTitle->text().startsWith(title), qPrintable(form->lblGraphTitle->text()));
    form->show();
    form->grdPrice->horizontalScrollBar()->setValue(form->grdPrice->horizontalScrollBar()->maximum());
    const PriceStore store = titledStore();
    QCOMPARE(form->grdPrice->item(0, DayCount - 1)->text(),
             QString::fromStdString(marketDateText(store.DayDates[DayCount - 1])));
    if (entry != "AllShareAvg")
      QCOMPARE(form->grdPrice->item(1, DayCount - 1)->text(),
               QString::fromLatin1(priceText(store.row(shareIndex(store, entry.toStdString()))[DayCount - 1])));
  }

  void marketAverageSwitchesAddAndTheMenuOff() {
    auto form = folder.started(boxes);
    QVERIFY(!form->btnAdd->isEnabled() && !form->PopupMenuEnabled);
    choose(*form, "BARC     ");
    QVERIFY(form->btnAdd->isEnabled() && form->PopupMenuEnabled);
    QCOMPARE(form->SelectedShare, 2);
    choose(*form, "AllShareAvg");
    QVERIFY(!form->btnAdd->isEnabled() && !form->PopupMenuEnabled);
  }

  void combineNeedsOneDelistedAndAnotherShare() {
    auto form = folder.started(boxes);
    form->lstDelisted->selectRow(0);
    choose(*form, "OLD      ");
    QVERIFY2(!form->btnCombine->isEnabled(), "the same name in both lists");
    choose(*form, "BARC     ");
    QVERIFY(form->btnCombine->isEnabled());
    choose(*form, "AllShareAvg");
    QVERIFY(!form->btnCombine->isEnabled());
  }

  void copyPutsTheNameWithoutPadding() {
    auto form = folder.started(boxes);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->lstAllShares->selectRow(rowOf(form->lstAllShares, "BP       "));
    form->lstAllShares->setFocus();
    QTest::keyClick(form->lstAllShares, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("BP"));
  }

  void tipFollowsAPressOnThePlot() {
    auto form = folder.started(boxes);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTest::mousePress(form->Graph, Qt::LeftButton, {}, QPoint(42, 100));
    QVERIFY(form->lblGraphTip->isVisible());
    const CalendarDate first = marketDateParts(titledStore().DayDates[0]);
    QVERIFY2(form->lblGraphTip->text().startsWith(QString("%1-").arg(first.day)),
             qPrintable(form->lblGraphTip->text()));
    QTest::mouseRelease(form->Graph, Qt::LeftButton, {}, QPoint(42, 100));
    QVERIFY(!form->lblGraphTip->isVisible());
    QTest::mousePress(form->Graph, Qt::LeftButton, {}, QPoint(10, 100));
    QVERIFY2(!form->lblGraphTip->isVisible(), "left of the price axis there is no tip");
  }

  void monthsChangeTheRangeOnlyForAcceptedText() {
    auto form = folder.started(boxes);
    form->spnMonths->setText("6");
    QCOMPARE(form->Model.GraphSpan, 125);
    form->spnMonths->setText("0");
    QCOMPARE(form->Model.GraphSpan, 125);
    form->chkShowGrid->click();
    QVERIFY(!form->graphDrawing().showGrid);
  }

  void helpModeShowsTopicsUntilItsButtonIsClickedAgain() {
    auto form = folder.started(boxes);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->btnHelp->click();
    QVERIFY(form->help.window());
    QVERIFY(form->help.window()->source().toString().endsWith("contents.html"));

    form->btnHint->click();
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WhatsThisCursor);
    QTest::mouseClick(form->portfolioSheet, Qt::LeftButton, {}, QPoint(200, 5));
    QCOMPARE(form->help.window()->source().toString(), QString("qrc:/help/topics/390.html"));
    QTest::mouseClick(form.get(), Qt::LeftButton, {}, QPoint(700, 10));
    QVERIFY(form->help.window()->source().toString().endsWith("topics/40.html"));
    form->btnHint->click();
    QVERIFY(!QApplication::overrideCursor());
    QTest::mouseClick(form->portfolioSheet, Qt::LeftButton, {}, QPoint(200, 5));
    QVERIFY2(form->help.window()->source().toString().endsWith("topics/40.html"), "help mode has ended");
  }

  void everyHelpContextHasATopic() {
    auto form = folder.started(boxes);
    for (QWidget* w : form->findChildren<QWidget*>()) {
      const QVariant context = w->property("helpContext");
      if (context.isValid()) QVERIFY2(!HelpSystem::topicHtml(context.toInt()).isEmpty(), qPrintable(w->objectName()));
    }
    QVERIFY(!HelpSystem::topicHtml(40).isEmpty());
  }
};

QTEST_MAIN(WindowBehaviourTest)
#include "window_behaviour_test.moc"
