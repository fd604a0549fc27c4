/*
 * A widget that paints, at its own current size, whatever drawing its owner's drawingSource
 * returns, and passes each mouse press, move and release on as a signal for the owner to handle.
 * The free render function paints the same kind of drawing into an image instead of the screen.
 */
#include "ui/graph/graph_paint_box.h"

#include <QMouseEvent>
#include <QPainter>

namespace tarnwick {

GraphPaintBox::GraphPaintBox(QWidget* parent) : QWidget(parent) {
  // Every paint covers the whole box, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

GraphDrawing GraphPaintBox::currentDrawing() const {
  // Without a source, a default drawing with no model is used in the widget's own font, so
  // paintGraph draws only the black frame and white inside.
  GraphDrawing drawing = drawingSource ? drawingSource() : GraphDrawing{};
  if (!drawingSource) drawing.font = font();
  drawing.width = width();
  drawing.height = height();
  return drawing;
}

void GraphPaintBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintGraph(painter, currentDrawing());
}

void GraphPaintBox::mousePressEvent(QMouseEvent* event) { emit pressed(event); }
void GraphPaintBox::mouseMoveEvent(QMouseEvent* event) { emit moved(event); }
void GraphPaintBox::mouseReleaseEvent(QMouseEvent* event) { emit released(event); }

QImage render(const GraphDrawing& drawing) {
  // A zero or negative size gives a null image rather than a painter on an empty one.
  if (drawing.width <= 0 || drawing.height <= 0) return {};
  QImage image(drawing.width, drawing.height, QImage::Format_RGB32);
  QPainter painter(&image);
  paintGraph(painter, drawing);
  return image;
}

}  // namespace tarnwick
