// The graph as drawn: pixels checked at the places the graph model computes for the
// axes, ticks, grid, month marks, labels and lines.

#include "ui/graph/graph_painter.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QTest>
#include <vector>

#include "ui/graph/graph_paint_box.h"
#include "ui/store_text.h"
#include "test_support.h"

using namespace tarnwick;

namespace {

const QRgb Black = qRgb(0, 0, 0);
const QRgb Silver = qRgb(0xC0, 0xC0, 0xC0);
const QRgb White = qRgb(0xFF, 0xFF, 0xFF);
const QRgb Average1 = qRgb(0xFF, 0, 0);
const QRgb Average2 = qRgb(0, 0, 0xFF);

// One rendered graph with the model it was drawn from.
struct Scene {
  PriceStore store;
  std::vector<float> marketAverage = std::vector<float>(DayCount, 100.0f);
  GraphModel model;
  GraphDrawing drawing;
  QImage image;

  Scene(PriceStore prices, const GraphRequest& request, int width, int height, bool showGrid)
      : store(std::move(prices)), model(calculateGraph(store, marketAverage, request)) {
    drawing.store = &store;
    drawing.model = &model;
    drawing.width = width;
    drawing.height = height;
    drawing.showGrid = showGrid;
    drawing.average1Colour = QColor(Average1);
    drawing.average2Colour = QColor(Average2);
    drawing.font = QFont("Liberation Sans", 8);
    drawing.font.setStyleStrategy(QFont::NoAntialias);  // as the labels are drawn, so measured alike
    image = render(drawing);
  }

  GraphScale scale() const { return GraphScale(model, drawing.width, drawing.height); }
  QRgb at(int x, int y) const { return image.pixel(x, y); }
  int count(QRgb colour) const {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
    return n;
  }
  std::vector<MonthRun> runs() const {
    const QFontMetrics metrics(drawing.font, &image);
    return monthRuns(store, model, scale(), model.months,
                     [&](const std::string& text) { return metrics.horizontalAdvance(toQt(text)); });
  }
};

GraphRequest shareRequest(int months, int lower = 10, int higher = 40, AverageType type = AverageType::Simple) {
  GraphRequest request;
  request.months = months;
  request.marketAverage = false;
  request.share = 1;
  request.periods = {lower, higher};
  request.type = type;
  return request;
}

// Slot 1 of a sample store with no price before `firstDay`.
PriceStore firstPricedOn(int firstDay) {
  PriceStore store = sampleStore(3, 0);
  auto row = store.row(1);
  for (int day = 0; day < firstDay; ++day) row[day] = 0;
  return store;
}

QString name(QRgb colour) { return QColor(colour).name(); }

// Every pixel listed has the colour; the first few that do not are reported.
void expectColour(const Scene& scene, const std::vector<QPoint>& points, QRgb colour, const char* what) {
  QStringList wrong;
  for (const QPoint& p : points)
    if (scene.at(p.x(), p.y()) != colour && wrong.size() < 5)
      wrong << QString("(%1,%2) is %3").arg(p.x()).arg(p.y()).arg(name(scene.at(p.x(), p.y())));
  QVERIFY2(wrong.isEmpty(), qPrintable(QString("%1 should be %2: %3").arg(what, name(colour), wrong.join("; "))));
}

std::vector<QPoint> column(int x, int top, int bottom) {
  std::vector<QPoint> points;
  for (int y = top; y <= bottom; ++y) points.emplace_back(x, y);
  return points;
}

std::vector<QPoint> row(int y, int left, int right) {
  std::vector<QPoint> points;
  for (int x = left; x <= right; ++x) points.emplace_back(x, y);
  return points;
}

}  // namespace

Q_DECLARE_METATYPE(tarnwick::AverageType)

class GraphPainterTest : public QObject {
  Q_OBJECT

 private slots:
  void frameAxesTicksAndMonthMarks_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("months");
    QTest::addColumn<bool>("grid");
    QTest::newRow("441x300, 12 months, grid") << 441 << 300 << 12 << true;
    QTest::newRow("441x300, 12 months, no grid") << 441 << 300 << 12 << false;
    QTest::newRow("1000x600, 24 months, grid") << 1000 << 600 << 24 << true;
    QTest::newRow("300x160, 1 month, no grid") << 300 << 160 << 1 << false;
  }
  // The price axis runs from the date axis up to y = 10, the date axis from x = 42 to
  // W - 11; each stops one pixel short of its end point. Tick marks cover x = 37..41, month
  // marks run from the date axis to the bottom edge; the frame surrounds the box.
  void frameAxesTicksAndMonthMarks() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, months);
    QFETCH(bool, grid);
    const Scene scene(sampleStore(3, 0), shareRequest(months), width, height, grid);
    const int bottom = scene.scale().plotBottom;

    expectColour(scene, column(0, 0, height - 1), Black, "left frame");
    expectColour(scene, column(width - 1, 0, height - 1), Black, "right frame");
    expectColour(scene, row(0, 0, width - 1), Black, "top frame");
    expectColour(scene, row(height - 1, 0, width - 1), Black, "bottom frame");

    expectColour(scene, column(GraphLeftMargin, GraphTopMargin, bottom), Black, "price axis");
    expectColour(scene, {{GraphLeftMargin, GraphTopMargin - 1}}, White, "above the price axis");
    expectColour(scene, row(bottom, GraphLeftMargin, width - GraphRightMargin - 1), Black, "date axis");
    expectColour(scene, {{width - GraphRightMargin, bottom}}, White, "right of the date axis");

    const auto ticks = priceTicks(scene.model.GraphMin, scene.model.GraphMax).values;
    QVERIFY(!ticks.empty());
    for (const float tick : ticks) {
      const int y = scene.scale().priceToY(tick);
      expectColour(scene, row(y, 37, 41), Black, "tick mark");
      expectColour(scene, {{35, y}, {36, y}}, White, "gap between tick label and mark");
    }

    const auto runs = scene.runs();
    QVERIFY(!runs.empty());
    QCOMPARE(runs.front().markX, GraphLeftMargin);
    for (const MonthRun& run : runs)
      expectColour(scene, column(run.markX, bottom + 1, height - 1), Black, "month mark");
  }

  void grid_data() {
    QTest::addColumn<bool>("grid");
    QTest::newRow("ticked") << true;
    QTest::newRow("unticked") << false;
  }
  // Silver lines right of every tick from x = 43 to W - 11 and above every month mark up
  // to y = 11; none at all when the grid is off.
  void grid() {
    QFETCH(bool, grid);
    const int width = 441, height = 300;
    const Scene scene(sampleStore(3, 0), shareRequest(12, 1, 1), width, height, grid);
    if (!grid) {
      QCOMPARE(scene.count(Silver), 0);
      return;
    }
    const int bottom = scene.scale().plotBottom;
    const auto isGridOrPrice = [&](int x, int y) { return scene.at(x, y) == Silver || scene.at(x, y) == Black; };

    for (const float tick : priceTicks(scene.model.GraphMin, scene.model.GraphMax).values) {
      const int y = scene.scale().priceToY(tick);
      if (y == bottom) continue;  // under the date axis
      int silver = 0;
      for (int x = GraphLeftMargin + 1; x < width - GraphRightMargin; ++x) {
        QVERIFY2(isGridOrPrice(x, y), qPrintable(QString("tick row %1 at x %2").arg(y).arg(x)));
        silver += scene.at(x, y) == Silver;
      }
      QVERIFY2(silver > (width - 53) * 3 / 4,
               qPrintable(QString("tick row %1 has %2 silver pixels").arg(y).arg(silver)));
      QVERIFY(scene.at(width - GraphRightMargin, y) != Silver);
    }

    const auto runs = scene.runs();
    QVERIFY(runs.size() > 2);
    for (std::size_t i = 1; i < runs.size(); ++i) {
      const int x = runs[i].markX;
      for (int y = GraphTopMargin + 1; y < bottom; ++y)
        QVERIFY2(isGridOrPrice(x, y), qPrintable(QString("month column %1 at y %2").arg(x).arg(y)));
      QVERIFY(scene.at(x, GraphTopMargin) != Silver);
      QCOMPARE(scene.at(x, bottom), Black);
    }
  }

  void seriesInUse_data() {
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("higher");
    QTest::addColumn<AverageType>("type");
    QTest::addColumn<bool>("slot1Drawn");
    QTest::addColumn<bool>("slot2Drawn");
    QTest::newRow("10 and 40, simple") << 10 << 40 << AverageType::Simple << true << true;
    QTest::newRow("5 and 30, exponential") << 5 << 30 << AverageType::Exponential << true << true;
    // Averages over whole cycles of the sample's 11-day pattern are one flat line: slot 1,
    // drawn later, hides slot 2 entirely.
    QTest::newRow("11 and 22, one line") << 11 << 22 << AverageType::Simple << true << false;
    QTest::newRow("50 and 50") << 50 << 50 << AverageType::Simple << true << false;
    QTest::newRow("1 and 20") << 1 << 20 << AverageType::Simple << true << false;
    QTest::newRow("1 and 1") << 1 << 1 << AverageType::Simple << false << false;
  }
  // Each line passes through its points (dayToX(d), priceToY(value)); the averages in their
  // legend colours, slot 1 over slot 2, the price in black over both. A slot not in use, or
  // hidden, leaves no trace of its colour.
  void seriesInUse() {
    QFETCH(int, lower);
    QFETCH(int, higher);
    QFETCH(AverageType, type);
    QFETCH(bool, slot1Drawn);
    QFETCH(bool, slot2Drawn);
    const Scene scene(sampleStore(3, 0), shareRequest(12, lower, higher, type), 1000, 600, true);
    const GraphScale scale = scene.scale();

    QCOMPARE(scene.count(Average1) > 0, slot1Drawn);
    QCOMPARE(scene.count(Average2) > 0, slot2Drawn);

    // The vertices of each line; the last one ends a line and is not covered by it.
    const auto vertices = [&](int slot) {
      std::vector<QPoint> points;
      for (int day = scene.model.firstDrawnDay(slot) + 1; day < DayCount - 1; ++day)
        points.emplace_back(scale.dayToX(day), scale.priceToY(scene.model.value(slot, day)));
      return points;
    };
    const auto price = vertices(0);
    QVERIFY(price.size() > 200);
    expectColour(scene, price, Black, "price line");

    const std::vector<QRgb> colours = {Black, Average1, Average2};
    for (int slot = 1; slot <= scene.model.averageCount; ++slot) {
      int own = 0;
      for (const QPoint& p : vertices(slot)) {
        const QRgb pixel = scene.at(p.x(), p.y());
        // Only a line drawn later may cover this one.
        QVERIFY2(pixel == colours[slot] || pixel == Black || (slot == 2 && pixel == Average1),
                 qPrintable(QString("slot %1 at (%2,%3) is %4").arg(slot).arg(p.x()).arg(p.y()).arg(name(pixel))));
        own += pixel == colours[slot];
      }
      if (slot == 1 ? slot1Drawn : slot2Drawn)
        QVERIFY2(own > 20, qPrintable(QString("slot %1 shows %2 points in its colour").arg(slot).arg(own)));
    }
  }

  // A line starts one pixel right of its first column. A share first priced on the last
  // day column draws no line at all, yet the axes, ticks and labels remain.
  void shareFirstPricedInsideTheRange_data() {
    QTest::addColumn<int>("firstDay");
    QTest::newRow("day 470") << 470;
    QTest::newRow("last day") << DayCount - 1;
  }
  void shareFirstPricedInsideTheRange() {
    QFETCH(int, firstDay);
    const int width = 441, height = 300;
    const Scene scene(firstPricedOn(firstDay), shareRequest(6, 1, 1), width, height, false);
    QCOMPARE(scene.model.firstDrawnDay(0), firstDay);
    const GraphScale scale = scene.scale();
    const int bottom = scale.plotBottom;

    int inside = 0;
    for (int y = GraphTopMargin; y < bottom; ++y)
      for (int x = GraphLeftMargin + 1; x < width - GraphRightMargin; ++x) inside += scene.at(x, y) != White;
    if (firstDay == DayCount - 1) {
      QCOMPARE(inside, 0);
    } else {
      const int x = scale.dayToX(firstDay), y = scale.priceToY(scene.model.value(0, firstDay));
      QCOMPARE(scene.at(x + 1, y), Black);
      QCOMPARE(scene.at(x, y), White);
      QVERIFY(inside > 0);
    }
    expectColour(scene, column(GraphLeftMargin, GraphTopMargin, bottom), Black, "price axis");
    expectColour(scene, row(bottom, GraphLeftMargin, width - GraphRightMargin - 1), Black, "date axis");
    QVERIFY(!scene.runs().empty());
  }

  // Ink outside the plot area belongs to the frame, the marks or a label; every label
  // shows ink inside its box: tick labels end 8 pixels left of the axis with their top at
  // y - 6, month labels have their top 2 pixels under the date axis.
  void labelsInTheirBoxes() {
    const int width = 441, height = 300;
    const Scene scene(sampleStore(3, 0), shareRequest(12, 1, 1), width, height, true);
    const GraphScale scale = scene.scale();
    const int bottom = scale.plotBottom;
    const QFontMetrics metrics(scene.drawing.font, &scene.image);

    std::vector<QRect> boxes;
    for (const float tick : priceTicks(scene.model.GraphMin, scene.model.GraphMax).values) {
      const int labelWidth = metrics.horizontalAdvance(toQt(tickLabel(tick)));
      boxes.emplace_back(GraphLeftMargin - 8 - labelWidth, scale.priceToY(tick) - 6, labelWidth, metrics.height());
    }
    std::vector<int> marks;
    int labelled = 0;
    for (const MonthRun& run : scene.runs()) {
      marks.push_back(run.markX);
      if (run.label.empty()) continue;
      ++labelled;
      boxes.emplace_back(run.labelX, bottom + 2, metrics.horizontalAdvance(toQt(run.label)), metrics.height());
    }
    QVERIFY(labelled > 3);

    for (const QRect& box : boxes) {
      int ink = 0;
      for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) ink += scene.at(x, y) != White;
      QVERIFY2(ink > 0, qPrintable(QString("no ink in label box at (%1,%2)").arg(box.x()).arg(box.y())));
    }

    const auto explained = [&](int x, int y) {
      if (x == 0 || y == 0 || x == width - 1 || y == height - 1) return true;  // frame
      if (y > bottom && std::find(marks.begin(), marks.end(), x) != marks.end()) return true;
      if (x >= 37 && x <= GraphLeftMargin && y <= bottom) return true;  // tick marks and axis
      for (const QRect& box : boxes)
        if (box.contains(x, y)) return true;
      return false;
    };
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const bool outsidePlot =
            x <= GraphLeftMargin || y >= bottom || x >= width - GraphRightMargin || y < GraphTopMargin;
        if (outsidePlot && !(y == bottom && x < width - GraphRightMargin) && scene.at(x, y) != White)
          QVERIFY2(explained(x, y), qPrintable(QString("stray ink at (%1,%2)").arg(x).arg(y)));
      }
  }

  // The box paints the drawing its owner supplies at its own size, and passes the mouse on.
  void paintBox() {
    const Scene scene(sampleStore(3, 0), shareRequest(12), 10, 10, true);
    GraphPaintBox box;
    box.resize(441, 300);
    box.drawingSource = [&] { return scene.drawing; };
    GraphDrawing sized = scene.drawing;
    sized.width = 441;
    sized.height = 300;
    QCOMPARE(box.grab().toImage().convertToFormat(QImage::Format_RGB32), render(sized));

    QStringList events;
    const auto record = [&](const char* what) {
      return [&events, what](QMouseEvent* event) {
        events << QString("%1 %2,%3 %4")
                      .arg(what)
                      .arg(event->position().x())
                      .arg(event->position().y())
                      .arg(int(event->buttons()));
      };
    };
    QObject::connect(&box, &GraphPaintBox::pressed, record("press"));
    QObject::connect(&box, &GraphPaintBox::moved, record("move"));
    QObject::connect(&box, &GraphPaintBox::released, record("release"));
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(50, 60));
    QMouseEvent move(QEvent::MouseMove, QPointF(70, 80), box.mapToGlobal(QPointF(70, 80)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &move);
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(70, 80));
    QCOMPARE(events, QStringList({"press 50,60 1", "move 70,80 1", "release 70,80 0"}));
  }
};

QTEST_MAIN(GraphPainterTest)
#include "graph_painter_test.moc"
