// Drawing the graph: background, month marks and labels, price ticks and labels, the
// optional grid, the two axes and up to three lines (two averages and the price).
// Everything is drawn one pixel wide on whole pixels, without antialiasing.
#pragma once

#include <QColor>
#include <QFont>

#include "core/graph/graph_model.h"

class QPainter;

namespace tarnwick {

// Everything one paint of the graph needs.
struct GraphDrawing {
  const PriceStore* store = nullptr;  // the dates of the month runs
  const GraphModel* model = nullptr;  // the series and price range; nothing is plotted without one
  int width = 0, height = 0;          // the paint box's size at this paint
  bool showGrid = true;
  QColor average1Colour = Qt::red;   // the line of the average in slot 1
  QColor average2Colour = Qt::blue;  // the line of the average in slot 2
  QFont font;                        // the labels' font
};

// Draws everything but the background, over whatever the painter's device already holds.
void plotGraph(QPainter& painter, const GraphDrawing& drawing);

// The paint handler's work: a white rectangle with a black frame over the whole box,
// then the graph.
void paintGraph(QPainter& painter, const GraphDrawing& drawing);

}  // namespace tarnwick
