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
#include "service_folder.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/spin_edit.h"
#include "core/store/price_text.h"
#include "core/store/prices_file.h"
#include "test_support.h"

using namespace tarnwick;
using Answer = MessageBoxes::Answer;

namespace {

MarketDate marketDate(const QDate& d) { return makeMarketDate({d.year(), d.month(), d.day()}); }

QStringList entries(const ListBox* list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
  return texts;
}

void choose(TForm1& form, const char* name) {
  const auto items = form.lstAllShares->findItems(QString(name).leftJustified(NameWidth), Qt::MatchExactly);
  QVERIFY2(!items.isEmpty(), name);
  form.lstAllShares->selectRow(form.lstAllShares->row(items.first()));
  form.lstAllSharesClick();
}

void selectDelisted(TForm1& form, const QStringList& names) {
  form.lstDelisted->clearSelection();
  for (const QString& name : names) {
    const auto items = form.lstDelisted->findItems(name.leftJustified(NameWidth), Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(name));
    form.lstDelisted->setCurrentItem(items.first(), QItemSelectionModel::Select);
  }
  form.lstDelistedClick();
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

      // The lists as the day begins.
      QCOMPARE(form->lblAllShares->text(), QString("Shares (9)"));
      QCOMPARE(form->lblDelisted->text(), QString("Delisted? (3)"));
      QCOMPARE(form->grdPortfolio->rowCount(), 3);

      // Update: two days from the price server.
      form->btnUpdate->click();
      QTRY_VERIFY_WITH_TIMEOUT(form->btnUpdate->isEnabled(), 30000);
      QVERIFY2(boxes.errors.isEmpty(), qPrintable(boxes.errors.join('\n')));
      const PriceStore& store = form->store();
      QCOMPARE(store.DayDates[DayCount - 1], marketDate(day2));
      QCOMPARE(entries(form->lstDelisted), (QStringList{"CHARLIE  ", "GONE     ", "OLDCO    "}));  // PHOENIX came back
      QCOMPARE(form->lblDelisted->text(), QString("Delisted? (3)"));
      const int phoenix = shareIndex(store, padName("PHOENIX"));
      QVERIFY(phoenix >= store.DelistedCount);
      QCOMPARE(store.row(phoenix)[100], prepared.row(2)[100 + 2]);  // its history moved on two days
      QCOMPARE(store.row(phoenix)[DayCount - 1], SharePrice(600));
      QVERIFY(form->btnSave->isEnabled());

      // The new day in the title and the price row.
      choose(*form, "DELTA");
      QVERIFY2(form->lblGraphTitle->text().startsWith("DELTA (") && form->lblGraphTitle->text().endsWith("@ 500p)"),
               qPrintable(form->lblGraphTitle->text()));
      form->grdPrice->horizontalScrollBar()->setValue(form->grdPrice->horizontalScrollBar()->maximum());
      QCOMPARE(form->grdPrice->item(0, DayCount - 1)->text(), QString::fromStdString(marketDateText(marketDate(day2))));
      QCOMPARE(form->grdPrice->item(1, DayCount - 1)->text(), QString("500"));

      // Delete CHARLIE and GONE: the CHARLIE holding leaves the portfolio.
      selectDelisted(*form, {"CHARLIE", "GONE"});
      QVERIFY(form->btnDelete->isEnabled());
      form->btnDelete->click();
      QCOMPARE(entries(form->lstDelisted), QStringList{"OLDCO    "});
      QCOMPARE(form->lblDelisted->text(), QString("Delisted? (1)"));
      QCOMPARE(form->grdPortfolio->rowCount(), 2);
      QCOMPARE(form->grdPortfolio->item(0, NameColumn)->text(), QString("ALPHA    "));

      // Combine OLDCO's history into NEWCO.
      selectDelisted(*form, {"OLDCO"});
      choose(*form, "NEWCO");
      QVERIFY(form->btnCombine->isEnabled());
      form->btnCombine->click();
      const int newco = shareIndex(form->store(), padName("NEWCO"));
      const int oldco = shareIndex(form->store(), padName("OLDCO"));
      QCOMPARE(form->store().row(newco)[200], form->store().row(oldco)[200]);
      QVERIFY(form->store().row(newco)[200] != 0);
      QCOMPARE(form->store().row(newco)[DayCount - 1], SharePrice(400));

      // A new holding of BRAVO, its price and number typed in.
      form->PageControl2->setCurrentIndex(3);
      choose(*form, "BRAVO");
      form->btnAdd->click();
      QCOMPARE(form->grdPortfolio->rowCount(), 3);
      form->grdPortfolio->item(1, PricePaidColumn)->setText("123.5");
      form->grdPortfolio->item(1, SharesColumn)->setText("100");
      QCOMPARE(form->grdPortfolio->item(1, PricePaidColumn)->text(), QString::fromLatin1("123\xBD"));
      QCOMPARE(form->grdPortfolio->item(1, CurrentValueColumn)->text(), QString("300"));

      form->btnSave->click();
      QVERIFY(!form->btnSave->isEnabled());
      savedStore = form->store();

      // One more change and a setting, then close, saving when asked.
      form->grdPortfolio->item(1, SharesColumn)->setText("200");
      form->spnAverage1->setText("20");
      boxes.answers = {Answer::Yes};
      QVERIFY(form->close());
      QCOMPARE(boxes.asked.last(), QString("Save changes?"));
    }

    // Restart: everything as it was left.
    auto form = folder.started(boxes);
    QVERIFY(form);
    QCOMPARE(form->store(), *loadPricesFile(folder.path(), "dat"));
    QCOMPARE(form->store().DayDates[DayCount - 1], marketDate(day2));
    QCOMPARE(form->spnAverage1->value(), 20);
    QCOMPARE(form->grdPortfolio->rowCount(), 3);
    QCOMPARE(form->grdPortfolio->item(1, NameColumn)->text(), QString("BRAVO    "));
    QCOMPARE(form->grdPortfolio->item(1, SharesColumn)->text(), QString("200"));
    QCOMPARE(form->grdPortfolio->item(1, PricePaidColumn)->text(), QString::fromLatin1("123\xBD"));

    // Revert to the backup (the first save), and back to the last-saved version.
    boxes.answers = {Answer::Yes};
    form->btnRevert->click();
    QCOMPARE(form->store(), savedStore);
    QCOMPARE(form->grdPortfolio->item(1, SharesColumn)->text(), QString("100"));
    QVERIFY(form->btnSave->isEnabled());
    boxes.answers = {Answer::Yes};
    form->btnRevert->click();
    QCOMPARE(boxes.asked.last(), QString("Are you sure you want to revert to the last-saved version?"));
    QCOMPARE(form->grdPortfolio->item(1, SharesColumn)->text(), QString("200"));
    QVERIFY(!form->btnSave->isEnabled());
  }
};

QTEST_MAIN(EveningTest)
#include "evening_test.moc"
