#include "ui/graph/graph_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <cstdlib>
#include <vector>

#include "ui/store_text.h"

namespace tarnwick {

namespace {

const QColor Black(0, 0, 0);
const QColor Silver(0xC0, 0xC0, 0xC0);
const QColor White(0xFF, 0xFF, 0xFF);

// A one-pixel pen with a current position, drawing on whole pixels. A line covers its
// start point and stops one pixel short of its end point, so that a polyline sets every
// pixel once and a line of length 0 draws nothing. The pixels are gathered as runs along
// the line's major axis and handed to the painter in one call per colour.
class PixelPen {
 public:
  explicit PixelPen(QPainter& painter) : painter_(painter) {}
  ~PixelPen() { flush(); }

  void setColour(const QColor& colour) {
    if (colour == colour_) return;
    flush();
    colour_ = colour;
  }

  void moveTo(int x, int y) { at_ = QPoint(x, y); }

  void lineTo(int x, int y) {
    const int x0 = at_.x(), y0 = at_.y();
    at_ = QPoint(x, y);
    const int dx = x - x0, dy = y - y0;
    const int ax = std::abs(dx), ay = std::abs(dy);
    const bool xMajor = ax >= ay;
    const int n = xMajor ? ax : ay;  // pixels drawn: one per step along the major axis
    if (n == 0) return;
    const int majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const long long minorDelta = xMajor ? ay : ax;
    const int major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;

    // The minor offset of step i is i * minorDelta / n rounded to the nearest whole pixel
    // (halves away from the start); consecutive steps with one offset make one run.
    int runStart = 0;
    long long runMinor = 0;
    for (int i = 0; i <= n; ++i) {
      const long long minor = i < n ? (2 * i * minorDelta + n) / (2LL * n) : -1;
      if (i == 0) {
        runMinor = minor;
        continue;
      }
      if (i < n && minor == runMinor) continue;
      // Steps runStart .. i-1 share runMinor.
      const int first = major0 + majorSign * runStart, last = major0 + majorSign * (i - 1);
      const int lo = std::min(first, last), length = i - runStart;
      const int m = minor0 + minorSign * int(runMinor);
      runs_.push_back(xMajor ? QRect(lo, m, length, 1) : QRect(m, lo, 1, length));
      runStart = i;
      runMinor = minor;
    }
  }

  void line(int x0, int y0, int x1, int y1) {
    moveTo(x0, y0);
    lineTo(x1, y1);
  }

  // Hands the gathered pixels to the painter; needed before anything else draws.
  void flush() {
    if (runs_.empty()) return;
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(colour_);
    painter_.drawRects(runs_.data(), int(runs_.size()));
    runs_.clear();
  }

 private:
  QPainter& painter_;
  QColor colour_ = Black;
  QPoint at_;
  std::vector<QRect> runs_;
};

// Text in black on a white box of the text's size, its top-left corner at (left, top).
void drawText(QPainter& painter, PixelPen& pen, const QFontMetrics& metrics, const QString& text, int left, int top) {
  pen.flush();
  painter.fillRect(QRect(left, top, metrics.horizontalAdvance(text), metrics.height()), White);
  painter.setPen(Black);
  painter.drawText(QPoint(left, top + metrics.ascent()), text);
}

}  // namespace

void plotGraph(QPainter& painter, const GraphDrawing& drawing) {
  if (drawing.model == nullptr) return;
  const GraphModel& model = *drawing.model;
  const int W = drawing.width, H = drawing.height;
  const GraphScale scale(model, W, H);
  const int plotBottom = scale.plotBottom;

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBackgroundMode(Qt::TransparentMode);
  // Labels are plain black on white, like every other mark of the graph.
  QFont font = drawing.font;
  font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoAntialias));
  painter.setFont(font);
  const QFontMetrics metrics(font, painter.device());
  {
    PixelPen pen(painter);
    pen.setColour(Black);

    // Date axis: a mark at the start of every month run, the grid above it, the label.
    if (drawing.store != nullptr) {
      const auto textWidth = [&](const std::string& text) { return metrics.horizontalAdvance(toQt(text)); };
      for (const MonthRun& run : monthRuns(*drawing.store, model, scale, model.months, textWidth)) {
        pen.line(run.markX, H, run.markX, plotBottom);
        if (drawing.showGrid) {
          pen.setColour(Silver);
          pen.line(run.markX, plotBottom, run.markX, GraphTopMargin);
          pen.setColour(Black);
        }
        if (!run.label.empty()) drawText(painter, pen, metrics, toQt(run.label), run.labelX, plotBottom + 2);
      }
    }

    // Price axis: a tick mark at every tick, the grid right of it, the label left of it.
    const int tickLeft = GraphLeftMargin * 9 / 10;
    for (const float tick : priceTicks(model.GraphMin, model.GraphMax).values) {
      const int y = scale.priceToY(tick);
      pen.line(tickLeft, y, GraphLeftMargin, y);
      if (drawing.showGrid) {
        pen.setColour(Silver);
        pen.line(GraphLeftMargin + 1, y, W - GraphRightMargin, y);
        pen.setColour(Black);
      }
      const QString label = toQt(tickLabel(tick));
      drawText(painter, pen, metrics, label, GraphLeftMargin - metrics.horizontalAdvance(label) - 8, y - 6);
    }

    // The two axes.
    pen.line(GraphLeftMargin, plotBottom, GraphLeftMargin, GraphTopMargin - 1);
    pen.line(GraphLeftMargin, plotBottom, W - GraphRightMargin, plotBottom);

    // The lines: slot 2, then slot 1, the price last so that it lies on top. Each starts one
    // pixel right of its first column, so a line from the range start leaves the axis alone.
    const auto drawSeries = [&](int slot, const QColor& colour) {
      const int first = model.firstDrawnDay(slot);
      if (first >= DayCount - 1) return;
      pen.setColour(colour);
      pen.moveTo(scale.dayToX(first) + 1, scale.priceToY(model.value(slot, first)));
      for (int day = first + 1; day < DayCount; ++day)
        pen.lineTo(scale.dayToX(day), scale.priceToY(model.value(slot, day)));
    };
    if (model.averageCount >= 2) drawSeries(2, drawing.average2Colour);
    if (model.averageCount >= 1) drawSeries(1, drawing.average1Colour);
    drawSeries(0, Black);
  }
  painter.restore();
}

void paintGraph(QPainter& painter, const GraphDrawing& drawing) {
  const int W = drawing.width, H = drawing.height;
  if (W <= 0 || H <= 0) return;
  // The rectangle's frame in the black pen, its inside in the white brush.
  painter.fillRect(QRect(0, 0, W, H), Black);
  if (W > 2 && H > 2) painter.fillRect(QRect(1, 1, W - 2, H - 2), White);
  plotGraph(painter, drawing);
}

}  // namespace tarnwick
