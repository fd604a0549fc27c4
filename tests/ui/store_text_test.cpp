// Names as the window shows and takes them: the store's Windows-1252 bytes 0x80..0x9F
// are the characters the tools print for them (the euro sign, not a control character).
#include <QLineEdit>
#include <QTest>

#include "test_support.h"
#include "ui/widgets/list_box.h"

using namespace tarnwick;

class StoreTextTest : public QObject {
  Q_OBJECT

 private slots:
  void namesShowTheirWindows1252Characters() {
    PriceStore store = sampleStore(3, 0);
    store.NameBlock = padName("\x80URO") + padName("\x8CUVRE") + padName("O\x92NEIL");
    WorkingFolder folder;
    folder.writePrices(store);
    ScriptedBoxes boxes;
    auto form = folder.started(boxes);
    form->show();
    auto* shares = control<ListBox>(*form, "lstAllShares");
    const QString euroName = QString::fromUtf8("\xE2\x82\xACURO");
    for (const QString& name : {euroName, QString::fromUtf8("\xC5\x92UVRE"), QString::fromUtf8("O\xE2\x80\x99NEIL")})
      QVERIFY2(!shares->findItems(name.leftJustified(NameWidth), Qt::MatchExactly).isEmpty(), qPrintable(name));

    // Typed in the search box, the euro sign finds the share stored with byte 0x80.
    auto* search = control<QLineEdit>(*form, "edtSearch");
    QTest::sendKeyEvent(QTest::Click, search, Qt::Key_unknown, euroName.left(1), Qt::NoModifier);
    QTest::keyClicks(search, euroName.mid(1));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(shares->currentText(), euroName.leftJustified(NameWidth));
  }
};

QTEST_MAIN(StoreTextTest)
#include "store_text_test.moc"
