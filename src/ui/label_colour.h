// The font colour of a label, which for the graph's legend is the colour of its line.
#pragma once

#include <QColor>
#include <QLabel>
#include <QPalette>

namespace tarnwick {

inline QColor fontColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

inline void setFontColour(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

}  // namespace tarnwick
