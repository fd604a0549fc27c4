// The folder the window works in: its prices and portfolios, its name in the title, the
// demo market's own price service while the folder is the demo's, and Open Prices
// Folder..., which moves the window to another folder and keeps it for the next start.
#include <QDir>
#include <QSettings>
#include <stdexcept>

#include "feed/demo/demo_mark.h"
#include "feed/demo/demo_service.h"
#include "places/environment_folder.h"
#include "places/prices_folder.h"
#include "ui/main_window.h"
#include "ui/message_boxes.h"
#include "ui/prices_folder_chooser.h"
#include "ui/sheets/delisted/delisted_sheet.h"
#include "ui/sheets/portfolio/portfolio_sheet.h"

namespace tarnwick {

namespace {

// The folder as the user knows it: their home folder as "~".
QString shownFolder(const std::filesystem::path& folder) {
  const QString path = QDir::cleanPath(QString::fromStdString(folder.string()));
  const QString home = QDir::homePath();
  if (path == home) return "~";
  if (home != "/" && path.startsWith(home + '/')) return '~' + path.mid(home.size());
  return path;
}

}  // namespace

bool MainWindow::useFolder(const std::filesystem::path& folder) {
  if (!document_.openFolder(folder)) return false;
  demoService_.reset();
  demoServiceProblem_.clear();
  if (demo::isDemoFolder(folder)) startDemoService(folder);
  showFolderInTitle();
  return true;
}

void MainWindow::startDemoService(const std::filesystem::path& folder) {
  try {
    demoService_ = std::make_unique<demo::DemoService>(folder);
  } catch (const std::runtime_error& error) {
    demoServiceProblem_ = QString::fromStdString(error.what());
  }
}

// "Tarnwick - ~/market", and for the demo market whether its service runs here.
void MainWindow::showFolderInTitle() {
  QString title = QString(ApplicationName) + " - " + shownFolder(document_.folder());
  if (demoService_)
    title += " (demo market, served on this computer)";
  else if (!demoServiceProblem_.isEmpty())
    title += " (demo market, its price service not started)";
  if (document_.readOnly()) title += " (read-only)";
  setWindowTitle(title);
}

// Not while a download runs (the action is disabled then), as the download would end in
// a store of the folder before. A folder without prices is refused before anything is
// asked; the unsaved changes of the folder open are then saved or dropped as on leaving
// a portfolio, Cancel staying where it is.
void MainWindow::openPricesFolderClick() {
  const auto chosen = choosePricesFolder(this, QString::fromStdString(document_.folder().string()));
  if (!chosen) return;
  if (!chosen->refusal.isEmpty()) return env.boxes->error(this, chosen->refusal);
  if (document_.unsaved()) {
    const MessageBoxes::Answer answer = env.boxes->confirm(this, "Save changes?", true);
    if (answer == MessageBoxes::Answer::Cancel || (answer == MessageBoxes::Answer::Yes && !saveChanges())) return;
  }
  // The window moves only to a folder it can be the one writer of.
  FolderLock lock = FolderLock::take(chosen->folder, "tarnwick");
  if (!lock.held()) {
    env.boxes->error(this, QString::fromStdString(lock.refusal()) +
                               ". Close it there first, or start another Tarnwick window on it to look at it "
                               "read-only.");
    return;
  }
  if (!useFolder(chosen->folder)) {
    env.boxes->error(this, "The prices file in " + QString::fromStdString(chosen->folder.string()) +
                               " is damaged and cannot be read, nor can its backup.");
    return;
  }
  folderLock_ = std::move(lock);
  document_.setReadOnly({});
  showFolderInTitle();
  rememberPricesFolder(*openSettings(), chosen->folder);
}

}  // namespace tarnwick
