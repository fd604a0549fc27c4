// Every name and value stands uncut at the window's design size: the widest names of the
// demo market in every share list, the movers' entries as listed, and the price row's
// dates and prices, measured with the fonts the window uses.
#include <QFontMetrics>
#include <QStyle>
#include <QTest>

#include "core/store/prices_file.h"
#include "feed/demo/market_generator.h"
#include "test_support.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/price_row.h"

using namespace tarnwick;

namespace {

// The width a cell or list entry leaves its text: the item's text margins on both sides.
int textRoom(const QWidget* view, int cellWidth) {
  return cellWidth - 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
}

// The room of a list's entries with its vertical scroll bar shown.
int entryRoom(const ListBox* list) {
  return textRoom(list, list->width() - 2 * list->frameWidth() -
                            list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
}

QString widest(const QStringList& texts, const QFontMetrics& metrics) {
  QString found;
  for (const QString& text : texts)
    if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(found)) found = text;
  return found;
}

}  // namespace

class TextFitTest : public QObject {
  Q_OBJECT

  WorkingFolder folder;
  ScriptedBoxes boxes;
  QStringList names;  // every name of the demo market, without padding

 private slots:
  void initTestCase() {
    demo::MarketOptions options;
    options.today = {2026, 12, 16};
    const demo::DemoMarket market = demo::generateMarket(options);
    const PriceStore store = demo::storeUpTo(market, market.storeEnd);
    savePricesFile(folder.path(), store);
    for (const auto& share : market.shares) names << QString::fromLatin1(share.name.c_str());
  }

  void everyTextFitsAtTheDesignSize() {
    auto form = folder.started(boxes);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto* pages = control<PageControl>(*form, "sheetTabs");
    for (int page = 0; page < pages->count(); ++page) pages->setCurrentIndex(page);  // lays every sheet out

    const auto lists = form->findChildren<ListBox*>();
    QCOMPARE(lists.size(), 9);
    for (const ListBox* list : lists) {
      const QFontMetrics metrics(list->font());
      QStringList texts = names;
      for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text().trimmed();
      const QString text = widest(texts, metrics);
      QVERIFY2(metrics.horizontalAdvance(text) <= entryRoom(list),
               qPrintable(QString("%1: \"%2\" needs %3 pixels, the list leaves %4")
                              .arg(list->objectName(), text)
                              .arg(metrics.horizontalAdvance(text))
                              .arg(entryRoom(list))));
    }

    auto* prices = control<PriceRow>(*form, "grdPrice");
    const QFontMetrics metrics(prices->font());
    for (const QString& text : {QString("28/12/26"), QString::fromLatin1("99999\xBE")})
      QVERIFY2(metrics.horizontalAdvance(text) <= textRoom(prices, prices->columnWidth(0)), qPrintable(text));
  }
};

QTEST_MAIN(TextFitTest)
#include "text_fit_test.moc"
