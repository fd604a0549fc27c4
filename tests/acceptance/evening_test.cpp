// One investor's evening with Tarnwick, start to finish, against a real tarnwick-priced
// on loopback: the lists, an Update of two days, Delete and Combine, a new holding, Save,
// close and restart, and Revert to the backup and back.
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTableWidget>
#include <QTest>

#include "core/portfolio/portfolio_file.h"
#include "core/store/price_text.h"
#include "core/store/prices_file.h"
#include "feed/service/service_folder.h"
#include "test_support.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/spin_edit.h"

using namespace tarnwick;
using Answer = MessageBoxes::Answer;

namespace {

MarketDate marketDate(const QDate& d) { return makeMarketDate({d.year(), d.month(), d.day()}); }

QStringList entries(const ListBox* list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
  return texts;
}

// Chooses the share in the Shares list.
void choose(MainWindow& form, const char* name) {
  clickEntry(control<ListBox>(form, "lstAllShares"), QString(name).leftJustified(NameWidth));
}

// Selects the delisted shares in the Delisted? list: a click on the first, Ctrl+click on the others.
void selectDelisted(MainWindow& form, const QStringList& names) {
  for (const QString& name : names)
    clickEntry(control<ListBox>(form, "lstDelisted"), name.leftJustified(NameWidth),
               name == names.first() ? Qt::NoModifier : Qt::ControlModifier);
}

}  // namespace

class EveningTest : public QObject {
  Q_OBJECT

  WorkingFolder folder;
  PriceStore prepared;
  QDate latest, day1, day2;
  std::unique_ptr<QProcess> service;

  QString serviceFolder() const { return QString::fromStdString((folder.path() / "service").string()); }

 private slots:
  // Three delisted shares (GONE, OLDCO, PHOENIX) and five listed ones; the portfolio
  // holds CHARLIE and ALPHA. The service has two new days: on the first CHARLIE leaves
  // the market, on the second PHOENIX is listed again.
  void initTestCase() {
    latest = QDate::currentDate().addDays(-5);
    day1 = latest.addDays(1);
    day2 = latest.addDays(2);
    prepared = sampleStore(8, 3, {"GONE", "OLDCO", "PHOENIX", "ALPHA", "BRAVO", "CHARLIE", "NEWCO", "DELTA"});
    for (int day = 0; day < DayCount; ++day) prepared.DayDates[day] = marketDate(latest.addDays(day - DayCount + 1));
    for (int day = 0; day < 450; ++day) prepared.row(6)[day] = 0;         // NEWCO listed lately
    for (int day = 401; day < DayCount; ++day) prepared.row(1)[day] = 0;  // OLDCO's last price at 400
    folder.writePrices(prepared);

    PortfolioRow charlie{}, alpha{};
    charlie[NameColumn] = padName("CHARLIE");
    alpha[NameColumn] = padName("ALPHA");
    for (PortfolioRow* row : {&charlie, &alpha}) {
      (*row)[PricePaidColumn] = "100";
      (*row)[PurchaseDateColumn] = "7/3/2024";
      (*row)[SharesColumn] = "10";
    }
    QVERIFY(savePortfolio(folder.path(), "portfolio", PortfolioColumnMap(), {charlie, alpha}).ok);

    const auto serviceDir = folder.path() / "service";
    QVERIFY(priced::initService(serviceDir, prepared, false).ok);
    auto price = [](const char* name, SharePrice p) { return priced::PriceEntry{padName(name), p, 0}; };
    const std::vector<priced::PriceEntry> first{price("ALPHA", 200), price("BRAVO", 300), price("NEWCO", 400),
                                                price("DELTA", 500)};
    QVERIFY(priced::addDay(serviceDir, marketDate(day1), first, {}).outcome.ok);
    std::vector<priced::PriceEntry> second = first;
    second.push_back(price("PHOENIX", 600));
    QVERIFY(priced::addDay(serviceDir, marketDate(day2), second, {}).outcome.ok);

    service = std::make_unique<QProcess>();
    service->start(TARNWICK_PRICED,
                   {"serve", "--days", serviceFolder(), "--bind", "127.0.0.1", "--port", "0", "--http-port", "0"});
    QVERIFY(service->waitForReadyRead(10000));
    const QStringList words = QString::fromUtf8(service->readLine()).simplified().split(' ');
    QCOMPARE(words.size(), 5);
    QSettings settings(folder.settingsFile(), QSettings::IniFormat);
    settings.setValue("PriceServerAddress", "127.0.0.1");
    settings.setValue("PriceServerPort", words[2].section(':', -1).toUInt());
    settings.setValue("WebHost", "127.0.0.1");
    settings.setValue("WebPort", words[4].section(':', -1).toUInt());
  }

  void cleanupTestCase() {
    service->terminate();
    service->waitForFinished(3000);
  }

  void anEvening() {
    ScriptedBoxes boxes;
    PriceStore savedStore;
    {
      auto form = folder.started(boxes);
      QVERIFY(form);
      form->show();
      auto* pages = control<PageControl>(*form, "sheetTabs");
      auto* update = control<QPushButton>(*form, "btnUpdate");
      auto* save = control<QPushButton>(*form, "btnSave");
      auto* title = control<QLabel>(*form, "lblGraphTitle");
      auto* prices = control<QTableWidget>(*form, "grdPrice");
      auto* holdings = control<QTableWidget>(*form, "grdPortfolio");
      auto* delisted = control<ListBox>(*form, "lstDelisted");
      auto* delistedCaption = control<QLabel>(*form, "lblDelisted");

      // The lists as the day begins.
      QCOMPARE(control<QLabel>(*form, "lblAllShares")->text(), QString("Shares (9)"));
      QCOMPARE(delistedCaption->text(), QString("Delisted? (3)"));
      QCOMPARE(holdings->rowCount(), 3);

      // Update: two days from the price server.
      QTest::mouseClick(update, Qt::LeftButton);
      QTRY_VERIFY_WITH_TIMEOUT(update->isEnabled(), 30000);
      QVERIFY2(boxes.errors.isEmpty(), qPrintable(boxes.errors.join('\n')));
      const PriceStore& store = storeOf(*form);
      QCOMPARE(store.DayDates[DayCount - 1], marketDate(day2));
      QCOMPARE(entries(delisted), (QStringList{"CHARLIE  ", "GONE     ", "OLDCO    "}));  // PHOENIX came back
      QCOMPARE(delistedCaption->text(), QString("Delisted? (3)"));
      const int phoenix = findShare(store, padName("PHOENIX")).value();
      QVERIFY(phoenix >= store.DelistedCount);
      QCOMPARE(store.row(phoenix)[100], prepared.row(2)[100 + 2]);  // its history moved on two days
      QCOMPARE(store.row(phoenix)[DayCount - 1], SharePrice(600));
      QVERIFY(save->isEnabled());

      // The new day in the title and the price row.
      choose(*form, "DELTA");
      QVERIFY2(title->text().startsWith("DELTA (") && title->text().endsWith("@ 500p)"), qPrintable(title->text()));
      prices->horizontalScrollBar()->setValue(prices->horizontalScrollBar()->maximum());
      QCOMPARE(prices->item(0, DayCount - 1)->text(), QString::fromStdString(marketDateText(marketDate(day2))));
      QCOMPARE(prices->item(1, DayCount - 1)->text(), QString("500"));

      // Delete CHARLIE and GONE: the CHARLIE holding leaves the portfolio.
      pages->setCurrentIndex(2);
      selectDelisted(*form, {"CHARLIE", "GONE"});
      auto* remove = control<QPushButton>(*form, "btnDelete");
      QVERIFY(remove->isEnabled());
      QTest::mouseClick(remove, Qt::LeftButton);
      QCOMPARE(entries(delisted), QStringList{"OLDCO    "});
      QCOMPARE(delistedCaption->text(), QString("Delisted? (1)"));
      QCOMPARE(holdings->rowCount(), 2);
      QCOMPARE(holdings->item(0, NameColumn)->text(), QString("ALPHA    "));

      // Combine OLDCO's history into NEWCO.
      selectDelisted(*form, {"OLDCO"});
      choose(*form, "NEWCO");
      auto* combine = control<QPushButton>(*form, "btnCombine");
      QVERIFY(combine->isEnabled());
      QTest::mouseClick(combine, Qt::LeftButton);
      const PriceStore& combined = storeOf(*form);
      const int newco = findShare(combined, padName("NEWCO")).value();
      const int oldco = findShare(combined, padName("OLDCO")).value();
      QCOMPARE(combined.row(newco)[200], combined.row(oldco)[200]);
      QVERIFY(combined.row(newco)[200] != 0);
      QCOMPARE(combined.row(newco)[DayCount - 1], SharePrice(400));

      // A new holding of BRAVO, its price and number typed in.
      pages->setCurrentIndex(3);
      choose(*form, "BRAVO");
      QTest::mouseClick(control<QPushButton>(*form, "btnAdd"), Qt::LeftButton);
      QCOMPARE(holdings->rowCount(), 3);
      typeIntoCell(holdings, 1, PricePaidColumn, "123.5");
      typeIntoCell(holdings, 1, SharesColumn, "100");
      QCOMPARE(holdings->item(1, PricePaidColumn)->text(), QString::fromLatin1("123\xBD"));
      QCOMPARE(holdings->item(1, CurrentValueColumn)->text(), QString("300"));

      QTest::mouseClick(save, Qt::LeftButton);
      QVERIFY(!save->isEnabled());
      savedStore = storeOf(*form);

      // One more change and a setting, then close, saving when asked.
      typeIntoCell(holdings, 1, SharesColumn, "200");
      control<SpinEdit>(*form, "spnAverage1")->setText("20");
      boxes.answers = {Answer::Yes};
      QVERIFY(form->close());
      QCOMPARE(boxes.asked.last(), QString("Save changes?"));
    }

    // Restart: everything as it was left.
    auto form = folder.started(boxes);
    QVERIFY(form);
    form->show();
    auto* save = control<QPushButton>(*form, "btnSave");
    auto* revert = control<QPushButton>(*form, "btnRevert");
    auto* holdings = control<QTableWidget>(*form, "grdPortfolio");
    QCOMPARE(storeOf(*form), *loadPricesFile(folder.path(), "dat"));
    QCOMPARE(storeOf(*form), savedStore);  // the close saved the portfolio alone
    QCOMPARE(storeOf(*form).DayDates[DayCount - 1], marketDate(day2));
    QCOMPARE(control<SpinEdit>(*form, "spnAverage1")->value(), 20);
    QCOMPARE(holdings->rowCount(), 3);
    QCOMPARE(holdings->item(1, NameColumn)->text(), QString("BRAVO    "));
    QCOMPARE(holdings->item(1, SharesColumn)->text(), QString("200"));
    QCOMPARE(holdings->item(1, PricePaidColumn)->text(), QString::fromLatin1("123\xBD"));

    // Revert to the backups, and back to the last-saved version. Each file's backup is its
    // previous different generation: the prices from before the evening's update (the
    // portfolio-only save at the close left them alone), the portfolio of the first save.
    boxes.answers = {Answer::Yes};
    QTest::mouseClick(revert, Qt::LeftButton);
    QCOMPARE(storeOf(*form), prepared);
    QCOMPARE(holdings->item(1, SharesColumn)->text(), QString("100"));
    QVERIFY(save->isEnabled());
    boxes.answers = {Answer::Yes};
    QTest::mouseClick(revert, Qt::LeftButton);
    QCOMPARE(boxes.asked.last(), QString("Are you sure you want to revert to the last-saved version?"));
    QCOMPARE(holdings->item(1, SharesColumn)->text(), QString("200"));
    QCOMPARE(storeOf(*form), savedStore);
    QVERIFY(!save->isEnabled());
  }
};

QTEST_MAIN(EveningTest)
#include "evening_test.moc"
