/*
 * Factory functions that create each kind of control through place, which names it, sets its fixed
 * geometry and stores its hint and help context. Each then adds the settings its kind needs. Lists
 * and grids use listFont. The setters at the end change one edge or size and keep the rest.
 */
#include "ui/controls.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <algorithm>
#include <string>

#include "ui/widgets/date_picker.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/spin_edit.h"

namespace tarnwick {

QFont windowFont() { return QFont("Liberation Sans", 8); }

QFont listFont() { return QFont("Liberation Sans Narrow", 8); }

QLabel* label(QWidget* parent, const char* name, const QString& caption, int left, int top, const char* hint) {
  // Placed with zero size; adjustSize then fits the label to its caption.
  auto* l = place(new QLabel(caption, parent), name, QRect(left, top, 0, 0), hint);
  l->adjustSize();
  return l;
}

QLabel* centredLabel(QWidget* parent, const char* name, const QString& caption, QRect rect, const char* hint) {
  auto* l = place(new QLabel(caption, parent), name, rect, hint);
  l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, QRect rect, const char* hint, int help) {
  return place(new QPushButton(caption, parent), name, rect, hint, help);
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, QRect rect, const char* hint, int help,
                    bool checked) {
  auto* box = place(new QCheckBox(caption, parent), name, rect, hint, help);
  box->setChecked(checked);
  return box;
}

QRadioButton* radio(QWidget* parent, const char* name, const QString& caption, QRect rect, const char* hint, int help) {
  return place(new QRadioButton(caption, parent), name, rect, hint, help);
}

SpinEdit* spinEdit(QWidget* parent, const char* name, QRect rect, const SpinRange& range, const char* hint, int help) {
  auto* spin = place(new SpinEdit(parent), name, rect, hint, help);
  spin->setRange(range.min, range.max);
  // Length is the digit count of the maximum: a range up to 250 allows three characters.
  spin->setMaxLength(int(std::to_string(range.max).size()));
  spin->setValue(range.defaultValue);
  return spin;
}

ListBox* listBox(QWidget* parent, const char* name, QRect rect, const char* hint, int help) {
  auto* list = place(new ListBox(parent), name, rect, hint, help);
  list->setFont(listFont());
  // Uniform sizes let the view lay out rows without measuring each item.
  list->setUniformItemSizes(true);
  // No eliding and no horizontal bar: names must fit at the design width in listFont.
  list->setTextElideMode(Qt::ElideNone);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return list;
}

DatePicker* datePicker(QWidget* parent, const char* name, QRect rect, const char* hint, int help) {
  return place(new DatePicker(parent), name, rect, hint, help);
}

QTableWidget* stringGrid(QWidget* parent, const char* name, QRect rect, int rows, int columns, int columnWidth,
                         int rowHeight, const char* hint, int help) {
  auto* grid = place(new QTableWidget(rows, columns, parent), name, rect, hint, help);
  grid->setFont(listFont());
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setDefaultSectionSize(columnWidth);
  // A minimum of 4 lets columns and rows be set narrower than the header's default minimum.
  grid->horizontalHeader()->setMinimumSectionSize(4);
  grid->verticalHeader()->setMinimumSectionSize(4);
  grid->verticalHeader()->setDefaultSectionSize(rowHeight);
  // Horizontal scrolling moves by whole columns.
  grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
  return grid;
}

// A negative size is clamped to 0 before resizing.
void setHeight(QWidget* widget, int height) { widget->resize(widget->width(), std::max(height, 0)); }
void setWidth(QWidget* widget, int width) { widget->resize(std::max(width, 0), widget->height()); }
void setTop(QWidget* widget, int top) { widget->move(widget->x(), top); }
void setLeft(QWidget* widget, int left) { widget->move(left, widget->y()); }

}  // namespace tarnwick
