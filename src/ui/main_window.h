// The main window: a thin frame that builds the window's parts and connects them.
//
//   MarketDocument  (core)  the prices, the portfolio shown, unsaved changes, the verbs
//   SharesPanel     search, scope and the Shares list; the share shown
//   GraphPanel      title, price row, graph, months, grid and legend
//   the sheets      Averages, Risers & Fallers, New & Delisted, Portfolios, Highs & Lows,
//                   Alerts
//   DownloadDialog    the download dialog, working on a copy of the store
//
// The frame itself owns the buttons along the top (Update, Save, Revert, Help, "?",
// Exit), the Update button's menu (the price service's settings, the import of price
// history, another prices folder, the alert rules), the folder it works in (with its lock, or without it
// the read-only state of the document, and the demo market's own price service), the
// page control, the lists' context menu and the settings file. The parts read and change
// the data only through the document, and tell each other of a chosen share, changed
// averages or a changed store by signals the frame connects.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/document/market_document.h"
#include "core/text/calendar.h"
#include "notify/desktop_notification.h"
#include "places/folder_lock.h"
#include "ui/help/help_system.h"
#include "ui/window_part.h"

class QAction;
class QMenu;
class QPushButton;
class QSettings;
class QToolButton;

namespace tarnwick {

class AlertsSheet;
class AveragesSheet;
class DelistedSheet;
class GraphPanel;
class HighLowSheet;
class ListBox;
class MessageBoxes;
class MoversSheet;
class PageControl;
class PortfolioSheet;
class SharesPanel;
class Sheet;
class DownloadDialog;
enum class DownloadEnd;
struct DownloadEndpoints;
namespace demo {
class DemoService;
}

// What the window is given from outside: the working folder of its files, where its
// settings live, how it asks the user, and its clock.
struct WindowEnvironment {
  std::filesystem::path folder;  // holds "tarnwick.dat" and the portfolios at the start
  QString settingsFile;          // an INI file; empty for the user's own settings
  MessageBoxes* boxes = nullptr;
  // Today's local date, asked whenever the window needs it (whether Update has anything
  // to fetch, the days it asks for, a holding bought today, the movers' dates).
  std::function<CalendarDate()> today = localToday;
  // Shows the alerts an Update fired outside the window too, as a desktop notification
  // (nothing, without a session bus); tests give their own.
  std::function<void(const notify::DesktopNotification&)> notifyDesktop = [](const notify::DesktopNotification& n) {
    notify::sendDesktopNotification(n);
  };
};

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(const WindowEnvironment& environment, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Start-up: takes the folder's lock, loads the prices, restores the settings, fills the
  // lists. `lock` is the folder's lock when the caller holds it already (the first run
  // writes the folder before there is a window); otherwise it is taken here. When another
  // program holds it, the user may open the folder read-only or quit. False when the user
  // chose to quit or no prices file could be loaded; the program must end.
  bool startUp(FolderLock lock = {});
  // Close: offers to save unsaved changes and writes the settings. False keeps the
  // window open.
  bool mayClose();

  const MarketDocument& document() const { return document_; }
  const HelpSystem& help() const { return help_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void createControls();
  void createParts();
  void connectParts();
  std::vector<Sheet*> sheets() const;

  void sharesListClicked();
  void sheetShown();
  // The buttons that show the document's state: Save while anything is unsaved, and
  // nothing that changes or writes the prices while a download runs.
  void updateButtons();

  // The window writes its folder only while it holds the folder's lock. Without it, as
  // the user chose or as the folder cannot be written, the document is read-only and the
  // title says so. False when the user chose to quit.
  bool claimFolder(const std::filesystem::path& folder, FolderLock lock);
  void openReadOnly(const QString& reason);
  // Closing a read-only window with changes asks only whether to drop them.
  bool closeReadOnly();

  // The prices file and the download.
  bool saveChanges();
  void revertChanges();
  void updatePrices();
  void downloadEnded(DownloadDialog* dialog, DownloadEnd end, const QString& message);
  void serviceSettingsClick();
  // Price history imported into the prices open, taken over as one unsaved change.
  void importHistoryClick();
  // Where Update fetches from: the demo market's own service while the demo is open,
  // else the service the settings name.
  DownloadEndpoints downloadEndpoints() const;

  // The folder of the files (main_window_folder.cpp).
  // Works on the files of `folder` from now on: the one place where the window's folder
  // changes, at the start and when another is opened. False, with everything as it was,
  // when its prices do not read.
  bool useFolder(const std::filesystem::path& folder);
  // A demo market's Update is served by the demo's own price service, which runs while
  // the window has its folder open.
  void startDemoService(const std::filesystem::path& folder);
  void showFolderInTitle();
  // Asks for a folder holding a prices file and opens it, once its unsaved changes are
  // saved or dropped; the next start opens it again.
  void openPricesFolderClick();

  // The window's own behaviour.
  void layOutWindow();
  void placeOnScreen();
  void awaitNormalFrame();
  bool maximisedOrFullScreen() const;
  // The outer size the window has, or comes back to when the user restores it from
  // maximised.
  QSize normalOuterSize() const;
  void showHelpContents();
  void toggleHelpMode();
  void closeWindow();
  bool helpMode() const;
  // The help topic help mode shows for a control, and whether as a pop-up.
  struct HelpRequest {
    int context;
    bool popup;
  };
  HelpRequest helpFor(QWidget* control) const;
  void helpPress(QWidget* pressed, const QPoint& globalPos);
  void helpKey();
  void menuKey();
  void showSharesMenu(ListBox* list, const QPoint& globalPos);
  std::vector<ListBox*> sharesMenuLists() const;
  ListBox* menuList() const;
  void addToPortfolio();
  void adjustShareForSplit();
  void copyListToClipboard();

  // The alert rules (main_window_alerts.cpp): the dialog that edits them, from the Update
  // button's menu, and from a share's menu with its builder set to that share.
  void alertRulesClick();
  void alertMeWhen();
  void editAlertRules(const std::string& share);

  // Settings.
  std::unique_ptr<QSettings> openSettings() const;
  void restoreSettings();
  void writeSettings();

  WindowEnvironment env;
  FolderLock folderLock_;  // held for as long as the window lives, unless read-only
  MarketDocument document_;
  HelpSystem help_{this};
  PartServices services_;

  QPushButton *btnUpdate, *btnSave, *btnRevert, *btnHelp, *btnExit;
  QToolButton* btnHint;
  PageControl* sheetTabs;
  QMenu* shareMenu;
  QAction *addToPortfolioAction, *copyToClipboardAction, *adjustForSplitAction, *alertMeWhenAction;
  QMenu* updateMenu;
  QAction *serviceSettingsAction, *importHistoryAction, *openPricesFolderAction, *alertRulesAction;

  SharesPanel* shares_;
  GraphPanel* graph_;
  AveragesSheet* averages_;
  MoversSheet* movers_;
  DelistedSheet* delisted_;
  PortfolioSheet* portfolio_;
  HighLowSheet* highLow_;
  AlertsSheet* alerts_;

  // The demo market's price service, while the folder open is the demo's; why it could not
  // start, when it could not.
  std::unique_ptr<demo::DemoService> demoService_;
  QString demoServiceProblem_;
  ListBox* menuSource = nullptr;  // the list whose context menu is open
  std::pair<quint64, QPoint> lastLeftPress;
  // The pop-up of a help-mode press, shown once the press is released.
  std::optional<std::pair<int, QPoint>> pendingPopup;
  QSize pendingOuterSize;  // a stored outer size, applied once the frame is known and the window is not maximised
  QMargins normalFrame_;   // the frame around the window when it was last placed neither maximised nor full screen
  // Sized and centred at the first show, and again once the window manager has made the
  // frame known; opened maximised, once the user has restored it and it has its normal frame.
  enum class Placement { NotYet, FrameUnknown, Framed, Restoring };
  Placement placement_ = Placement::NotYet;
  QMargins maximisedFrame_;  // the frame while Restoring, until the window manager changes it
};

}  // namespace tarnwick
