// The Alerts sheet: the alerts the folder's rules fired, as its "alerts.log" holds them,
// newest first. The log is read again after an Update logs alerts, when the window moves
// to another folder, and whenever the file changes on disk, as when another program
// (tarnwick-update, say) writes it while the window is open. Choosing an alert shows its
// share.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/alerts/alert_log.h"
#include "ui/sheets/sheet.h"

class QFileSystemWatcher;
class QLabel;
class QListWidget;
class QTimer;

namespace tarnwick {

class AlertsSheet : public Sheet {
  Q_OBJECT

 public:
  AlertsSheet(MarketDocument& document, const PartServices& services);

  // Keeps the alert chosen while it is of the share shown, else chooses the newest alert
  // of that share, or none.
  void autoSelect() override;

 protected:
  void documentChanged(DocumentChanges changes) override;

 private:
  void createControls();
  std::filesystem::path logPath() const;
  // Watches the folder (the log may be replaced whole or made anew) and the log itself
  // (another program may append to it).
  void watchFolder();
  void logTouched();
  // Reads the log and lists it, unless it is as it was when last listed.
  void showLog();
  // Lists the log last read, keeping the alert chosen where it still holds it, else
  // choosing the shown share's newest.
  void fillList();
  void alertChosen(int row);
  void selectRow(int row);
  // What the chosen alert says in full, or how to make rules while there are no alerts.
  void showDetail();

  QLabel* lblAlerts;
  QListWidget* lstAlerts;
  QLabel* lblAlertDetail;
  QFileSystemWatcher* watcher_;
  QTimer* rereadDelay_;
  bool logUnreadable_ = false;  // the folder holds a log that cannot be read
  std::string logText_;         // the log as last listed
  alerts::AlertLog log_;
};

}  // namespace tarnwick
