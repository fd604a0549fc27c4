#include "ui/main_window.h"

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
#include "notify/alerts_notification.h"
#include "places/environment_folder.h"
#include "ui/controls.h"
#include "ui/dialog_stacking.h"
#include "ui/download/download_dialog.h"
#include "ui/download/service_settings_dialog.h"
#include "ui/graph/graph_panel.h"
#include "ui/help/help_topics.h"
#include "ui/message_boxes.h"
#include "ui/shares/shares_panel.h"
#include "ui/sheets/alerts/alerts_sheet.h"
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

MainWindow::MainWindow(const WindowEnvironment& environment, QWidget* parent)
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

MainWindow::~MainWindow() = default;

void MainWindow::createControls() {
  setObjectName("mainWindow");
  setWindowTitle(ApplicationName);
  setFont(windowFont());
  setProperty("helpContext", HelpTopic::Window);

  btnUpdate = button(this, "btnUpdate", "&Update", {8, 24, 81, 25}, "Updates share prices", HelpTopic::Update);
  btnSave = button(this, "btnSave", "&Save", {98, 24, 75, 25}, "Saves prices and portfolio", HelpTopic::Save);
  btnSave->setEnabled(false);
  btnRevert = button(this, "btnRevert", "&Revert", {182, 24, 75, 25}, "Reverts to backup", HelpTopic::Revert);
  btnHelp = button(this, "btnHelp", "&Help", {424, 24, 75, 25}, "Displays Tarnwick help", HelpTopic::Help);
  btnHint = place(new QToolButton(this), "btnHint", {504, 24, 23, 25},
                  "When pressed down, enables you to click a control to display specific help");
  btnHint->setText("?");
  btnHint->setCheckable(true);
  QFont bold = btnHint->font();
  bold.setBold(true);
  btnHint->setFont(bold);
  btnExit = button(this, "btnExit", "&Exit", {536, 24, 75, 25}, "Closes tarnwick", HelpTopic::Exit);
  for (QWidget* own : {static_cast<QWidget*>(btnHelp), static_cast<QWidget*>(btnExit), static_cast<QWidget*>(btnHint)})
    own->setProperty("ownHelp", true);

  sheetTabs = place(new PageControl(this), "sheetTabs", {8, 72, 249, 425});

  shareMenu = new QMenu(this);
  shareMenu->setObjectName("shareMenu");
  addToPortfolioAction = shareMenu->addAction("Add to Portfolio");
  addToPortfolioAction->setObjectName("addToPortfolioAction");
  addToPortfolioAction->setShortcut(QKeySequence("Ctrl+A"));
  copyToClipboardAction = shareMenu->addAction("Copy to Clipboard");
  copyToClipboardAction->setObjectName("copyToClipboardAction");
  copyToClipboardAction->setShortcut(QKeySequence("Ctrl+C"));
  shareMenu->addSeparator();
  adjustForSplitAction = shareMenu->addAction("Adjust for a Split...");
  adjustForSplitAction->setObjectName("adjustForSplitAction");
  alertMeWhenAction = shareMenu->addAction("Alert Me When...");
  alertMeWhenAction->setObjectName("alertMeWhenAction");

  // The price service's endpoints, the import of price history, another prices folder and
  // the alert rules: from the Update button's own menu, or their shortcuts anywhere in the
  // window.
  updateMenu = new QMenu(this);
  updateMenu->setObjectName("updateMenu");
  serviceSettingsAction = updateMenu->addAction("Price Service Settings...");
  serviceSettingsAction->setObjectName("serviceSettingsAction");
  serviceSettingsAction->setShortcut(QKeySequence("Ctrl+Shift+P"));
  importHistoryAction = updateMenu->addAction("Import Price History...");
  importHistoryAction->setObjectName("importHistoryAction");
  importHistoryAction->setShortcut(QKeySequence("Ctrl+Shift+I"));
  openPricesFolderAction = updateMenu->addAction("Open Prices Folder...");
  openPricesFolderAction->setObjectName("openPricesFolderAction");
  openPricesFolderAction->setShortcut(QKeySequence("Ctrl+Shift+O"));
  updateMenu->addSeparator();
  alertRulesAction = updateMenu->addAction("Alert Rules...");
  alertRulesAction->setObjectName("alertRulesAction");
  alertRulesAction->setShortcut(QKeySequence("Ctrl+Shift+A"));
  for (QAction* action : {serviceSettingsAction, importHistoryAction, openPricesFolderAction, alertRulesAction}) {
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
  }
  btnUpdate->setContextMenuPolicy(Qt::CustomContextMenu);
}

void MainWindow::createParts() {
  shares_ = new SharesPanel(this, document_);
  graph_ = new GraphPanel(this, document_, services_);
  averages_ = new AveragesSheet(document_, services_);
  movers_ = new MoversSheet(document_, services_);
  delisted_ = new DelistedSheet(document_, services_);
  portfolio_ = new PortfolioSheet(document_, services_);
  highLow_ = new HighLowSheet(document_, services_);
  alerts_ = new AlertsSheet(document_, services_);
  sheetTabs->addPage(averages_, "Averages");
  sheetTabs->addPage(movers_, "Risers && Fallers");
  sheetTabs->addPage(delisted_, "New && Delisted");
  sheetTabs->addPage(portfolio_, "Portfolios");
  sheetTabs->addPage(highLow_, "Highs && Lows");
  sheetTabs->addPage(alerts_, "Alerts");
  sheetTabs->setCurrentIndex(3);
  // The top row in reading order: the search box stands between Revert and Help.
  setTabOrder(btnRevert, shares_->searchBox());
  setTabOrder(shares_->searchBox(), btnHelp);
  setTabOrder(btnHelp, btnHint);
  setTabOrder(btnHint, btnExit);
}

std::vector<Sheet*> MainWindow::sheets() const {
  return {averages_, movers_, delisted_, portfolio_, highLow_, alerts_};
}

void MainWindow::connectParts() {
  connect(btnSave, &QPushButton::clicked, this, [this] { saveChanges(); });
  connect(btnRevert, &QPushButton::clicked, this, &MainWindow::revertChanges);
  connect(btnUpdate, &QPushButton::clicked, this, &MainWindow::updatePrices);
  connect(btnHelp, &QPushButton::clicked, this, &MainWindow::showHelpContents);
  connect(btnHint, &QToolButton::clicked, this, &MainWindow::toggleHelpMode);
  connect(btnExit, &QPushButton::clicked, this, &MainWindow::closeWindow);
  connect(addToPortfolioAction, &QAction::triggered, this, &MainWindow::addToPortfolio);
  connect(adjustForSplitAction, &QAction::triggered, this, &MainWindow::adjustShareForSplit);
  connect(copyToClipboardAction, &QAction::triggered, this, &MainWindow::copyListToClipboard);
  connect(alertMeWhenAction, &QAction::triggered, this, &MainWindow::alertMeWhen);
  connect(alertRulesAction, &QAction::triggered, this, &MainWindow::alertRulesClick);
  connect(serviceSettingsAction, &QAction::triggered, this, &MainWindow::serviceSettingsClick);
  connect(importHistoryAction, &QAction::triggered, this, &MainWindow::importHistoryClick);
  connect(openPricesFolderAction, &QAction::triggered, this, &MainWindow::openPricesFolderClick);
  connect(btnUpdate, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { updateMenu->exec(btnUpdate->mapToGlobal(at)); });
  for (ListBox* list : sharesMenuLists()) {
    list->addAction(addToPortfolioAction);
    list->addAction(copyToClipboardAction);
  }
  for (QAction* action : {addToPortfolioAction, copyToClipboardAction}) action->setShortcutContext(Qt::WidgetShortcut);
  // F1 opens the focused control's help; Ctrl+S saves as the Save button does, when it can.
  connect(new QShortcut(Qt::Key_F1, this), &QShortcut::activated, this, &MainWindow::helpKey);
  connect(new QShortcut(Qt::CTRL | Qt::Key_S, this), &QShortcut::activated, btnSave, &QPushButton::click);
  connect(new QShortcut(Qt::SHIFT | Qt::Key_F10, this), &QShortcut::activated, this, &MainWindow::menuKey);
  qApp->installEventFilter(this);

  connect(shares_, &SharesPanel::sharesListClicked, this, &MainWindow::sharesListClicked);
  // A share is dragged into the portfolio table, so only while the table shows.
  shares_->allowDrag([this] { return sheetTabs->currentPage() == portfolio_ && !helpMode(); });
  for (Sheet* sheet : sheets()) connect(sheet, &Sheet::shareChosen, shares_, &SharesPanel::updateRightControls);
  connect(sheetTabs, &PageControl::currentChanged, this, &MainWindow::sheetShown);
}

bool MainWindow::startUp(FolderLock lock) {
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

bool MainWindow::mayClose() {
  if (document_.unsaved() && document_.readOnly()) {
    if (!closeReadOnly()) return false;
  } else if (document_.unsaved()) {
    switch (env.boxes->confirm(this, "Save changes?", true)) {
      case MessageBoxes::Answer::Cancel:
        return false;
      case MessageBoxes::Answer::Yes:
        if (!saveChanges()) return false;
        break;
      case MessageBoxes::Answer::No:
        break;
    }
  }
  writeSettings();
  return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (mayClose())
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
void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (placement_ == Placement::NotYet) placeOnScreen();
}

bool MainWindow::event(QEvent* event) {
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
void MainWindow::awaitNormalFrame() {
  placement_ = Placement::Restoring;
  maximisedFrame_ = windowFrame(*this);
  QTimer::singleShot(NormalFrameWait, this, [this] {
    if (placement_ == Placement::Restoring) placeOnScreen();
  });
}

bool MainWindow::maximisedOrFullScreen() const { return windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen); }

void MainWindow::placeOnScreen() {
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
  layOutWindow();  // the layout follows the outer size, which a frame made known changes
  if (!normal || !screen()) return;
  // Placed by its client area, which does not depend on how up to date the widget's own
  // idea of its frame is.
  const QSize outer = size() + frame;
  const QPoint outerTopLeft = screen()->availableGeometry().center() - QPoint(outer.width() / 2, outer.height() / 2);
  setGeometry(QRect(outerTopLeft + QPoint(margins.left(), margins.top()), size()));
}

// A share chosen in the Shares list is selected in the lists of the sheet shown.
void MainWindow::sharesListClicked() {
  if (auto* sheet = qobject_cast<Sheet*>(sheetTabs->currentPage())) sheet->autoSelect();
}

void MainWindow::sheetShown() {
  if (auto* sheet = qobject_cast<Sheet*>(sheetTabs->currentPage())) sheet->sheetShown();
}

void MainWindow::updateButtons() {
  const bool downloading = document_.downloading();
  btnSave->setEnabled(!downloading && document_.unsaved());
  btnRevert->setEnabled(!downloading);
  btnUpdate->setEnabled(!downloading);
  importHistoryAction->setEnabled(!downloading);
  openPricesFolderAction->setEnabled(!downloading);
}

// Writes what has unsaved changes; a failure is shown with the system's message and
// changes nothing.
bool MainWindow::saveChanges() { return saveShowingFailure(document_, *env.boxes, this); }

// With unsaved changes Revert goes back to the last-saved files; without, to the backups.
void MainWindow::revertChanges() {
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
void MainWindow::updatePrices() {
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
  auto* dialog = new DownloadDialog(downloadEndpoints(), document_.store(), today, this);
  document_.setDownloading(true);
  connect(dialog, &DownloadDialog::downloadEnded, this,
          [this, dialog](DownloadEnd end, const QString& message) { downloadEnded(dialog, end, message); });
  dialog->downloadPrices();
}

DownloadEndpoints MainWindow::downloadEndpoints() const {
  const auto open = [this] { return openSettings(); };
  if (demoService_) return localServiceEndpoints(demoService_->pricePort(), demoService_->webPort(), open);
  return endpointsFromSettings(open);
}

// A download that ended well is taken over in one step and the window follows it, and
// then says which days arrived; after a failure or Cancel the prices are exactly as they
// were. A failure names the servers tried and offers their settings.
void MainWindow::downloadEnded(DownloadDialog* dialog, DownloadEnd end, const QString& message) {
  document_.setDownloading(false);
  if (end == DownloadEnd::Success) {
    const MarketDate latestBefore = document_.store().DayDates[DayCount - 1];
    const DownloadSplits splits = dialog->splits();
    const std::vector<std::string> holdings =
        document_.commitDownload(dialog->takeStore(), dialog->report().removed, splits.applied);
    std::string text = arrivedDaysText(arrivedDays(document_.store(), latestBefore));
    const alerts::EveningAlerts fired = document_.fireAlerts(latestBefore);
    const std::vector<std::string> alerts = alerts::eveningAlertLines(fired);
    for (const std::vector<std::string>& lines : {downloadSplitsLines(splits), holdings, alerts})
      for (const std::string& line : lines) text += "\n" + line;
    const QString arrived = toQt(text);
    // Told once the dialog, which stays on top while the lists are rebuilt, has gone.
    QTimer::singleShot(0, this, [this, arrived] { env.boxes->inform(this, arrived); });
    // One notification for the alerts new to the log, which no other run has told.
    if (!fired.fired.empty())
      env.notifyDesktop(notify::alertsNotification(fired.fired, document_.store().DayDates[DayCount - 1]));
  }
  if (end == DownloadEnd::ConnectionFailed || end == DownloadEnd::DamagedData) {
    if (env.boxes->errorOffering(this, message + "\n\n" + dialog->triedServersText(), serviceSettingsAction->text()))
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

void MainWindow::serviceSettingsClick() {
  ServiceSettingsDialog dialog([this] { return openSettings(); }, this);
  openAboveWindowsOnTop(&dialog);
  dialog.exec();
}

void MainWindow::closeWindow() { close(); }

}  // namespace tarnwick
