// The graph's paint box: paints the drawing its owner supplies and passes the mouse on.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "ui/graph/graph_painter.h"

class QMouseEvent;

namespace tarnwick {

class GraphPaintBox : public QWidget {
  Q_OBJECT

 public:
  explicit GraphPaintBox(QWidget* parent = nullptr);

  // Asked at every paint for what to draw; the box's own size replaces the drawing's.
  // Without a source, or without a model, the box shows the empty white frame.
  std::function<GraphDrawing()> drawingSource;

  // The drawing of the next paint, at the box's current size.
  GraphDrawing currentDrawing() const;

 signals:
  void pressed(QMouseEvent* event);
  void moved(QMouseEvent* event);
  void released(QMouseEvent* event);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// The drawing painted into an image of its own size (a null image for an empty size).
QImage render(const GraphDrawing& drawing);

}  // namespace tarnwick
