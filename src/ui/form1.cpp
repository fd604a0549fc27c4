#include "ui/form1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <chrono>

#include "core/download/arrived_days.h"
#include "core/download/up_to_date.h"
#include "core/store/price_text.h"
#include "feed/demo/demo_service.h"
#include "net/download_settings.h"
#include "places/environment_folder.h"
#include "ui/controls.h"
#include "ui/dialog_stacking.h"
#include "ui/download/download_form.h"
#include "ui/download/service_settings_dialog.h"
#include "ui/graph/graph_panel.h"
#include "ui/message_boxes.h"
#include "ui/shares/shares_panel.h"
#include "ui/sheets/averages/averages_sheet.h"
#include "ui/sheets/delisted/delisted_sheet.h"
#include "ui/sheets/highlow/highlow_sheet.h"
#include "ui/sheets/movers/movers_sheet.h"
#include "ui/sheets/portfolio/portfolio_sheet.h"
#include "ui/store_text.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/page_control.h"
#include "ui/window_frame.h"

namespace tarnwick {

namespace {
constexpr QSize DesignClientSize(839, 545);
constexpr QSize MinimumOuterSize(726, 400);
constexpr std::chrono::milliseconds NormalFrameWait(300);
}  // namespace

TForm1::TForm1(const FormEnvironment& environment, QWidget* parent)
    : QWidget(parent), env(environment), document_(environment.folder) {
  services_.window = this;
  services_.boxes = env.boxes;
  services_.help = &help_;
  services_.helpMode = [this] { return helpMode(); };
  services_.today = env.today;
  createControls();
  createParts();
  connectParts();
  document_.subscribe([this](DocumentChanges changes) {
    if (changes & (UnsavedChanged | DownloadingChanged)) updateButtons();
  });
  setMinimumSize(MinimumOuterSize);
  resize(DesignClientSize);
}

TForm1::~TForm1() = default;

void TForm1::createControls() {
  setObjectName("Form1");
  setWindowTitle(ApplicationName);
  setFont(windowFont());
  setProperty("helpContext", 40);

  btnUpdate = button(this, "btnUpdate", "&Update", {8, 24, 81, 25}, "Updates share prices", 50);
  btnSave = button(this, "btnSave", "&Save", {98, 24, 75, 25}, "Saves prices and portfolio", 70);
  btnSave->setEnabled(false);
  btnRevert = button(this, "btnRevert", "&Revert", {182, 24, 75, 25}, "Reverts to backup", 80);
  btnHelp = button(this, "btnHelp", "&Help", {424, 24, 75, 25}, "Displays Tarnwick help", 90);
  btnHint = place(new QToolButton(this), "btnHint", {504, 24, 23, 25},
                  "When pressed down, enables you to click a control to display specific help");
  btnHint->setText("?");
  btnHint->setCheckable(true);
  QFont bold = btnHint->font();
  bold.setBold(true);
  btnHint->setFont(bold);
  btnExit = button(this, "btnExit", "&Exit", {536, 24, 75, 25}, "Closes tarnwick", 100);
  for (QWidget* own : {static_cast<QWidget*>(btnHelp), static_cast<QWidget*>(btnExit), static_cast<QWidget*>(btnHint)})
    own->setProperty("ownHelp", true);

  PageControl2 = place(new PageControl(this), "PageControl2", {8, 72, 249, 425});

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  AddtoPortfolio = PopupMenu1->addAction("Add to Portfolio");
  AddtoPortfolio->setObjectName("AddtoPortfolio");
  AddtoPortfolio->setShortcut(QKeySequence("Ctrl+A"));
  Copytoclipboard1 = PopupMenu1->addAction("Copy to Clipboard");
  Copytoclipboard1->setObjectName("Copytoclipboard1");
  Copytoclipboard1->setShortcut(QKeySequence("Ctrl+C"));
  PopupMenu1->addSeparator();
  AdjustForSplit = PopupMenu1->addAction("Adjust for a Split...");
  AdjustForSplit->setObjectName("AdjustForSplit");

  // The price service's endpoints, the import of price history and another prices
  // folder: from the Update button's own menu, or their shortcuts anywhere in the window.
  UpdateMenu = new QMenu(this);
  UpdateMenu->setObjectName("UpdateMenu");
  ServiceSettings = UpdateMenu->addAction("Price Service Settings...");
  ServiceSettings->setObjectName("ServiceSettings");
  ServiceSettings->setShortcut(QKeySequence("Ctrl+Shift+P"));
  ImportHistory = UpdateMenu->addAction("Import Price History...");
  ImportHistory->setObjectName("ImportHistory");
  ImportHistory->setShortcut(QKeySequence("Ctrl+Shift+I"));
  OpenPricesFolder = UpdateMenu->addAction("Open Prices Folder...");
  OpenPricesFolder->setObjectName("OpenPricesFolder");
  OpenPricesFolder->setShortcut(QKeySequence("Ctrl+Shift+O"));
  for (QAction* action : {ServiceSettings, ImportHistory, OpenPricesFolder}) {
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
  }
  btnUpdate->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TForm1::createParts() {
  shares_ = new SharesPanel(this, document_);
  graph_ = new GraphPanel(this, document_, services_);
  averages_ = new AveragesSheet(document_, services_);
  movers_ = new MoversSheet(document_, services_);
  delisted_ = new DelistedSheet(document_, services_);
  portfolio_ = new PortfolioSheet(document_, services_);
  highLow_ = new HighLowSheet(document_, services_);
  PageControl2->addPage(averages_, "Averages");
  PageControl2->addPage(movers_, "Risers && Fallers");
  PageControl2->addPage(delisted_, "New && Delisted");
  PageControl2->addPage(portfolio_, "Portfolios");
  PageControl2->addPage(highLow_, "Highs && Lows");
  PageControl2->setCurrentIndex(3);
  // The top row in reading order: the search box stands between Revert and Help.
  setTabOrder(btnRevert, shares_->searchBox());
  setTabOrder(shares_->searchBox(), btnHelp);
  setTabOrder(btnHelp, btnHint);
  setTabOrder(btnHint, btnExit);
}

std::vector<Sheet*> TForm1::sheets() const { return {averages_, movers_, delisted_, portfolio_, highLow_}; }

void TForm1::connectParts() {
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  connect(btnRevert, &QPushButton::clicked, this, &TForm1::btnRevertClick);
  connect(btnUpdate, &QPushButton::clicked, this, &TForm1::btnUpdateClick);
  connect(btnHelp, &QPushButton::clicked, this, &TForm1::btnHelpClick);
  connect(btnHint, &QToolButton::clicked, this, &TForm1::btnHintClick);
  connect(btnExit, &QPushButton::clicked, this, &TForm1::btnExitClick);
  connect(AddtoPortfolio, &QAction::triggered, this, &TForm1::AddtoPortfolioClick);
  connect(AdjustForSplit, &QAction::triggered, this, &TForm1::AdjustForSplitClick);
  connect(Copytoclipboard1, &QAction::triggered, this, &TForm1::Copytoclipboard1Click);
  connect(ServiceSettings, &QAction::triggered, this, &TForm1::serviceSettingsClick);
  connect(ImportHistory, &QAction::triggered, this, &TForm1::importHistoryClick);
  connect(OpenPricesFolder, &QAction::triggered, this, &TForm1::openPricesFolderClick);
  connect(btnUpdate, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { UpdateMenu->exec(btnUpdate->mapToGlobal(at)); });
  for (ListBox* list : sharesMenuLists()) {
    list->addAction(AddtoPortfolio);
    list->addAction(Copytoclipboard1);
  }
  for (QAction* action : {AddtoPortfolio, Copytoclipboard1}) action->setShortcutContext(Qt::WidgetShortcut);
  // F1 opens the focused control's help; Ctrl+S saves as the Save button does, when it can.
  connect(new QShortcut(Qt::Key_F1, this), &QShortcut::activated, this, &TForm1::helpKey);
  connect(new QShortcut(Qt::CTRL | Qt::Key_S, this), &QShortcut::activated, btnSave, &QPushButton::click);
  connect(new QShortcut(Qt::SHIFT | Qt::Key_F10, this), &QShortcut::activated, this, &TForm1::menuKey);
  qApp->installEventFilter(this);

  connect(shares_, &SharesPanel::sharesListClicked, this, &TForm1::sharesListClicked);
  // A share is dragged into the portfolio table, so only while the table shows.
  shares_->allowDrag([this] { return PageControl2->currentPage() == portfolio_ && !helpMode(); });
  for (Sheet* sheet : sheets()) connect(sheet, &Sheet::shareChosen, shares_, &SharesPanel::updateRightControls);
  connect(PageControl2, &PageControl::currentChanged, this, &TForm1::sheetShown);
}

bool TForm1::FormCreate(FolderLock lock) {
  if (!claimFolder(env.folder, std::move(lock))) return false;
  // Every part fills itself once, from the one notice the start gives.
  const MarketDocument::NoticeBatch batch(document_);
  if (!useFolder(env.folder)) {
    env.boxes->error(this,
                     "The Tarnwick prices file is damaged or cannot be found. If you do not have a copy of the "
                     "file, please reinstall the Tarnwick software.");
    return false;
  }
  restoreSettings();
  document_.showPortfolio(1);
  return true;
}

bool TForm1::FormCloseQuery() {
  if (document_.unsaved() && document_.readOnly()) {
    if (!closeReadOnly()) return false;
  } else if (document_.unsaved()) {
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

// The window opens centred on its screen at its restored (or design) size. A stored size
// and the minimum are outer sizes, so they become client sizes less the window frame. A
// window manager makes the frame known only once it has framed the shown window, which
// may be after the first show: until then the frame counts as none, and the window is
// placed again as soon as it is known. A window opened maximised keeps its stored size
// for when the user restores it, and is placed then, in the frame it has then.
void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (placement_ == Placement::NotYet) placeOnScreen();
}

bool TForm1::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (placement_ == Placement::FrameUnknown && !windowFrame(*this).isNull()) placeOnScreen();
  if (placement_ == Placement::Restoring && windowFrame(*this) != maximisedFrame_) placeOnScreen();
  if (event->type() == QEvent::WindowStateChange && placement_ == Placement::Framed && !maximisedOrFullScreen() &&
      pendingOuterSize.isValid())
    awaitNormalFrame();
  return handled;
}

// A window manager may say that the window is no longer maximised before it has put the
// normal frame round it, so the window is placed once the frame has changed, or after a
// moment when it stays as it was.
void TForm1::awaitNormalFrame() {
  placement_ = Placement::Restoring;
  maximisedFrame_ = windowFrame(*this);
  QTimer::singleShot(NormalFrameWait, this, [this] {
    if (placement_ == Placement::Restoring) placeOnScreen();
  });
}

bool TForm1::maximisedOrFullScreen() const { return windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen); }

void TForm1::placeOnScreen() {
  const QMargins margins = windowFrame(*this);
  const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
  placement_ = frame.isNull() ? Placement::FrameUnknown : Placement::Framed;
  setMinimumSize(MinimumOuterSize - frame);
  const bool normal = !maximisedOrFullScreen();
  if (normal && pendingOuterSize.isValid()) resize(pendingOuterSize - frame);
  if (normal && placement_ == Placement::Framed) {
    pendingOuterSize = QSize();
    normalFrame_ = margins;
  }
  FormResize();  // the layout follows the outer size, which a frame made known changes
  if (!normal || !screen()) return;
  // Placed by its client area, which does not depend on how up to date the widget's own
  // idea of its frame is.
  const QSize outer = size() + frame;
  const QPoint outerTopLeft = screen()->availableGeometry().center() - QPoint(outer.width() / 2, outer.height() / 2);
  setGeometry(QRect(outerTopLeft + QPoint(margins.left(), margins.top()), size()));
}

// A share chosen in the Shares list is selected in the lists of the sheet shown.
void TForm1::sharesListClicked() {
  if (auto* sheet = qobject_cast<Sheet*>(PageControl2->currentPage())) sheet->autoSelect();
}

void TForm1::sheetShown() {
  if (auto* sheet = qobject_cast<Sheet*>(PageControl2->currentPage())) sheet->sheetShown();
}

void TForm1::updateButtons() {
  const bool downloading = document_.downloading();
  btnSave->setEnabled(!downloading && document_.unsaved());
  btnRevert->setEnabled(!downloading);
  btnUpdate->setEnabled(!downloading);
  ImportHistory->setEnabled(!downloading);
  OpenPricesFolder->setEnabled(!downloading);
}

// Writes what has unsaved changes; a failure is shown with the system's message and
// changes nothing.
bool TForm1::btnSaveClick() { return saveShowingFailure(document_, *env.boxes, this); }

// With unsaved changes Revert goes back to the last-saved files; without, to the backups.
void TForm1::btnRevertClick() {
  if (document_.revertTarget() == RevertTarget::LastSaved) {
    if (helpMode()) return;
    if (env.boxes->confirm(this, "Are you sure you want to revert to the last-saved version?") !=
        MessageBoxes::Answer::Yes)
      return;
  } else if (document_.readOnly()) {
    // The backup taken back is meant to be saved as the current file, which cannot be here.
    env.boxes->error(this, "The backup cannot be made the current file in this window.\n\n" +
                               QString::fromStdString(document_.readOnlyReason()));
    return;
  } else if (env.boxes->confirm(this,
                                "Are you sure you want to revert to the backup (the version before the "
                                "last-saved version)?") != MessageBoxes::Answer::Yes) {
    return;
  }
  // The share shown before stays shown if the reverted store holds it; the market average
  // stays shown as it is, which the refilled Shares list shows.
  const ShownShare shown = document_.shown();
  if (!document_.revert()) {
    env.boxes->error(this, "This file is damaged or cannot be found.");
    return;
  }
  if (!shown.marketAverage) shares_->chooseInList(shown.name);
}

// Fetches the market days after the latest stored one, into a copy of the store; one
// download at a time, and nothing may change or write the prices meanwhile.
void TForm1::btnUpdateClick() {
  const CalendarDate today = env.today();
  if (pricesUpToDate(document_.store().DayDates[DayCount - 1], today)) {
    env.boxes->inform(this, UpToDateMessage);  // nothing went wrong: there is nothing to fetch
    return;
  }
  if (!demoServiceProblem_.isEmpty()) {
    const QString why =
        "The demo market's price service could not start on this computer, so Update cannot fetch its days: ";
    env.boxes->error(this, why + demoServiceProblem_);
    return;
  }
  auto* dialog = new TfrmDownload(downloadEndpoints(), document_.store(), today, this);
  document_.setDownloading(true);
  connect(dialog, &TfrmDownload::downloadEnded, this,
          [this, dialog](DownloadEnd end, const QString& message) { downloadEnded(dialog, end, message); });
  dialog->downloadPrices();
}

DownloadEndpoints TForm1::downloadEndpoints() const {
  const auto open = [this] { return openSettings(); };
  if (demoService_) return localServiceEndpoints(demoService_->pricePort(), demoService_->webPort(), open);
  return endpointsFromSettings(open);
}

// A download that ended well is taken over in one step and the window follows it, and
// then says which days arrived; after a failure or Cancel the prices are exactly as they
// were. A failure names the servers tried and offers their settings.
void TForm1::downloadEnded(TfrmDownload* dialog, DownloadEnd end, const QString& message) {
  document_.setDownloading(false);
  if (end == DownloadEnd::Success) {
    const MarketDate latestBefore = document_.store().DayDates[DayCount - 1];
    const DownloadSplits splits = dialog->splits();
    const std::vector<std::string> holdings =
        document_.commitDownload(dialog->takeStore(), dialog->report().removed, splits.applied);
    std::string text = arrivedDaysText(arrivedDays(document_.store(), latestBefore));
    const std::vector<std::string> alerts = alerts::eveningAlertLines(document_.fireAlerts(latestBefore));
    for (const std::vector<std::string>& lines : {downloadSplitsLines(splits), holdings, alerts})
      for (const std::string& line : lines) text += "\n" + line;
    const QString arrived = toQt(text);
    // Told once the dialog, which stays on top while the lists are rebuilt, has gone.
    QTimer::singleShot(0, this, [this, arrived] { env.boxes->inform(this, arrived); });
  }
  if (end == DownloadEnd::ConnectionFailed || end == DownloadEnd::DamagedData) {
    if (env.boxes->errorOffering(this, message + "\n\n" + dialog->triedServersText(), ServiceSettings->text()))
      serviceSettingsClick();
  } else if (end == DownloadEnd::NotYetAvailable && demoService_) {
    // The demo's service never gets another day, so "not yet" would be no answer.
    env.boxes->inform(this, "The demo market has every market day its price service holds, up to " +
                                QString::fromStdString(marketDateText(document_.store().DayDates[DayCount - 1])) +
                                ": a demo market is made a few market days behind, and gets no days after those.");
  } else if (end == DownloadEnd::UpToDate || end == DownloadEnd::NotYetAvailable) {
    if (!message.isEmpty()) env.boxes->inform(this, message);  // nothing new yet is no failure
  } else if (!message.isEmpty()) {
    env.boxes->error(this, message);
  }
}

void TForm1::serviceSettingsClick() {
  ServiceSettingsDialog dialog([this] { return openSettings(); }, this);
  openAboveWindowsOnTop(&dialog);
  dialog.exec();
}

void TForm1::btnExitClick() { close(); }

}  // namespace tarnwick
