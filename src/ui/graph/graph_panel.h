// The graph panel: the title, the price row, the graph with its tip, and under it the
// months, the grid switch and the legend of the averages with their colours.
#pragma once

#include <QObject>
#include <QPoint>
#include <optional>

#include "core/graph/graph_model.h"
#include "core/settings/form_layout.h"
#include "core/settings/form_settings.h"
#include "ui/graph/graph_painter.h"
#include "ui/window_part.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QMouseEvent;
class QWidget;

namespace tarnwick {

class GraphPaintBox;
class MarketDocument;
class PriceRow;
class SpinEdit;

class GraphPanel : public QObject {
  Q_OBJECT

 public:
  GraphPanel(QWidget* window, MarketDocument& document, const PartServices& services);

  // Recomputes what the graph shows (range, values, averages), the price row and the
  // title, and repaints.
  void refreshGraph();
  // The legend names the periods of the averages the document holds.
  void showAveragePeriods();
  // Brings the latest day of the price row into view.
  void showLatestPrice();

  void restoreSettings(const FormSettings& settings, bool withColour1, bool withColour2);
  void saveSettings(FormSettings& settings) const;
  void applyLayout(const FormLayout& layout);

 private:
  void createControls();
  void connectControls();
  // The graph follows the share shown, the prices, the scope and the averages.
  void documentChanged(DocumentChanges changes);
  std::optional<int> shownSlot() const;
  void calculateGraph();
  void populatePriceGrid();
  GraphDrawing graphDrawing() const;
  void graphMonthsChanged();
  void GraphMouseDown(QMouseEvent* event);
  void GraphMouseMove(QMouseEvent* event);
  void GraphMouseUp();
  void showGraphTip(QPoint at);
  void changeColour();
  void restoreDefaultColours();

  QWidget* window_;
  const MarketDocument& document_;
  PartServices services_;
  GraphModel Model;

  QLabel *lblGraphTitle, *lblGraphTip, *lblMonths, *lblAvg1, *lblAvg2;
  PriceRow* grdPrice;
  GraphPaintBox* Graph;
  SpinEdit* spnMonths;
  QCheckBox* chkShowGrid;
  QMenu* ColourMenu;
  QAction *ChangeColour, *Returntodefault;
  QLabel* colourMenuLabel = nullptr;  // the legend whose colour menu is open
};

}  // namespace tarnwick
