/*
 * Builds and runs the graph area of the main window as a QObject owned by that window: title,
 * price row, graph box, tip label, months spin, grid box and the two average legends with their
 * colour menu. The constructor creates the controls, wires them and subscribes to the market
 * document, whose change flags decide what is refreshed. refreshGraph recomputes Model from the
 * document's store, market average, periods and average type and then schedules a repaint; at
 * paint time the box asks graphDrawing for the model, colours and grid flag. The legends' text
 * colours are the line colours, so the colour menu and the settings methods read and write the
 * labels. applyLayout positions everything from a FormLayout.
 */
#include "ui/graph/graph_panel.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTableWidget>

#include "core/document/market_document.h"
#include "ui/controls.h"
#include "ui/graph/graph_paint_box.h"
#include "ui/help/help_system.h"
#include "ui/help/help_topics.h"
#include "ui/label_colour.h"
#include "ui/store_text.h"
#include "ui/widgets/price_row.h"
#include "ui/widgets/spin_edit.h"

namespace tarnwick {

namespace {

// Red in the low byte, green next, blue in bits 16 to 23; alpha is not kept, so a restored colour
// is always opaque.
RgbColour toRgb(const QColor& colour) {
  return RgbColour(colour.red()) | RgbColour(colour.green()) << 8 | RgbColour(colour.blue()) << 16;
}

QColor fromRgb(RgbColour rgb) { return QColor(int(rgb & 0xFF), int(rgb >> 8 & 0xFF), int(rgb >> 16 & 0xFF)); }

// A legend of the averages, in its line's colour. Its colour menu opens on a right click,
// and from the keys as well: Tab reaches it, and Space or Enter opens the menu there (as
// the menu key and Shift+F10 do on any control).
class Legend : public QLabel {
 public:
  explicit Legend(QWidget* parent) : QLabel(parent) {
    // TabFocus lets Tab reach the legend without a click taking focus.
    setFocusPolicy(Qt::TabFocus);
    // Right clicks then emit customContextMenuRequested, which connectControls turns into the
    // colour menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    // The focus rectangle is drawn over the label only while it has focus, the only sign that Tab
    // has reached it.
    if (!hasFocus()) return;
    QStylePainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }

  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    // Other keys take QLabel's usual handling.
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) return QLabel::keyPressEvent(event);
    // The point is local to the legend; the connected slot maps it to global coordinates, so the
    // menu opens at the legend's bottom-left corner.
    emit customContextMenuRequested(rect().bottomLeft());
  }
};

QLabel* legendLabel(QWidget* parent, const char* name, const char* caption, int left, int top, const char* hint) {
  auto* legend = place(new Legend(parent), name, QRect(left, top, 0, 0), hint);
  legend->setText(caption);
  // The zero size given to place is replaced here, once the caption is set, so the legend fits its
  // text.
  legend->adjustSize();
  return legend;
}

}  // namespace

GraphPanel::GraphPanel(QWidget* window, MarketDocument& document, const PartServices& services)
    : QObject(window), window_(window), document_(document), services_(services) {
  createControls();
  connectControls();
  // The subscription comes after the controls exist and are wired, since every change notice reads
  // or updates them.
  document.subscribe([this](DocumentChanges changes) { documentChanged(changes); });
}

void GraphPanel::documentChanged(DocumentChanges changes) {
  // Changes arrive as flag bits: SharesChanged alone updates the legends, shows the latest price
  // column and recalculates the graph, while PricesChanged alone only recalculates.
  if (changes & (AveragesChanged | SharesChanged)) showAveragePeriods();
  if (changes & SharesChanged) showLatestPrice();
  if (changes & (SharesChanged | PricesChanged | ScopeChanged | AveragesChanged | ShownShareChanged)) refreshGraph();
}

void GraphPanel::createControls() {
  QWidget* w = window_;
  lblGraphTitle = centredLabel(w, "lblGraphTitle", "Graph Title", {376, 68, 441, 20},
                               "Name of the selected share, its price change on the day, and its last closing price");
  QFont titleFont = lblGraphTitle->font();
  titleFont.setBold(true);
  titleFont.setPixelSize(16);
  lblGraphTitle->setFont(titleFont);
  grdPrice = place(new PriceRow(DayCount, 51, 16, w), "grdPrice", {376, 90, 441, 54},
                   "The selected share's price on each market day of the last year", HelpTopic::PriceRow);
  grdPrice->setFont(listFont());
  Graph = place(new GraphPaintBox(w), "Graph", {376, 152, 441, 313},
                "Graph of the selected share's price over the past year", HelpTopic::Graph);
  Graph->setProperty("ownHelp", true);  // the graph shows its help itself, on any press in help mode
  // The tip starts hidden and of zero size; showGraphTip sizes, places and shows it.
  lblGraphTip = place(new QLabel(w), "lblGraphTip", {0, 0, 0, 0});
  lblGraphTip->setAlignment(Qt::AlignCenter);
  lblGraphTip->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  lblGraphTip->setStyleSheet("background: white");
  lblGraphTip->hide();

  lblMonths = label(w, "lblMonths", "Months:", 376, 480, "The range of the graph in months");
  spnMonths = spinEdit(w, "spnMonths", {418, 472, 39, 22}, GraphMonthsRange, "The range of the graph in months",
                       HelpTopic::Months);
  chkShowGrid = checkBox(w, "chkShowGrid", "&Grid", {476, 471, 45, 17}, "Tick to display a grid on the graph",
                         HelpTopic::Grid, true);
  lblAvg1 = legendLabel(w, "lblAvg1", "Avrge 1", 534, 472, "Time period of the lower moving average");
  lblAvg2 = legendLabel(w, "lblAvg2", "Avrge 2", 584, 472, "Time period of the upper moving average");
  // These are the colours restoreDefaultColours returns to: red for slot 1, blue for slot 2.
  setFontColour(lblAvg1, Qt::red);
  setFontColour(lblAvg2, Qt::blue);

  ColourMenu = new QMenu(w);
  ColourMenu->setObjectName("ColourMenu");
  ChangeColour = ColourMenu->addAction("Change colour...");
  ChangeColour->setObjectName("ChangeColour");
  Returntodefault = ColourMenu->addAction("Return to default colour...");
  Returntodefault->setObjectName("Returntodefault");
}

void GraphPanel::connectControls() {
  // The box calls this at every paint, so a colour change needs only Graph->update(), not a
  // recalculation.
  Graph->drawingSource = [this] { return graphDrawing(); };
  connect(Graph, &GraphPaintBox::pressed, this, &GraphPanel::GraphMouseDown);
  connect(Graph, &GraphPaintBox::moved, this, &GraphPanel::GraphMouseMove);
  connect(Graph, &GraphPaintBox::released, this, &GraphPanel::GraphMouseUp);
  connect(chkShowGrid, &QCheckBox::clicked, this, &GraphPanel::refreshGraph);
  connect(spnMonths, &SpinEdit::changed, this, &GraphPanel::graphMonthsChanged);
  // Cells are filled as PriceRow reports columns coming into view, not all at once.
  connect(grdPrice, &PriceRow::columnsShown, this, &GraphPanel::populatePriceGrid);
  connect(ChangeColour, &QAction::triggered, this, &GraphPanel::changeColour);
  connect(Returntodefault, &QAction::triggered, this, &GraphPanel::restoreDefaultColours);
  for (QLabel* legend : {lblAvg1, lblAvg2}) {
    connect(legend, &QLabel::customContextMenuRequested, this, [this, legend](const QPoint& at) {
      // This records which legend the menu was opened for; changeColour and restoreDefaultColours
      // act on it.
      colourMenuLabel = legend;
      ColourMenu->exec(legend->mapToGlobal(at));
    });
  }
}

void GraphPanel::refreshGraph() {
  calculateGraph();
  Graph->update();
}

void GraphPanel::showLatestPrice() { grdPrice->showLastColumn(); }

// The slot of the share shown; nullopt while the market average is shown, and for a
// name the store no longer holds (it has just left it), which shows the market average.
std::optional<int> GraphPanel::shownSlot() const {
  if (document_.shown().marketAverage) return std::nullopt;
  return document_.findShare(document_.shown().name);
}

void GraphPanel::calculateGraph() {
  const PriceStore& store = document_.store();
  const auto slot = shownSlot();
  GraphRequest request;
  request.months = spnMonths->value();
  request.marketAverage = !slot;
  // With no slot, share is 0 and marketAverage is true.
  request.share = slot.value_or(0);
  request.periods = document_.periods();
  request.type = document_.averageType();
  // The price row is refilled from the same store and shown share as the graph.
  populatePriceGrid();
  Model = tarnwick::calculateGraph(store, document_.marketAverage(), request);
  lblGraphTitle->setText(
      toQt(graphTitle(store, document_.marketAverage(), request.marketAverage, request.share, document_.shown().name)));
}

GraphDrawing GraphPanel::graphDrawing() const {
  GraphDrawing drawing;
  drawing.store = &document_.store();
  drawing.model = &Model;
  drawing.width = Graph->width();
  drawing.height = Graph->height();
  drawing.showGrid = chkShowGrid->isChecked();
  drawing.average1Colour = fontColour(lblAvg1);
  drawing.average2Colour = fontColour(lblAvg2);
  drawing.font = Graph->font();
  return drawing;
}

// Fills the columns in view (and a partly visible one at the right edge); the others are
// filled as they come into view. The dates are a fixed row: they take no selection.
void GraphPanel::populatePriceGrid() {
  const PriceStore& store = document_.store();
  const auto slot = shownSlot();
  // Only the columns PriceRow reports as shown are set, capped at DayCount - 1; with columns 200
  // to 206 in view, seven columns are filled.
  for (int day = grdPrice->firstShownColumn(); day <= std::min(grdPrice->lastShownColumn(), DayCount - 1); ++day) {
    auto setCell = [&](int row, const std::string& text) {
      QTableWidgetItem* item = grdPrice->item(row, day);
      // Alignment, flags and the date row's button-coloured background are set once, when the item
      // is created; later calls change only the text.
      if (!item) {
        grdPrice->setItem(row, day, item = new QTableWidgetItem);
        item->setTextAlignment(Qt::AlignCenter);
        // ItemIsEnabled alone also leaves the cell uneditable.
        item->setFlags(Qt::ItemIsEnabled);
        if (row == 0) item->setBackground(window_->palette().button());
      }
      item->setText(toQt(text));
    };
    setCell(0, priceRowDate(store, day));
    setCell(1, priceRowValue(store, document_.marketAverage(), !slot, slot.value_or(0), day));
  }
}

void GraphPanel::showAveragePeriods() {
  const AveragePeriods periods = document_.periods();
  // With one period above 1 the single average line takes the first slot and colour.
  const bool twoAverages = 1 < periods.lower && periods.lower < periods.higher;
  lblAvg1->setVisible(periods.higher > 1);
  lblAvg2->setVisible(twoAverages);
  lblAvg1->setText(QString("%1-day").arg(twoAverages ? periods.lower : periods.higher));
  lblAvg2->setText(QString("%1-day").arg(periods.higher));
  // Resized after the text changes so each legend fits its new width.
  lblAvg1->adjustSize();
  lblAvg2->adjustSize();
}

void GraphPanel::graphMonthsChanged() {
  if (processSpinEdit(spnMonths)) refreshGraph();
}

// A left press on the plot shows the tip; any other press, or any press in help mode,
// shows the graph's help.
void GraphPanel::GraphMouseDown(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || services_.helpMode())
    return services_.help->showPopup(HelpTopic::Graph, event->globalPosition().toPoint());
  showGraphTip(event->position().toPoint());
}

void GraphPanel::GraphMouseMove(QMouseEvent* event) {
  // Moves only update a tip already showing, so it follows the pointer while the left button is
  // held, and plain hovering shows nothing.
  if (lblGraphTip->isVisible()) showGraphTip(event->position().toPoint());
}

void GraphPanel::GraphMouseUp() { lblGraphTip->hide(); }

// The tip's right edge stands 15 pixels right of the pointer, its bottom 38 below it.
void GraphPanel::showGraphTip(QPoint at) {
  const auto tip = graphTip(document_.store(), Model, Graph->width(), Graph->height(), at.x(), at.y());
  // For a point with no tip, a tip already showing stays where it was.
  if (!tip) return;
  lblGraphTip->setText(toQt(tip->text));
  lblGraphTip->adjustSize();
  // Both offsets are in the window's coordinates: pointer at (100, 50) in a box at (376, 152) with
  // a 120x40 tip puts the tip at (100+376+15-120, 50+152+38-40) = (371, 200).
  lblGraphTip->move(at.x() + Graph->x() + 15 - lblGraphTip->width(), at.y() + Graph->y() + 38 - lblGraphTip->height());
  lblGraphTip->raise();
  lblGraphTip->show();
}

void GraphPanel::changeColour() {
  QLabel* label = colourMenuLabel;
  if (!label) return;
  const QColor chosen = QColorDialog::getColor(fontColour(label), window_, "Colour");
  // A cancelled dialog gives an invalid colour, and a colour equal to the label's background is
  // refused since the legend's text would vanish into it; the graph is repainted either way.
  if (chosen.isValid() && chosen != label->palette().color(QPalette::Window)) setFontColour(label, chosen);
  Graph->update();
}

void GraphPanel::restoreDefaultColours() {
  if (!colourMenuLabel) return;
  // Slot 1's legend returns to red, any other to blue.
  setFontColour(colourMenuLabel, colourMenuLabel == lblAvg1 ? QColor(Qt::red) : QColor(Qt::blue));
  Graph->update();
}

void GraphPanel::restoreSettings(const FormSettings& s, bool withColour1, bool withColour2) {
  {
    // Signals are blocked so that restoring the months does not call graphMonthsChanged and
    // recalculate; the blocker ends at the closing brace.
    const QSignalBlocker blocker(spnMonths);
    spnMonths->setValue(s.months);
  }
  // setChecked does not emit clicked, so this does not refresh the graph either.
  chkShowGrid->setChecked(s.showGrid);
  // Each colour is applied only when its key was read; otherwise the legend keeps its current
  // colour.
  if (withColour1) setFontColour(lblAvg1, fromRgb(s.average1Colour));
  if (withColour2) setFontColour(lblAvg2, fromRgb(s.average2Colour));
}

void GraphPanel::saveSettings(FormSettings& s) const {
  // Only the graph's four fields are written; the other fields of s are left as they are.
  s.months = spnMonths->value();
  s.showGrid = chkShowGrid->isChecked();
  s.average1Colour = toRgb(fontColour(lblAvg1));
  s.average2Colour = toRgb(fontColour(lblAvg2));
}

void GraphPanel::applyLayout(const FormLayout& l) {
  for (QWidget* control :
       {static_cast<QWidget*>(lblGraphTitle), static_cast<QWidget*>(grdPrice), static_cast<QWidget*>(Graph)})
    setLeft(control, l.graphLeft);
  setWidth(grdPrice, l.graphWidth);
  // Negative layout sizes are clamped to 0, giving an empty graph that paintGraph skips.
  Graph->resize(std::max(l.graphWidth, 0), std::max(l.graphHeight, 0));
  setWidth(lblGraphTitle, l.graphWidth);
  // The months label and both legends share one top edge.
  lblMonths->move(l.monthsLeft, l.legendTop);
  spnMonths->move(l.monthsSpinLeft, l.monthsSpinTop);
  chkShowGrid->move(l.showGridLeft, l.showGridTop);
  lblAvg1->move(l.avg1Left, l.legendTop);
  lblAvg2->move(l.avg2Left, l.legendTop);
}

}  // namespace tarnwick
