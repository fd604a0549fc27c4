// Makes the window's controls: each is named, placed at its design position and given
// its caption, hint and help context (kept as the properties "hint" and "helpContext").
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

#include "core/settings/spin_ranges.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

namespace tarnwick {

class DatePicker;
class ListBox;
class SpinEdit;

// The window's font: a compact sans of 8 points, as the design sizes were drawn for.
QFont windowFont();
// The font of the lists and grids, whose columns are narrow: the same in its narrow cut,
// so that every nine-character name and every value stands uncut at the design widths.
QFont listFont();

// Names the control, places it and keeps its hint and help context as properties.
template <class Widget>
Widget* place(Widget* widget, const char* name, QRect rect, const char* hint = nullptr, int helpContext = 0) {
  widget->setObjectName(name);
  widget->setGeometry(rect);
  if (hint) widget->setProperty("hint", QString::fromUtf8(hint));
  if (helpContext) widget->setProperty("helpContext", helpContext);
  return widget;
}

// A label whose width follows its caption.
QLabel* label(QWidget* parent, const char* name, const QString& caption, int left, int top, const char* hint = nullptr);
// A label of a fixed width whose caption is centred in it.
QLabel* centredLabel(QWidget* parent, const char* name, const QString& caption, QRect rect, const char* hint = nullptr);
QPushButton* button(QWidget* parent, const char* name, const QString& caption, QRect rect, const char* hint, int help);
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, QRect rect, const char* hint, int help,
                    bool checked);
QRadioButton* radio(QWidget* parent, const char* name, const QString& caption, QRect rect, const char* hint, int help);
// A spin edit over the range, showing its default value, taking as many digits as its maximum has.
SpinEdit* spinEdit(QWidget* parent, const char* name, QRect rect, const SpinRange& range, const char* hint, int help);
// A list box; sorted lists are filled in order by the program, which keeps the market
// average first in the Shares list.
ListBox* listBox(QWidget* parent, const char* name, QRect rect, const char* hint, int help);
DatePicker* datePicker(QWidget* parent, const char* name, QRect rect, const char* hint, int help);
QTableWidget* stringGrid(QWidget* parent, const char* name, QRect rect, int rows, int columns, int columnWidth,
                         int rowHeight, const char* hint, int help);

// Sets the height, the width, the top or the left edge of a control; a negative size
// counts as 0.
void setHeight(QWidget* widget, int height);
void setWidth(QWidget* widget, int width);
void setTop(QWidget* widget, int top);
void setLeft(QWidget* widget, int left);

}  // namespace tarnwick
