// The window on a desktop's screen: maximised or made larger, the sheets, their lists and
// the portfolio table widen with the graph and the Shares list moves along between them,
// nothing overlaps; at the design size everything stays where it was; and a window closed
// maximised opens maximised, and comes back to its normal size when the user restores it.
// The offscreen platform is given one screen of 1280x800, as a laptop's.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "core/portfolio/portfolio_file.h"
#include "test_support.h"
#include "ui/sheets/sheet.h"
#include "ui/widgets/page_control.h"
#include "ui/window_frame.h"

using namespace tarnwick;

namespace {

constexpr QSize Screen(1280, 800);

// A portfolio as wide as a real one gets: the widest name, prices in pounds, and many
// thousands of shares, in more rows than the table shows at once.
QByteArray widePortfolio() {
  std::vector<PortfolioRow> holdings;
  for (int n = 0; n < 30; ++n) {
    PortfolioRow row;
    row[NameColumn] = n % 2 ? "WWWWWWWWW" : "S1       ";
    row[PricePaidColumn] = "1234\xBE";
    row[PurchaseDateColumn] = "16/12/2026";
    row[SharesColumn] = "250000";
    holdings.push_back(row);
  }
  const auto bytes = encodePortfolioFile(PortfolioColumnMap(), holdings).bytes;
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Every column of the table stands whole in its viewport: no sideways scrolling needed.
bool showsEveryColumn(const QTableWidget* table) {
  int width = 0;
  for (int column = 0; column < table->columnCount(); ++column) width += table->columnWidth(column);
  return width <= table->viewport()->width() && table->horizontalScrollBar()->maximum() == 0;
}

// Where a control shows on its parent: a label its text as aligned (and wrapped) in it,
// any other control its whole rectangle.
QRect shownRect(const QWidget* control) {
  const auto* label = qobject_cast<const QLabel*>(control);
  if (!label) return control->geometry();
  const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
  const QRect text = label->fontMetrics().boundingRect(label->contentsRect(), flags, label->text());
  return text.translated(label->pos());
}

// The shown controls among `parent`'s own children that overlap one another or stick out
// of it, named; empty when there are none.
QStringList misplacedControls(const QWidget* parent) {
  QList<const QWidget*> shown;
  for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->isVisible() && !child->isWindow()) shown << child;
  QStringList misplaced;
  for (qsizetype i = 0; i < shown.size(); ++i) {
    if (!parent->rect().contains(shownRect(shown[i])))
      misplaced << shown[i]->objectName() + " sticks out of " + parent->objectName();
    for (qsizetype j = i + 1; j < shown.size(); ++j)
      if (shownRect(shown[i]).intersects(shownRect(shown[j])))
        misplaced << shown[i]->objectName() + " overlaps " + shown[j]->objectName();
  }
  return misplaced;
}

int widthOf(const MainWindow& form, const char* name) { return control(form, name)->width(); }

}  // namespace

class WindowSizeTest : public QObject {
  Q_OBJECT

  WorkingFolder folder;
  ScriptedBoxes boxes;

  std::unique_ptr<MainWindow> shown() {
    auto form = folder.started(boxes);
    form->show();
    return form;
  }

 private slots:
  void initTestCase() {
    folder.writePrices(sampleStore(5, 0, {"S0", "S1", "S2", "S3", "WWWWWWWWW"}));
    folder.writeBytes("portfolio.dat", widePortfolio());
  }
  void init() { QFile::remove(folder.settingsFile()); }

  // Maximised on the screen, the table shows all its columns beside its scroll bar, every
  // list is wider and taller, and the graph has the width left; restored, the window has
  // its design layout again.
  void maximisedTheSheetsAndTheGraphGrow() {
    auto form = shown();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto* table = control<QTableWidget>(*form, "grdPortfolio");
    QVERIFY2(!showsEveryColumn(table), "the design size shows only some of the columns");
    const int designGraph = widthOf(*form, "Graph");

    form->showMaximized();
    QTRY_COMPARE(outerSize(*form), Screen);
    QVERIFY(table->verticalScrollBar()->isVisible());
    QVERIFY2(showsEveryColumn(table), qPrintable(QString("viewport %1").arg(table->viewport()->width())));
    for (const char* list : {"lstMovingUp", "lstMovingDown", "lstRisers", "lstFallers", "lstNearHigh", "lstNearLow",
                             "lstDelisted", "lstRecentIssues"})
      QVERIFY2(widthOf(*form, list) > 150 && control(*form, list)->height() > 250, list);
    QVERIFY(control(*form, "lstAllShares")->height() > 600);
    QVERIFY(widthOf(*form, "Graph") > designGraph + 150 && control(*form, "Graph")->height() > 550);
    QCOMPARE(widthOf(*form, "grdPrice"), widthOf(*form, "Graph"));
    QCOMPARE(control(*form, "grdPrice")->x(), control(*form, "Graph")->x());

    form->showNormal();
    QTRY_COMPARE(form->size(), QSize(839, 545));
    QCOMPARE(control(*form, "sheetTabs")->width(), 249);
    QCOMPARE(widthOf(*form, "lstMovingUp"), 109);
    QCOMPARE(control(*form, "lstAllShares")->x(), 272);
    QCOMPARE(control(*form, "Graph")->geometry(), QRect(376, 152, designGraph, control(*form, "Graph")->height()));
  }

  // At every size from the design size up, the window's own controls and each sheet's
  // stand apart and inside their parent.
  void nothingOverlapsAtAnySize_data() {
    QTest::addColumn<QSize>("outer");
    QTest::newRow("design size") << QSize();
    QTest::newRow("1024x600") << QSize(1024, 600);
    QTest::newRow("1280x800") << Screen;
    QTest::newRow("1920x1200") << QSize(1920, 1200);
  }
  void nothingOverlapsAtAnySize() {
    QFETCH(QSize, outer);
    auto form = shown();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    if (outer.isValid()) form->resize(outer - (outerSize(*form) - form->size()));
    auto* pages = control<PageControl>(*form, "sheetTabs");
    QStringList misplaced = misplacedControls(form.get());
    for (int page = 0; page < pages->count(); ++page) {
      pages->setCurrentIndex(page);
      misplaced += misplacedControls(pages->currentPage());
    }
    QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join("\n")));
  }

  // The size the window comes back to from maximised survives a restart: closed maximised,
  // it opens maximised, and restored it has the size it had before it was maximised.
  void aMaximisedWindowKeepsItsNormalSize() {
    const QSize normal(1000, 700);
    {
      auto form = shown();
      QVERIFY(QTest::qWaitForWindowExposed(form.get()));
      form->resize(normal - (outerSize(*form) - form->size()));
      QTRY_COMPARE(outerSize(*form), normal);
      form->showMaximized();
      QTRY_COMPARE(outerSize(*form), Screen);
      QVERIFY(form->close());
    }
    for (int start = 1; start <= 2; ++start) {
      auto form = folder.started(boxes);
      form->show();
      QVERIFY(QTest::qWaitForWindowExposed(form.get()));
      QVERIFY(form->isMaximized());
      QTRY_COMPARE(outerSize(*form), Screen);
      QVERIFY(showsEveryColumn(control<QTableWidget>(*form, "grdPortfolio")));
      QVERIFY(form->close());  // closed maximised again, without having been restored
    }
    auto form = shown();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->showNormal();
    QTRY_COMPARE(outerSize(*form), normal);
    const QPoint screenCentre = form->screen()->availableGeometry().center();
    QVERIFY((form->frameGeometry().center() - screenCentre).manhattanLength() <= 2);
  }
};

// The offscreen platform's screen, given before the application starts.
int main(int argc, char** argv) {
  QTemporaryDir dir;
  const QString config = dir.filePath("screen.json");
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write(QString(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": %1, "height": %2,
                         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                 .arg(Screen.width())
                 .arg(Screen.height())
                 .toUtf8());
  file.close();
  if (qgetenv("QT_QPA_PLATFORM") == "offscreen") qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
  QApplication app(argc, argv);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  WindowSizeTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_size_test.moc"
