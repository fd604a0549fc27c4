// Creates every control of the main window at its design position, with its caption,
// hint and help context.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

#include "ui/graph/graph_paint_box.h"
#include "ui/form1.h"
#include "ui/label_colour.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/spin_edit.h"

namespace tarnwick {

namespace {

// Names the control, places it and keeps its hint and help context as properties.
template <class Widget>
Widget* place(Widget* widget, const char* name, QRect rect, const char* hint = nullptr, int helpContext = 0) {
  widget->setObjectName(name);
  widget->setGeometry(rect);
  // The hint is stored only when one is given, and the help context only when it is nonzero.
  // helpPress walks up from the pressed widget to the first one whose "helpContext" property is
  // valid, so a control placed with context 0 passes a help-mode press on to its parent. For
  // example, a label on the main window reaches the window itself and shows topic 40.
  if (hint) widget->setProperty("hint", QString::fromUtf8(hint));
  if (helpContext) widget->setProperty("helpContext", helpContext);
  return widget;
}

// A label whose width follows its caption.
QLabel* label(QWidget* parent, const char* name, QString caption, int left, int top, const char* hint = nullptr) {
  auto* l = place(new QLabel(caption, parent), name, QRect(left, top, 0, 0), hint);
  // adjustSize runs once here and replaces the zero size passed in, so only left and top come from
  // the caller. The size fits the caption given at creation.
  l->adjustSize();
  return l;
}

// A label of a fixed width whose caption is centred in it.
QLabel* centredLabel(QWidget* parent, const char* name, QString caption, QRect rect, const char* hint = nullptr) {
  auto* l = place(new QLabel(caption, parent), name, rect, hint);
  // The rect fixes the width, and the caption is centred inside it. This keeps headings such as
  // "Above" and "Below" centred over lists of the same width.
  l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  return l;
}

QPushButton* button(QWidget* parent, const char* name, QString caption, QRect rect, const char* hint, int help) {
  return place(new QPushButton(caption, parent), name, rect, hint, help);
}

QCheckBox* checkBox(QWidget* parent, const char* name, QString caption, QRect rect, const char* hint, int help,
                    bool checked) {
  auto* box = place(new QCheckBox(caption, parent), name, rect, hint, help);
  // The starting tick is set here at creation, so it is the state the window shows before any
  // settings are restored.
  box->setChecked(checked);
  return box;
}

QRadioButton* radio(QWidget* parent, const char* name, QString caption, QRect rect, const char* hint, int help) {
  return place(new QRadioButton(caption, parent), name, rect, hint, help);
}

SpinEdit* spinEdit(QWidget* parent, const char* name, QRect rect, int min, int max, int maxLength, int value,
                   const char* hint, int help) {
  auto* spin = place(new SpinEdit(parent), name, rect, hint, help);
  // The range is set before the value, so the starting value is judged against these bounds. The
  // max length caps the digits that can be typed: spnAverage1 allows 1 to 499 with 3 digits, and
  // spnCrossing allows 1 to 99 with 2.
  spin->setRange(min, max);
  spin->setMaxLength(maxLength);
  spin->setValue(value);
  return spin;
}

// A list box; sorted lists are filled in order by the program, which keeps the
// market average first in the Shares list.
ListBox* listBox(QWidget* parent, const char* name, QRect rect, const char* hint, int help) {
  auto* list = place(new ListBox(parent), name, rect, hint, help);
  // Entries keep their full text, with no eliding and no horizontal scroll bar, so text wider than
  // the list is clipped. Copytoclipboard1Click strips the trailing spaces and control characters
  // that pad an entry.
  list->setUniformItemSizes(true);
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
  // With both headers hidden, the cells start at the grid's top-left corner. The minimum section
  // size of 4 lets later code shrink columns and rows below the default minimum.
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setDefaultSectionSize(columnWidth);
  grid->horizontalHeader()->setMinimumSectionSize(4);
  grid->verticalHeader()->setMinimumSectionSize(4);
  grid->verticalHeader()->setDefaultSectionSize(rowHeight);
  // Scrolling moves one whole column at a time. grdPrice has 251 columns of 51 pixels, about
  // 12,800 pixels in all, inside a 441-pixel-wide grid.
  grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
  return grid;
}

}  // namespace

void TForm1::createControls() {
  setObjectName("Form1");
  setWindowTitle("Tarnwick");
  // This is the same topic that helpPress shows when a help-mode press reaches the window's
  // background.
  setProperty("helpContext", 40);

  btnUpdate = button(this, "btnUpdate", "&Update", {8, 24, 81, 25}, "Updates share prices", 50);
  btnSave = button(this, "btnSave", "&Save", {98, 24, 75, 25}, "Saves prices and portfolio", 70);
  // Save starts disabled.
  btnSave->setEnabled(false);
  btnRevert = button(this, "btnRevert", "&Revert", {182, 24, 75, 25}, "Reverts to backup", 80);
  lblSearch = label(this, "lblSearch", "Search:", 272, 29);
  edtSearch = place(new QLineEdit(this), "edtSearch", {312, 26, 89, 21},
                    "Type a share name and press Enter to search for it in the Shares list box", 140);
  btnHelp = button(this, "btnHelp", "&Help", {424, 24, 75, 25}, "Displays Tarnwick help", 90);
  // btnHint has a hint but no help context. helpPress returns at once for btnHint, btnHelp and
  // btnExit, so help mode shows no popup for any of the three, even though btnHelp and btnExit
  // carry contexts.
  btnHint = place(new QToolButton(this), "btnHint", {504, 24, 23, 25},
                  "When pressed down, enables you to click a control to display specific help");
  btnHint->setText("?");
  // btnHintClick and helpMode read the checked state, so the button stays down for as long as help
  // mode lasts.
  btnHint->setCheckable(true);
  QFont bold = btnHint->font();
  bold.setBold(true);
  btnHint->setFont(bold);
  btnExit = button(this, "btnExit", "&Exit", {536, 24, 75, 25}, "Closes tarnwick", 100);

  // The page control gets no context of its own. For a press on it or on any sheet, helpPress
  // shows the "helpContext" of the current page.
  PageControl2 = place(new PageControl(this), "PageControl2", {8, 72, 249, 425});
  createAveragesSheet();
  createMoversSheet();
  createDelistedSheet();
  createPortfolioSheet();
  createHighLowSheet();
  // Counting from zero over the pages in the order they were added above, index 3 is the
  // Portfolios sheet, which is shown first.
  PageControl2->setCurrentIndex(3);

  // The Scope label, the Shares label and the Shares list share this hint. Only the list carries a
  // help context; a help press on either label falls through to the window's topic 40.
  const char* sharesHint = "Lists all shares, except for penny shares if No Pennies is ticked";
  Label2 = centredLabel(this, "Label2", "Scope:", {272, 74, 89, 13}, sharesHint);
  lstPennies =
      place(new QComboBox(this), "lstPennies", {272, 90, 89, 21}, "Select the type of shares you want to analyse", 120);
  // The item order sets the combo's indices 0 to 2.
  lstPennies->addItems({"All shares", "No pennies", "Only pennies"});
  lblAllShares = centredLabel(this, "lblAllShares", "Shares", {272, 117, 89, 13}, sharesHint);
  lstAllShares = listBox(this, "lstAllShares", {272, 134, 89, 361}, sharesHint, 130);

  // The title, grdPrice and Graph all start at left 376 and 441 pixels wide. FormResize later
  // gives all three the layout's graph width together.
  lblGraphTitle = centredLabel(this, "lblGraphTitle", "Graph Title", {376, 68, 441, 20},
                               "Name of the selected share, its price change on the day, and its last closing price");
  QFont titleFont = lblGraphTitle->font();
  titleFont.setBold(true);
  titleFont.setPixelSize(16);
  lblGraphTitle->setFont(titleFont);
  grdPrice = stringGrid(this, "grdPrice", {376, 90, 441, 54}, 2, 251, 51, 16,
                        "The selected share's price on each market day of the last year", 150);
  // The price grid shows values only; no cell can be edited.
  grdPrice->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Graph = place(new GraphPaintBox(this), "Graph", {376, 152, 441, 313},
                "Graph of the selected share's price over the past year", 160);
  // The tip label starts hidden, with zero size, at the window's origin.
  lblGraphTip = place(new QLabel(this), "lblGraphTip", {0, 0, 0, 0});
  lblGraphTip->setAlignment(Qt::AlignCenter);
  lblGraphTip->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  lblGraphTip->setStyleSheet("background: white");
  lblGraphTip->hide();

  lblMonths = label(this, "lblMonths", "Months:", 376, 480, "The range of the graph in months");
  // spnMonths and spnHighLowMonths both cover 1 to 24 months, start at 24 and share help context
  // 170.
  spnMonths = spinEdit(this, "spnMonths", {418, 472, 39, 22}, 1, 24, 2, 24, "The range of the graph in months", 170);
  chkShowGrid =
      checkBox(this, "chkShowGrid", "&Grid", {476, 471, 45, 17}, "Tick to display a grid on the graph", 460, true);
  lblAvg1 = label(this, "lblAvg1", "Avrge 1", 534, 472, "Time period of the lower moving average");
  lblAvg2 = label(this, "lblAvg2", "Avrge 2", 584, 472, "Time period of the upper moving average");
  // The red and blue legend labels distinguish the lower and upper moving averages on the graph.
  setFontColour(lblAvg1, Qt::red);
  setFontColour(lblAvg2, Qt::blue);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  AddtoPortfolio = PopupMenu1->addAction("Add to Portfolio");
  AddtoPortfolio->setObjectName("AddtoPortfolio");
  // connectWindowBehaviour adds both actions to every shares list and sets Qt::WidgetShortcut. As
  // a result, Ctrl+A and Ctrl+C act only while one of those lists has the focus.
  AddtoPortfolio->setShortcut(QKeySequence("Ctrl+A"));
  Copytoclipboard1 = PopupMenu1->addAction("Copy to Clipboard");
  Copytoclipboard1->setObjectName("Copytoclipboard1");
  Copytoclipboard1->setShortcut(QKeySequence("Ctrl+C"));
  // The colour menu is created here, separate from PopupMenu1.
  ColourMenu = new QMenu(this);
  ColourMenu->setObjectName("ColourMenu");
  ChangeColour = ColourMenu->addAction("Change colour...");
  ChangeColour->setObjectName("ChangeColour");
  Returntodefault = ColourMenu->addAction("Return to default colour...");
  Returntodefault->setObjectName("Returntodefault");
}

void TForm1::createAveragesSheet() {
  // Each sheet is created without a parent, and addPage adopts it. Its help context of 180 is what
  // helpPress shows when the Averages page is current.
  averagesSheet = place(new QWidget, "averagesSheet", {}, nullptr, 180);
  PageControl2->addPage(averagesSheet, "Averages");
  QWidget* s = averagesSheet;
  lblAverage1 = label(s, "lblAverage1", "Average 1", 8, 12);
  // The starting periods, 28 and 87, equal the defaults of LowerPeriod and HigherPeriod.
  spnAverage1 =
      spinEdit(s, "spnAverage1", {60, 8, 49, 22}, 1, 499, 3, 28, "Time period of the first moving average", 190);
  lblAverage2 = label(s, "lblAverage2", "Average 2", 124, 12);
  spnAverage2 =
      spinEdit(s, "spnAverage2", {176, 8, 49, 22}, 1, 499, 3, 87, "Time period of the second moving average", 200);
  // Both radio buttons share the sheet as their parent, so checking one unchecks the other. Both
  // show help context 205.
  optSimple = radio(s, "optSimple", "&Simple", {8, 38, 80, 17}, "Use simple moving averages", 205);
  optSimple->setChecked(true);
  optExp = radio(s, "optExp", "E&xponential", {96, 38, 100, 17}, "Use exponential moving averages", 205);
  const char* crossingHint = "Only list shares whose averages crossed within the given number of market days";
  // The tick box and the spin share one hint and help context 210.
  chkRecentCrossing = checkBox(s, "chkRecentCrossing", "&Crossing in last", {8, 64, 108, 17}, crossingHint, 210, true);
  spnCrossing = spinEdit(s, "spnCrossing", {116, 61, 41, 22}, 1, 99, 2, 1, crossingHint, 210);
  // The label starts as "market day" to match the spin's value of 1. dayCountLabel gives the
  // singular form only for the text "1".
  lblCrossing = label(s, "lblCrossing", "market day", 162, 65);
  const char* withinHint = "Only list shares whose price is within the given % of their higher average";
  chkPriceWithin = checkBox(s, "chkPriceWithin", "&Price within", {8, 90, 88, 17}, withinHint, 230, false);
  // The spin's range starts at 0, so a value of 0 is allowed.
  spnPercentDiff = spinEdit(s, "spnPercentDiff", {96, 87, 41, 22}, 0, 99, 2, 0, withinHint, 230);
  lblPercentDiff = label(s, "lblPercentDiff", "% of higher average", 142, 91);
  const char* upHint = "Shares whose lower average is above their higher average";
  const char* downHint = "Shares whose lower average is below their higher average";
  lblMovingUp = centredLabel(s, "lblMovingUp", "Above", {8, 116, 109, 13}, upHint);
  lblMovingDown = centredLabel(s, "lblMovingDown", "Below", {124, 116, 109, 13}, downHint);
  lstMovingUp = listBox(s, "lstMovingUp", {8, 134, 109, 221}, upHint, 240);
  lstMovingDown = listBox(s, "lstMovingDown", {124, 134, 109, 221}, downHint, 250);
  // These start at top 361, but FormResize moves them to the layout's parallelTop. They keep their
  // x positions, so the two boxes follow the bottom of the stretched lists.
  chkRising = checkBox(s, "chkRising", "&Rising in parallel", {8, 361, 114, 17},
                       "Only list shares whose two averages are both rising", 253, false);
  chkFalling = checkBox(s, "chkFalling", "&Falling in parallel", {124, 361, 114, 17},
                        "Only list shares whose two averages are both falling", 257, false);
}

void TForm1::createMoversSheet() {
  moversSheet = place(new QWidget, "moversSheet", {}, nullptr, 260);
  PageControl2->addPage(moversSheet, "Risers && Fallers");
  QWidget* s = moversSheet;
  lblFrom = label(s, "lblFrom", "From:", 8, 12);
  // Both pickers sit on one row, From at left 38 and To at left 148, each 84 pixels wide.
  pickerFrom = datePicker(s, "pickerFrom", {38, 8, 84, 21}, "Day from which the starting price is taken", 270);
  lblTo = label(s, "lblTo", "To:", 128, 12);
  pickerTo = datePicker(s, "pickerTo", {148, 8, 84, 21}, "Day from which the finishing price is taken", 280);
  lblPeriod = label(s, "lblPeriod", "Period:", 8, 38);
  comboPeriod = place(new QComboBox(s), "comboPeriod", {48, 34, 90, 21},
                      "Fixed period over which price changes are calculated", 290);
  comboPeriod->addItems({"As above", "Day", "Week", "Month", "Quarter", "Year", "Two years"});
  const char* risersHint = "Shares whose price rose between the two dates, largest rise first";
  const char* fallersHint = "Shares whose price fell between the two dates, largest fall first";
  lblRisers = centredLabel(s, "lblRisers", "Risers", {8, 64, 109, 13}, risersHint);
  lblFallers = centredLabel(s, "lblFallers", "Fallers", {124, 64, 109, 13}, fallersHint);
  // The two lists get equal height here. FormResize afterwards gives both the layout's
  // moversListsHeight.
  lstRisers = listBox(s, "lstRisers", {8, 80, 109, 288}, risersHint, 320);
  lstFallers = listBox(s, "lstFallers", {124, 80, 109, 288}, fallersHint, 330);
}

void TForm1::createDelistedSheet() {
  delistedSheet = place(new QWidget, "delistedSheet", {}, nullptr, 340);
  PageControl2->addPage(delistedSheet, "New && Delisted");
  QWidget* s = delistedSheet;
  const char* delistedHint = "Lists shares that may have been removed from the market";
  lblDelisted = centredLabel(s, "lblDelisted", "Delisted?", {16, 16, 97, 13}, delistedHint);
  lstDelisted = listBox(s, "lstDelisted", {16, 32, 97, 161}, delistedHint, 350);
  // Only lstDelisted is given extended selection here, so Delete and Select All can act on several
  // entries at once.
  lstDelisted->setSelectionMode(QAbstractItemView::ExtendedSelection);
  btnDelete = button(s, "btnDelete", "&Delete", {142, 32, 73, 25}, "Deletes the selected Delisted share(s)", 360);
  btnCombine = button(s, "btnCombine", "&Combine", {142, 66, 73, 25},
                      "Combines the shares selected in the Delisted and All Shares lists", 370);
  btnSelectAll =
      button(s, "btnSelectAll", "Select &All", {142, 100, 73, 25}, "Selects all shares in the Delisted list", 380);
  // Delete, Combine and Select All all start disabled.
  btnDelete->setEnabled(false);
  btnCombine->setEnabled(false);
  btnSelectAll->setEnabled(false);
  const char* recentHint = "Lists shares that have recently been added to the market";
  lblRecentList = centredLabel(s, "lblRecentList", "Recent issues", {16, 200, 97, 13}, recentHint);
  // FormResize moves this list and the controls beside it to the layout's recentTop rows, keeping
  // their x positions.
  lstRecentIssues = listBox(s, "lstRecentIssues", {16, 216, 97, 161}, recentHint, 383);
  lblAddedWithinLast = label(s, "lblAddedWithinLast", "Added within the last", 124, 216, recentHint);
  // The range is 1 to 500 with 3 digits. The value starts at 1, matching the singular "market day"
  // label.
  spnRecentDays = spinEdit(s, "spnRecentDays", {124, 232, 49, 22}, 1, 500, 3, 1, recentHint, 386);
  lblRecentDays = label(s, "lblRecentDays", "market day", 178, 236);
}

void TForm1::createPortfolioSheet() {
  portfolioSheet = place(new QWidget, "portfolioSheet", {}, nullptr, 390);
  PageControl2->addPage(portfolioSheet, "Portfolios");
  QWidget* s = portfolioSheet;
  // The two portfolio buttons share help context 405, and Portfolio 1 is checked at start.
  optPortfolio1 = radio(s, "optPortfolio1", "Portfolio &1", {16, 8, 90, 17}, "Displays portfolio 1", 405);
  optPortfolio1->setChecked(true);
  optPortfolio2 = radio(s, "optPortfolio2", "Portfolio &2", {128, 8, 90, 17}, "Displays portfolio 2", 405);
  // One row of ten 44-pixel columns is 440 pixels wide, inside a 225-pixel grid. helpPress shows
  // topic 400 for this grid before it checks any property.
  grdPortfolio = stringGrid(s, "grdPortfolio", {8, 34, 225, 285}, 1, 10, 44, 16,
                            "Lists shares bought, the purchase date and price, the relative position of "
                            "averages, and the price change on day and in total",
                            400);
  lblTotal = centredLabel(s, "lblTotal", "Total value: \xC2\xA3", {8, 325, 225, 13});
  // FormResize moves Remove and Add to the same layout row and keeps their x positions.
  btnRemove =
      button(s, "btnRemove", "&Remove", {40, 350, 75, 25}, "Removes the share selected in the portfolio table", 410);
  btnAdd = button(s, "btnAdd", "&Add", {126, 350, 75, 25}, "Adds the share selected in the All Shares list", 420);
}

void TForm1::createHighLowSheet() {
  highLowSheet = place(new QWidget, "highLowSheet", {}, nullptr, 430);
  PageControl2->addPage(highLowSheet, "Highs && Lows");
  QWidget* s = highLowSheet;
  const char* closenessHint = "How close a share's current price must be to its year high/low";
  lblWithin = label(s, "lblWithin", "Within", 8, 12);
  // The closeness spin runs from 0 to 99 and starts at 0.
  spnHighLow = spinEdit(s, "spnHighLow", {44, 8, 41, 22}, 0, 99, 2, 0, closenessHint, 435);
  lblPercentOf = label(s, "lblPercentOf", "% of", 90, 12);
  // This spin reuses spnMonths' help context 170, so both show the same help popup.
  spnHighLowMonths = spinEdit(s, "spnHighLowMonths", {116, 8, 41, 22}, 1, 24, 2, 24,
                              "The number of months over which the high and low are taken", 170);
  lblMonthHighLow = label(s, "lblMonthHighLow", "month high/low", 162, 12);
  const char* highHint = "Lists shares whose current price is within the given % of their year high";
  const char* lowHint = "Lists shares whose current price is within the given % of their year low";
  lblHighs = centredLabel(s, "lblHighs", "Highs", {8, 32, 109, 13}, highHint);
  lblLows = centredLabel(s, "lblLows", "Lows", {124, 32, 109, 13}, lowHint);
  // The two lists share one height here. FormResize later gives both the layout's
  // highLowListsHeight.
  lstNearHigh = listBox(s, "lstNearHigh", {8, 48, 109, 320}, highHint, 440);
  lstNearLow = listBox(s, "lstNearLow", {124, 48, 109, 320}, lowHint, 450);
}

}  // namespace tarnwick
