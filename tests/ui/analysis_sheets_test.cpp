// The analysis lists in the window: each list follows its own controls, the captions
// count the entries, and one share stays selected across the lists.
#include <QApplication>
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
#include "core/graph/graph_model.h"
#include "feed/demo/market_generator.h"
#include "test_support.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/spin_edit.h"

using namespace tarnwick;

namespace {

// Reads the rows in their shown order, so comparing with `names` checks the order as well as the
// entries.
QStringList entries(const ListBox* list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
  return texts;
}

// Gives the expected text of a list: the chosen shares' names in the order `sortedNames` returns
// them. The names are read as Latin-1 because the store holds them as bytes.
QStringList names(const PriceStore& store, const std::vector<int>& chosen) {
  QStringList texts;
  for (const auto& name : sortedNames(store, chosen)) texts << QString::fromLatin1(name.c_str());
  return texts;
}

// Short lookups of a control by its object name, so each check names the control it reads.
ListBox* list(const MainWindow& form, const char* name) { return control<ListBox>(form, name); }
SpinEdit* spin(const MainWindow& form, const char* name) { return control<SpinEdit>(form, name); }
QLabel* label(const MainWindow& form, const char* name) { return control<QLabel>(form, name); }
QCheckBox* box(const MainWindow& form, const char* name) { return control<QCheckBox>(form, name); }

// Scrolls the row into view first, so its rectangle lies inside the viewport and the click lands
// on it.
void click(ListBox* list, int row) {
  list->scrollToItem(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
}

// Opens the drop-down list and clicks its entry, as the user chooses one.
void choose(QComboBox* box, int index) {
  // Clicks the entry in the open popup, as a user would, so the box reports a user's choice;
  // setting the index directly would not.
  box->showPopup();
  QAbstractItemView* view = box->view();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(box->model()->index(index, 0)).center());
}

}  // namespace

// `initTestCase` builds the market once and writes it to the folder. Each test then starts a fresh
// window on that folder, and computes its expected lists from the same `market` with the core
// functions.
class AnalysisSheetsTest : public QObject {
  Q_OBJECT

 private:
  // The store the window reads, kept so each expected list comes from the very data the window
  // shows.
  PriceStore market;
  WorkingFolder folder;
  ScriptedBoxes boxes;

 private slots:
  // A fixed today of 10 June 2026 lets the date tests below name fixed days in May and June 2026.
  // The 400 shares give lists long enough to check counts against.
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
    // Default-constructed settings must equal the window's starting controls; the first
    // `expectAverages` call checks exactly that.
    AverageListSettings settings;  // the form's defaults
    auto expectAverages = [&] {
      const auto lists = averagesLists(market, settings, pennies);
      QCOMPARE(entries(list(*form, "lstMovingUp")), names(market, lists.above));
      QCOMPARE(entries(list(*form, "lstMovingDown")), names(market, lists.below));
      QCOMPARE(label(*form, "lblMovingUp")->text(), QString("Above (%1)").arg(lists.above.size()));
      QCOMPARE(label(*form, "lblMovingDown")->text(), QString("Below (%1)").arg(lists.below.size()));
    };
    expectAverages();

    // Turning Recent Crossing off drops the crossing condition, so both lists grow; more than 100
    // entries between them shows the filter really changed.
    box(*form, "chkRecentCrossing")->click();
    settings.recentCrossing = false;
    expectAverages();
    QVERIFY(list(*form, "lstMovingUp")->count() + list(*form, "lstMovingDown")->count() > 100);

    // The typed period replaces the first one and the pair is held smaller first. With 87 kept,
    // 120 gives {87, 120}, so the first caption reads "87-day".
    spin(*form, "spnAverage1")->setText("120");
    settings.periods = {87, 120};
    expectAverages();
    QCOMPARE(label(*form, "lblAvg1")->text(), QString("87-day"));

    // Zero, too large, non-numeric and empty texts are each refused: lists and both captions stay
    // as they were for {87, 120}.
    for (const char* rejected : {"0", "500", "2x", ""}) {
      spin(*form, "spnAverage1")->setText(rejected);
      expectAverages();
      QCOMPARE(label(*form, "lblAvg1")->text(), QString("87-day"));
      QCOMPARE(label(*form, "lblAvg2")->text(), QString("120-day"));
    }
    // Not checked on its own: 28 replaces 120, giving {28, 87}, and the next check, after the
    // switch to exponential, covers both changes.
    spin(*form, "spnAverage1")->setText("28");
    settings.periods = {28, 87};

    control<QRadioButton>(*form, "optExp")->click();
    settings.type = AverageType::Exponential;
    expectAverages();

    box(*form, "chkPriceWithin")->click();
    spin(*form, "spnPercentDiff")->setText("5");
    settings.priceWithin = true;
    settings.percentDiff = 5;
    expectAverages();

    // Rising on, and Recent Crossing back on with a 3-day window; the three settings are checked
    // together.
    box(*form, "chkRising")->click();
    box(*form, "chkRecentCrossing")->click();
    spin(*form, "spnCrossing")->setText("3");
    settings.rising = settings.recentCrossing = true;
    settings.crossingDays = 3;
    expectAverages();

    // Seven and six are passed straight to `highLowLists` as the form's two values, so only the
    // lists and the Lows caption are compared.
    spin(*form, "spnHighLow")->setText("7");
    spin(*form, "spnHighLowMonths")->setText("6");
    const auto highLow = highLowLists(market, 7, 6, Scope::AllShares, pennies);
    QCOMPARE(entries(list(*form, "lstNearHigh")), names(market, highLow.nearHigh));
    QCOMPARE(entries(list(*form, "lstNearLow")), names(market, highLow.nearLow));
    QCOMPARE(label(*form, "lblLows")->text(), QString("Lows (%1)").arg(highLow.nearLow.size()));

    // The caption is compared with the list's own count, after the list itself matched
    // `recentIssues` for 60 days.
    spin(*form, "spnRecentDays")->setText("60");
    QCOMPARE(entries(list(*form, "lstRecentIssues")),
             names(market, recentIssues(market, 60, Scope::AllShares, pennies)));
    QCOMPARE(label(*form, "lblRecentList")->text(),
             QString("Recent issues (%1)").arg(list(*form, "lstRecentIssues")->count()));
  }

  // Only the text "1" reads singular; "01" has the same value yet reads plural. A refused text
  // keeps whatever label was last shown.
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
    // Set to 2 first so both labels start plural; the refused row then shows that the label is
    // kept, not reset.
    spin(*form, "spnCrossing")->setText("2");
    spin(*form, "spnRecentDays")->setText("2");
    spin(*form, "spnCrossing")->setText(text);
    spin(*form, "spnRecentDays")->setText(text);
    QCOMPARE(control<QLabel>(*form, "lblCrossing")->text(), label);
    QCOMPARE(control<QLabel>(*form, "lblRecentDays")->text(), label);
  }

  void scopeFiltersTheSharesList() {
    auto form = folder.started(boxes);
    QVERIFY(form);
    // One more than the share count because row 0 is the "AllShareAvg" entry.
    QCOMPARE(label(*form, "lblAllShares")->text(), QString("Shares (%1)").arg(market.ShareCount() + 1));
    const auto pennies = pennyFlags(market);
    const auto pennyCount = std::count(pennies.begin(), pennies.end(), true);
    // Entry 2 limits the lists to penny shares: the Shares list then holds every penny share plus
    // "AllShareAvg", which stays current.
    choose(control<QComboBox>(*form, "lstPennies"), 2);
    QCOMPARE(list(*form, "lstAllShares")->count(), int(pennyCount) + 1);
    QCOMPARE(list(*form, "lstAllShares")->currentRow(), 0);
    QCOMPARE(list(*form, "lstAllShares")->item(0)->text(), QString("AllShareAvg"));
    for (int row = 1; row < list(*form, "lstMovingUp")->count(); ++row)
      QVERIFY(pennies[findShare(market, list(*form, "lstMovingUp")->item(row)->text().toStdString()).value()]);
  }

  void oneShareStaysSelectedAcrossTheLists() {
    auto form = folder.started(boxes);
    QVERIFY(form);
    form->show();
    auto* pages = control<PageControl>(*form, "sheetTabs");
    ListBox* shares = list(*form, "lstAllShares");
    ListBox* above = list(*form, "lstMovingUp");
    ListBox* below = list(*form, "lstMovingDown");
    // With Recent Crossing off, Above has more than two entries, so row 2 exists.
    box(*form, "chkRecentCrossing")->click();
    pages->setCurrentIndex(0);
    QVERIFY(above->count() > 2);

    click(above, 2);
    const QString chosen = above->item(2)->text();
    // The graph shows that share: its name and its own latest price in the title.
    const int slot = findShare(market, chosen.toStdString()).value();
    QCOMPARE(label(*form, "lblGraphTitle")->text(),
             QString::fromLatin1(graphTitle(market, {}, false, slot, chosen.toStdString()).c_str()));
    QCOMPARE(shares->currentText(), chosen);
    // The chosen share is in Above, so Below shows no current row.
    QCOMPARE(below->currentRow(), -1);

    // The Risers & Fallers sheet selects the same share when it comes into view.
    pages->setCurrentIndex(1);
    // Entries on this sheet begin with the share's name and carry more after it, so the match is
    // by prefix. A share missing from a list leaves that list with no current text.
    for (ListBox* movers : {list(*form, "lstRisers"), list(*form, "lstFallers")}) {
      const auto all = entries(movers);
      const auto match = std::find_if(all.begin(), all.end(), [&](const QString& e) { return e.startsWith(chosen); });
      QCOMPARE(movers->currentText(), match == all.end() ? QString() : *match);
    }

    // A click in the Shares list makes the lists of the shown sheet follow it.
    pages->setCurrentIndex(0);
    // The last share may be in Above, in Below or in neither. Joining the two current texts gives
    // its name when it is in one of them and "" otherwise, since only that list has a current row.
    const int row = shares->count() - 1;
    click(shares, row);
    const QString last = shares->item(row)->text();
    QCOMPARE(above->currentText() + below->currentText(),
             entries(above).contains(last) || entries(below).contains(last) ? last : "");

    // A recent-issues click resets the Delisted buttons. They are set the other way first:
    // a delisted entry and another share chosen, which Combine takes, then Select All
    // (after which Combine, which takes exactly one delisted share, is off).
    pages->setCurrentIndex(2);
    auto* remove = control<QPushButton>(*form, "btnDelete");
    auto* combine = control<QPushButton>(*form, "btnCombine");
    auto* selectAll = control<QPushButton>(*form, "btnSelectAll");
    ListBox* delisted = list(*form, "lstDelisted");
    ListBox* recent = list(*form, "lstRecentIssues");
    QVERIFY(delisted->count() > 1);
    click(delisted, 0);
    // Picks row 2 when row 1 is the delisted share itself, so Combine has two different shares.
    click(shares, shares->item(1)->text() == delisted->item(0)->text() ? 2 : 1);
    QVERIFY(remove->isEnabled() && combine->isEnabled() && selectAll->isEnabled());
    QTest::mouseClick(selectAll, Qt::LeftButton);
    QVERIFY(remove->isEnabled() && !combine->isEnabled() && !selectAll->isEnabled());
    // Two hundred days makes sure the recent-issues list has an entry to click.
    spin(*form, "spnRecentDays")->setText("200");
    QVERIFY(recent->count() > 0);
    click(recent, 0);
    QVERIFY(!remove->isEnabled() && !combine->isEnabled() && selectAll->isEnabled());
    QCOMPARE(shares->currentText(), recent->item(0)->text());
  }

  // The period is the combo index. A month back from 31 May clamps to 30 April, and a quarter back
  // lands on 28 February, as 2026 is not a leap year.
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
    // To is set before the period is chosen, since choosing the period is what moves From back
    // from To.
    control<DatePicker>(*form, "pickerTo")->setDate(to);
    choose(control<QComboBox>(*form, "comboPeriod"), period);
    QCOMPARE(control<DatePicker>(*form, "pickerFrom")->date(), from);
    const auto lists =
        moversLists(market, makeMarketDate({from.year(), from.month(), from.day()}),
                    makeMarketDate({to.year(), to.month(), to.day()}), Scope::AllShares, pennyFlags(market));
    QCOMPARE(list(*form, "lstRisers")->count(), int(lists.risers.size()));
    QCOMPARE(label(*form, "lblFallers")->text(), QString("Fallers (%1)").arg(lists.fallers.size()));
  }

  // A date set by the keys counts as a date picked from the calendar does: typed, or
  // stepped with the arrow keys, and taken with Enter or by leaving the picker; or picked
  // in the calendar that F4 or Alt+Down opens, with the arrow keys and Enter. The To date
  // moves the From date by the period; a From date of its own makes the period "As above".
  void datesSetByKeysRebuildTheMovers_data() {
    QTest::addColumn<QByteArray>("picker");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("period");
    const QDate to(2026, 6, 5);
    using Keys = QList<QKeyCombination>;
    // Under the day period, typing 8 June into To moves From to 7 June.
    QTest::newRow("To typed, Enter") << QByteArray("pickerTo") << "8/6/2026" << Keys{Qt::Key_Return}
                                     << QDate(2026, 6, 7) << QDate(2026, 6, 8) << 1;
    QTest::newRow("To's day down, Tab away") << QByteArray("pickerTo") << "" << Keys{Qt::Key_Down, Qt::Key_Tab}
                                             << QDate(2026, 6, 3) << QDate(2026, 6, 4) << 1;
    // A From date of its own leaves To at 5 June and sets the period to 0.
    QTest::newRow("From typed, Enter") << QByteArray("pickerFrom") << "2/6/2026" << Keys{Qt::Key_Return}
                                       << QDate(2026, 6, 2) << to << 0;
    QTest::newRow("To's calendar: F4, a day back, Enter")
        << QByteArray("pickerTo") << "" << Keys{Qt::Key_F4, Qt::Key_Left, Qt::Key_Return} << QDate(2026, 6, 3)
        << QDate(2026, 6, 4) << 1;
    // In the calendar Up moves a week, so 1 June becomes 25 May.
    QTest::newRow("From's calendar: Alt+Down, a week back, Enter")
        << QByteArray("pickerFrom") << "" << Keys{Qt::ALT | Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}
        << QDate(2026, 5, 25) << to << 0;
    // Setting To to 5 June in the setup already moved From to 4 June under the day period. Escape
    // closes the calendar and leaves both as they were set up.
    QTest::newRow("To's calendar closed with Escape keeps its date")
        << QByteArray("pickerTo") << "" << Keys{Qt::Key_F4, Qt::Key_Left, Qt::Key_Escape} << QDate(2026, 6, 4) << to
        << 1;
  }

  void datesSetByKeysRebuildTheMovers() {
    QFETCH(QByteArray, picker);
    QFETCH(QString, typed);
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, period);
    auto form = folder.started(boxes);
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    control<PageControl>(*form, "sheetTabs")->setCurrentIndex(1);
    // From is set before To because setting To moves From by the period.
    control<DatePicker>(*form, "pickerFrom")->setDate(QDate(2026, 6, 1));
    control<DatePicker>(*form, "pickerTo")->setDate(QDate(2026, 6, 5));
    auto* keyed = control<DatePicker>(*form, picker.constData());
    keyed->setFocus();  // on the day
    QTest::keyClicks(keyed, typed);
    for (const QKeyCombination key : keys)  // in the calendar, once it is open
      QTest::keyClick(static_cast<QWidget*>(nullptr), key.key(), key.keyboardModifiers());
    // Waits until no popup is open, so the calendar has closed and its choice is taken before the
    // dates are read.
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(control<DatePicker>(*form, "pickerTo")->date(), to);
    QCOMPARE(control<DatePicker>(*form, "pickerFrom")->date(), from);
    QCOMPARE(control<QComboBox>(*form, "comboPeriod")->currentIndex(), period);
    const auto lists =
        moversLists(market, makeMarketDate({from.year(), from.month(), from.day()}),
                    makeMarketDate({to.year(), to.month(), to.day()}), Scope::AllShares, pennyFlags(market));
    // An empty risers list would make the count comparison below prove nothing.
    QVERIFY(!lists.risers.empty());
    QCOMPARE(list(*form, "lstRisers")->count(), int(lists.risers.size()));
    QCOMPARE(label(*form, "lblFallers")->text(), QString("Fallers (%1)").arg(lists.fallers.size()));
  }

  // The From date of 3 June is after To. Closing its calendar pulls it to 31 May, the day before
  // To, and sets the period to 0.
  void closingTheFromCalendarKeepsItBeforeTheToDate() {
    auto form = folder.started(boxes);
    QVERIFY(form);
    control<DatePicker>(*form, "pickerTo")->setDate(QDate(2026, 6, 1));
    control<DatePicker>(*form, "pickerFrom")->setDate(QDate(2026, 6, 3));
    // Emitted directly, as when the From calendar closes, without opening a popup.
    emit control<DatePicker>(*form, "pickerFrom")->closedUp();
    QCOMPARE(control<DatePicker>(*form, "pickerFrom")->date(), QDate(2026, 5, 31));
    QCOMPARE(control<QComboBox>(*form, "comboPeriod")->currentIndex(), 0);
  }
};

// Supplies the test program's `main`, which creates the application object and runs every private
// slot in turn.
QTEST_MAIN(AnalysisSheetsTest)
#include "analysis_sheets_test.moc"
