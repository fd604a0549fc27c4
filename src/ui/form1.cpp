#include "ui/form1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>

#include "core/analysis/scope.h"
#include "ui/latin1.h"
#include "ui/message_boxes.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/spin_edit.h"

namespace tarnwick {

namespace {
constexpr QSize DesignClientSize(839, 545);
constexpr QSize MinimumOuterSize(726, 400);
}  // namespace

TForm1::TForm1(const FormEnvironment& environment, QWidget* parent) : QWidget(parent), env(environment) {
  createControls();
  connectHandlers();
  setMinimumSize(MinimumOuterSize);
  resize(DesignClientSize);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

TForm1::~TForm1() = default;

void TForm1::connectHandlers() {
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnRevert, &QPushButton::clicked, this, &TForm1::btnRevertClick);
  connect(btnUpdate, &QPushButton::clicked, this, &TForm1::btnUpdateClick);
  connectAveragesSheet();
  connectMoversSheet();
  connectHighLowSheet();
  connectListRefresh();
  connectWindowBehaviour();
  connectGraph();
  connectPortfolio();
  connectDelistedSheet();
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

  if (!getPricesFile("dat") && !getPricesFile("bak")) {
    env.boxes->error(this,
                     "The Tarnwick prices file is damaged or cannot be found. If you do not have a copy of the "
                     "file, please reinstall the Tarnwick software.");
    return false;
  }
  restoreSettings();
  changeSpinValues();
  if (!getPortfolioFile("portfolio.dat")) getPortfolioFile("portfolio.bak");
  refreshLists();
  return true;
}

bool TForm1::FormCloseQuery() {
  if (btnSave->isEnabled()) {
    switch (env.boxes->confirm(this, "Save changes?", true)) {
      case MessageBoxes::Answer::Cancel:
        return false;
      case MessageBoxes::Answer::Yes:
        if (!btnSaveClick()) return false;
        break;
      case MessageBoxes::Answer::No:
        break;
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
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(pendingOuterSize - frame);
    pendingOuterSize = QSize();
  }
}

void TForm1::btnExitClick() { close(); }

void TForm1::lstPenniesChange() { refreshLists(); }

}  // namespace tarnwick
