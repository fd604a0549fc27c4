// The analysis lists in the window: each list follows its own controls, the captions
// count the entries, and one share stays selected across the lists.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/analysis/averages_lists.h"
#include "core/analysis/highs_lows.h"
#include "core/analysis/market_lists.h"
#include "core/analysis/movers.h"
#include "market_generator.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/spin_edit.h"
#include "test_support.h"

using namespace tarnwick;

namespace {

QStringList entries(const ListBox* list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
  return texts;
}

QStringList names(const PriceStore& store, const std::vector<int>& chosen) {
  QStringList texts;
  for (const auto& name : sortedNames(store, chosen)) texts << QString::fromLatin1(name.c_str());
  return texts;
}

void click(ListBox* list, int row) {
  list->scrollToItem(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
}

}  // namespace

class AnalysisSheetsTest : public QObject {
  Q_OBJECT

 private:
  PriceStore market;
  WorkingFolder folder;
  ScriptedBoxes boxes;

 private slots:
  void initTestCase() {
    demo::MarketOptions options;
    options.today = {2026, 6, 10};
    options.shareCount = 400;
    const auto model = demo::generateMarket(options);
    market = demo::storeUpTo(model, model.storeEnd);
    folder.writePrices(market);
  }

  void listsFollowTheirControls() {
    auto form = folder.started(boxes);
    QVERIFY(form);
    const auto pennies = pennyFlags(market);
    AverageListSettings settings;  // the form's defaults
    auto expectAverages = [&] {
      const auto lists = averagesLists(market, settings, pennies);
      QCOMPARE(entries(form->lstMovingUp), names(market, lists.above));
      QCOMPARE(entries(form->lstMovingDown), names(market, lists.below));
      QCOMPARE(form->lblMovingUp->text(), QString("Above (%1)").arg(lists.above.size()));
      QCOMPARE(form->lblMovingDown->text(), QString("Below (%1)").arg(lists.below.size()));
    };
    expectAverages();

    form->chkRecentCrossing->click();
    settings.recentCrossing = false;
    expectAverages();
    QVERIFY(form->lstMovingUp->count() + form->lstMovingDown->count() > 100);

    form->spnAverage1->setText("120");
    settings.periods = {87, 120};
    expectAverages();
    QCOMPARE(form->lblAvg1->text(), QString("87-day"));

    for (const char* rejected : {"0", "500", "2x", ""}) {
      form->spnAverage1->setText(rejected);
      expectAverages();
      QCOMPARE(form->LowerPeriod, 87);
    }
    form->spnAverage1->setText("28");
    settings.periods = {28, 87};

    form->optExp->click();
    settings.type = AverageType::Exponential;
    expectAverages();

    form->chkPriceWithin->click();
    form->spnPercentDiff->setText("5");
    settings.priceWithin = true;
    settings.percentDiff = 5;
    expectAverages();

    form->chkRising->click();
    form->chkRecentCrossing->click();
    form->spnCrossing->setText("3");
    settings.rising = settings.recentCrossing = true;
    settings.crossingDays = 3;
    expectAverages();

    form->spnHighLow->setText("7");
    form->spnHighLowMonths->setText("6");
    const auto highLow = highLowLists(market, 7, 6, Scope::AllShares, pennies);
    QCOMPARE(entries(form->lstNearHigh), names(market, highLow.nearHigh));
    QCOMPARE(entries(form->lstNearLow), names(market, highLow.nearLow));
    QCOMPARE(form->lblLows->text(), QString("Lows (%1)").arg(highLow.nearLow.size()));

    form->spnRecentDays->setText("60");
    QCOMPARE(entries(form->lstRecentIssues), names(market, recentIssues(market, 60, Scope::AllShares, pennies)));
    QCOMPARE(form->lblRecentList->text(), QString("Recent issues (%1)").arg(form->lstRecentIssues->count()));
  }

  void dayCountLabelsReadMarketDayOnlyForOne_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::newRow("1") << "1"
                       << "market day";
    QTest::newRow("2") << "2"
                       << "market days";
    QTest::newRow("01") << "01"
                        << "market days";
    QTest::newRow("rejected keeps the label") << "x"
                                              << "market days";
  }

  void dayCountLabelsReadMarketDayOnlyForOne() {
    QFETCH(QString, text);
    QFETCH(QString, label);
    auto form = folder.started(boxes);
    QVERIFY(form);
    form->spnCrossing->setText("2");
    form->spnRecentDays->setText("2");
    form->spnCrossing->setText(text);
    form->spnRecentDays->setText(text);
    QCOMPARE(form->lblCrossing->text(), label);
    QCOMPARE(form->lblRecentDays->text(), label);
  }

  void scopeFiltersTheSharesList() {
    auto form = folder.started(boxes);
    QVERIFY(form);
    QCOMPARE(form->lblAllShares->text(), QString("Shares (%1)").arg(market.ShareCount() + 1));
    const auto pennies = pennyFlags(market);
    const auto pennyCount = std::count(pennies.begin(), pennies.end(), true);
    form->lstPennies->setCurrentIndex(2);
    emit form->lstPennies->activated(2);
    QCOMPARE(form->lstAllShares->count(), int(pennyCount) + 1);
    QCOMPARE(form->lstAllShares->currentRow(), 0);
    QCOMPARE(form->lstAllShares->item(0)->text(), QString("AllShareAvg"));
    for (int row = 1; row < form->lstMovingUp->count(); ++row)
      QVERIFY(pennies[shareIndex(market, form->lstMovingUp->item(row)->text().toStdString())]);
  }

  void oneShareStaysSelectedAcrossTheLists() {
    auto form = folder.started(boxes);
    QVERIFY(form);
    form->show();
    form->chkRecentCrossing->click();
    form->PageControl2->setCurrentIndex(0);
    ListBox* above = form->lstMovingUp;
    QVERIFY(above->count() > 2);

    click(above, 2);
    const QString chosen = above->item(2)->text();
    QCOMPARE(QString::fromLatin1(form->SelectedShareName.c_str()), chosen);
    QCOMPARE(form->SelectedShare, shareIndex(market, chosen.toStdString()));
    QCOMPARE(form->lstAllShares->currentText(), chosen);
    QCOMPARE(form->lstMovingDown->currentRow(), -1);

    // The Risers & Fallers sheet selects the same share when it comes into view.
    form->PageControl2->setCurrentIndex(1);
    for (ListBox* movers : {form->lstRisers, form->lstFallers}) {
      const auto all = entries(movers);
      const auto match = std::find_if(all.begin(), all.end(), [&](const QString& e) { return e.startsWith(chosen); });
      QCOMPARE(movers->currentText(), match == all.end() ? QString() : *match);
    }

    // A click in the Shares list makes the lists of the shown sheet follow it.
    form->PageControl2->setCurrentIndex(0);
    const int row = form->lstAllShares->count() - 1;
    click(form->lstAllShares, row);
    const QString last = form->lstAllShares->item(row)->text();
    QCOMPARE(form->lstMovingUp->currentText() + form->lstMovingDown->currentText(),
             entries(form->lstMovingUp).contains(last) || entries(form->lstMovingDown).contains(last) ? last : "");

    // A recent-issues click resets the Delisted buttons.
    form->PageControl2->setCurrentIndex(2);
    form->spnRecentDays->setText("200");
    QVERIFY(form->lstRecentIssues->count() > 0);
    form->btnDelete->setEnabled(true);
    click(form->lstRecentIssues, 0);
    QVERIFY(!form->btnDelete->isEnabled() && !form->btnCombine->isEnabled() && form->btnSelectAll->isEnabled());
    QCOMPARE(form->lstAllShares->currentText(), form->lstRecentIssues->item(0)->text());
  }

  void periodsMoveTheFromDate_data() {
    QTest::addColumn<int>("period");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QDate>("from");
    QTest::newRow("day") << 1 << QDate(2026, 5, 31) << QDate(2026, 5, 30);
    QTest::newRow("week") << 2 << QDate(2026, 5, 31) << QDate(2026, 5, 24);
    QTest::newRow("month keeps the day where it can") << 3 << QDate(2026, 5, 31) << QDate(2026, 4, 30);
    QTest::newRow("quarter to a short month") << 4 << QDate(2026, 5, 31) << QDate(2026, 2, 28);
    QTest::newRow("two years") << 6 << QDate(2026, 2, 28) << QDate(2024, 2, 28);
  }

  void periodsMoveTheFromDate() {
    QFETCH(int, period);
    QFETCH(QDate, to);
    QFETCH(QDate, from);
    auto form = folder.started(boxes);
    QVERIFY(form);
    form->pickerTo->setDate(to);
    form->comboPeriod->setCurrentIndex(period);
    emit form->comboPeriod->activated(period);
    QCOMPARE(form->pickerFrom->date(), from);
    const auto lists =
        moversLists(market, makeMarketDate({from.year(), from.month(), from.day()}),
                    makeMarketDate({to.year(), to.month(), to.day()}), Scope::AllShares, pennyFlags(market));
    QCOMPARE(form->lstRisers->count(), int(lists.risers.size()));
    QCOMPARE(form->lblFallers->text(), QString("Fallers (%1)").arg(lists.fallers.size()));
  }

  void closingTheFromCalendarKeepsItBeforeTheToDate() {
    auto form = folder.started(boxes);
    QVERIFY(form);
    form->pickerTo->setDate(QDate(2026, 6, 1));
    form->pickerFrom->setDate(QDate(2026, 6, 3));
    emit form->pickerFrom->closedUp();
    QCOMPARE(form->pickerFrom->date(), QDate(2026, 5, 31));
    QCOMPARE(form->comboPeriod->currentIndex(), 0);
  }
};

QTEST_MAIN(AnalysisSheetsTest)
#include "analysis_sheets_test.moc"
