/*
 * Builds and runs the main window. The constructor creates the controls, connects them and centres
 * a design-sized window. FormCreate then sets starting values, loads the prices file and restores
 * settings, and returns false when neither the main file nor the backup loads. Closing passes
 * through FormCloseQuery, which may ask to save and writes the settings whenever it lets the
 * window close. refreshLists, lstAllSharesClick and changeSpinValues keep the Shares list, the
 * selected share and the average legends in step with Store and the spin edits.
 */
#include "shell/form1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>

#include "analysis/scope.h"
#include "shell/latin1.h"
#include "shell/message_boxes.h"
#include "shell/widgets/list_box.h"
#include "shell/widgets/page_control.h"
#include "shell/widgets/spin_edit.h"

namespace tarnwick {

namespace {
// The window's size as designed; the minimum below applies to the outer size.
constexpr QSize DesignClientSize(839, 545);
constexpr QSize MinimumOuterSize(726, 400);
// The first entry of the Shares list, standing for the market average rather than a share.
const char* const MarketAverageEntry = "AllShareAvg";
}  // namespace

TForm1::TForm1(const FormEnvironment& environment, QWidget* parent) : QWidget(parent), env(environment) {
  createControls();
  connectHandlers();
  setMinimumSize(MinimumOuterSize);
  resize(DesignClientSize);
  // Centred in the primary screen's free area; with no screen the window stays where Qt placed it.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

TForm1::~TForm1() = default;

void TForm1::connectHandlers() {
  // btnSaveClick's result is dropped here; FormCloseQuery uses it to keep the window open.
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnRevert, &QPushButton::clicked, this, &TForm1::btnRevertClick);
  connect(btnExit, &QPushButton::clicked, this, &TForm1::btnExitClick);
  // activated fires only on a user's choice, so FormCreate's setCurrentIndex does not refresh the
  // lists; it calls refreshLists itself.
  connect(lstPennies, &QComboBox::activated, this, &TForm1::lstPenniesChange);
  connect(lstAllShares, &ListBox::userClicked, this, &TForm1::lstAllSharesClick);
  // One handler serves both spin edits, because the two periods are ordered afterwards whichever
  // one changed.
  auto averagesChanged = [this] { changeSpinValues(); };
  connect(spnAverage1, &SpinEdit::changed, this, averagesChanged);
  connect(spnAverage2, &SpinEdit::changed, this, averagesChanged);
}

bool TForm1::FormCreate() {
  grdPrice->setColumnCount(DayCount);
  btnRemove->setEnabled(false);
  btnAdd->setEnabled(false);
  const QDate today = QDate::currentDate();
  pickerFrom->setDate(today.addDays(-1));
  pickerTo->setDate(today);
  comboPeriod->setCurrentIndex(1);
  lstPennies->setCurrentIndex(0);

  // The backup is tried only when the main file fails.
  if (!getPricesFile("dat") && !getPricesFile("bak")) {
    env.boxes->error(this,
                     "The Tarnwick prices file is damaged or cannot be found. If you do not have a copy of the "
                     "file, please reinstall the Tarnwick software.");
    // Returns before any settings are restored or lists filled; false tells the caller the window
    // cannot start.
    return false;
  }
  // Settings come before changeSpinValues and refreshLists, which read the spin edits and the
  // penny choice.
  restoreSettings();
  changeSpinValues();
  refreshLists();
  return true;
}

bool TForm1::FormCloseQuery() {
  // An enabled Save button stands for unsaved changes.
  if (btnSave->isEnabled()) {
    switch (env.boxes->confirm(this, "Save changes?", true)) {
      case MessageBoxes::Answer::Cancel: return false;
      case MessageBoxes::Answer::Yes:
        // A save that fails keeps the window open, and the settings are not written.
        if (!btnSaveClick()) return false;
        break;
      case MessageBoxes::Answer::No: break;
    }
  }
  writeSettings();
  return true;
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (FormCloseQuery())
    event->accept();
  else
    event->ignore();
}

// A stored outer size becomes the client size less the window frame, which is known
// only once the window is shown.
void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (pendingOuterSize.isValid()) {
    // The frame is the outer size less the client size: a stored 900×600 with an 8×31 frame gives
    // a client of 892×569.
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(pendingOuterSize - frame);
    // Cleared so a later show does not resize again.
    pendingOuterSize = QSize();
  }
}

void TForm1::btnExitClick() { close(); }

void TForm1::lstPenniesChange() { refreshLists(); }

// Fills the Shares list (the market average first, then the shares in scope in name
// order) and the captions that count the store, and shows the market average.
void TForm1::refreshLists() {
  const auto pennies = pennyFlags(Store);
  // The penny list's index is used directly as the Scope.
  QStringList entries = toQt(namesInScope(Store, Scope(lstPennies->currentIndex()), pennies));
  entries.prepend(MarketAverageEntry);
  lstAllShares->setEntries(entries);
  lblAllShares->setText(QString("Shares (%1)").arg(entries.size()));
  lblDelisted->setText(QString("Delisted? (%1)").arg(Store.DelistedCount));
  btnSelectAll->setEnabled(Store.DelistedCount > 0);
  // Selecting row 0 and calling the click handler directly shows the market average.
  lstAllShares->selectRow(0);
  lstAllSharesClick();
}

void TForm1::lstAllSharesClick() {
  const int row = lstAllShares->currentRow();
  SelectedShareName = toStore(lstAllShares->currentText());
  // Row 0, the market average, gives share 0 and keeps Add disabled.
  SelectedShare = row > 0 ? shareIndex(Store, SelectedShareName) : 0;
  btnAdd->setEnabled(row > 0);
}

// The two average periods are the smaller and the larger of the two spin edits; the
// legend under the graph names them.
void TForm1::changeSpinValues() {
  LowerPeriod = spnAverage1->value();
  HigherPeriod = spnAverage2->value();
  // Spin values 50 and 20 give a lower period of 20 and a higher period of 50.
  if (LowerPeriod > HigherPeriod) std::swap(LowerPeriod, HigherPeriod);
  // 20 and 50 label both lines. 1 and 50, or 50 and 50, give one label, "50-day". Both at 1 or
  // less give no labels.
  if (1 < LowerPeriod && LowerPeriod < HigherPeriod) {
    lblAvg1->setText(QString("%1-day").arg(LowerPeriod));
    lblAvg2->setText(QString("%1-day").arg(HigherPeriod));
    lblAvg1->setVisible(true);
    lblAvg2->setVisible(true);
  } else if (HigherPeriod > 1) {
    lblAvg1->setText(QString("%1-day").arg(HigherPeriod));
    lblAvg1->setVisible(true);
    lblAvg2->setVisible(false);
  } else {
    lblAvg1->setVisible(false);
    lblAvg2->setVisible(false);
  }
  // Each label is resized to fit its new text.
  lblAvg1->adjustSize();
  lblAvg2->adjustSize();
}

}  // namespace tarnwick
