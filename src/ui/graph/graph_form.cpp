// The window's side of the graph, the price row and the title: what is shown, the tip
// that follows the mouse, and the colours of the average lines.
#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>

#include "ui/graph/graph_paint_box.h"
#include "ui/form1.h"
#include "ui/label_colour.h"
#include "ui/latin1.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/spin_edit.h"

namespace tarnwick {

namespace {

}  // namespace

// The one way every list and the portfolio choose the share to show.
void TForm1::updateRightControls(const std::string& name) {
  PopupMenuEnabled = true;
  SelectedShareName = name;
  lstAllShares->selectText(toQt(name), Qt::CaseSensitive);
  SelectedShare = shareIndex(Store, name);
  refreshGraph();
}

bool TForm1::marketAverageShown() const { return lstAllShares->currentRow() == 0; }

AverageType TForm1::averageType() const {
  return optSimple->isChecked() ? AverageType::Simple : AverageType::Exponential;
}

void TForm1::refreshGraph() {
  calculateGraph();
  Graph->update();
}

void TForm1::calculateGraph() {
  populatePriceGrid();
  GraphRequest request;
  request.months = spnMonths->value();
  request.marketAverage = marketAverageShown();
  request.share = SelectedShare;
  request.periods = {LowerPeriod, HigherPeriod};
  request.type = averageType();
  Model = tarnwick::calculateGraph(Store, AllShareAvg, request);
  lblGraphTitle->setText(toQt(graphTitle(Store, AllShareAvg, request.marketAverage, SelectedShare, SelectedShareName)));
}

GraphDrawing TForm1::graphDrawing() const {
  GraphDrawing drawing;
  drawing.store = &Store;
  drawing.model = &Model;
  drawing.width = Graph->width();
  drawing.height = Graph->height();
  drawing.monthCount = spnMonths->value();
  drawing.showGrid = chkShowGrid->isChecked();
  drawing.average1Colour = fontColour(lblAvg1);
  drawing.average2Colour = fontColour(lblAvg2);
  drawing.font = Graph->font();
  return drawing;
}

// Fills the columns in view (and a partly visible one at the right edge); the others are
// filled as they scroll into view.
void TForm1::populatePriceGrid() {
  const int first = std::max(grdPrice->columnAt(0), 0);
  int last = grdPrice->columnAt(grdPrice->viewport()->width() - 1);
  if (last < 0) last = DayCount - 1;
  const bool average = marketAverageShown();
  for (int day = first; day <= std::min(last, DayCount - 1); ++day) {
    auto setCell = [&](int row, const std::string& text) {
      QTableWidgetItem* item = grdPrice->item(row, day);
      if (!item) grdPrice->setItem(row, day, item = new QTableWidgetItem);
      item->setText(toQt(text));
      item->setTextAlignment(Qt::AlignCenter);
      if (row == 0) item->setBackground(palette().button());
    };
    setCell(0, priceRowDate(Store, day));
    setCell(1, priceRowValue(Store, AllShareAvg, average, SelectedShare, day));
  }
}

void TForm1::spnMonthsChange() {
  if (processSpinEdit(spnMonths)) refreshGraph();
}

// A left press on the plot shows the tip; any other press, or any press in help mode,
// shows the graph's help.
void TForm1::GraphMouseDown(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || helpMode()) return help.showPopup(160, event->globalPosition().toPoint());
  showGraphTip(event->position().toPoint());
}

void TForm1::GraphMouseMove(QMouseEvent* event) {
  if (lblGraphTip->isVisible()) showGraphTip(event->position().toPoint());
}

void TForm1::GraphMouseUp() { lblGraphTip->hide(); }

// The tip's right edge stands 15 pixels right of the pointer, its bottom 38 below it.
void TForm1::showGraphTip(QPoint at) {
  const auto tip = graphTip(Store, Model, Graph->width(), Graph->height(), at.x(), at.y());
  if (!tip) return;
  lblGraphTip->setText(toQt(tip->text));
  lblGraphTip->adjustSize();
  lblGraphTip->move(at.x() + Graph->x() + 15 - lblGraphTip->width(), at.y() + Graph->y() + 38 - lblGraphTip->height());
  lblGraphTip->raise();
  lblGraphTip->show();
}

void TForm1::ChangeColourClick() {
  QLabel* label = colourMenuLabel;
  if (!label) return;
  const QColor chosen = QColorDialog::getColor(fontColour(label), this, "Colour");
  if (chosen.isValid() && chosen != label->palette().color(QPalette::Window)) setFontColour(label, chosen);
  Graph->update();
}

void TForm1::ReturntodefaultClick() {
  if (!colourMenuLabel) return;
  setFontColour(colourMenuLabel, colourMenuLabel == lblAvg1 ? QColor(Qt::red) : QColor(Qt::blue));
  Graph->update();
}

void TForm1::connectGraph() {
  Graph->drawingSource = [this] { return graphDrawing(); };
  connect(Graph, &GraphPaintBox::pressed, this, &TForm1::GraphMouseDown);
  connect(Graph, &GraphPaintBox::moved, this, &TForm1::GraphMouseMove);
  connect(Graph, &GraphPaintBox::released, this, &TForm1::GraphMouseUp);
  connect(chkShowGrid, &QCheckBox::clicked, this, &TForm1::refreshGraph);
  connect(spnMonths, &SpinEdit::changed, this, &TForm1::spnMonthsChange);
  connect(grdPrice->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TForm1::populatePriceGrid);
  connect(ChangeColour, &QAction::triggered, this, &TForm1::ChangeColourClick);
  connect(Returntodefault, &QAction::triggered, this, &TForm1::ReturntodefaultClick);
  for (QLabel* legend : {lblAvg1, lblAvg2}) {
    legend->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(legend, &QLabel::customContextMenuRequested, this, [this, legend](const QPoint& at) {
      colourMenuLabel = legend;
      ColourMenu->exec(legend->mapToGlobal(at));
    });
  }
}

}  // namespace tarnwick
