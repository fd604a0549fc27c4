// The window's claim on its market folder: it writes the folder only while it holds the
// folder's lock, so that no other window or tool saves over what it saves, nor it over
// theirs. When another program has the folder open, the user may look at it read-only or
// quit; a folder that cannot be written opens read-only, and the user is told why. A
// read-only window works as any other, but its document writes nothing.
#include <QPushButton>

#include "ui/main_window.h"
#include "ui/message_boxes.h"

namespace tarnwick {

namespace {

constexpr const char* ProgramName = "tarnwick";

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

bool MainWindow::claimFolder(const std::filesystem::path& folder, FolderLock lock) {
  if (!lock.held()) lock = FolderLock::take(folder, ProgramName);
  const QString shown = text(lock.folder().string());
  switch (lock.status()) {
    case FolderLock::Status::Held:
      folderLock_ = std::move(lock);
      return true;
    case FolderLock::Status::LockedElsewhere: {
      const QString holder = lock.holder().empty() ? "another program" : text(lock.holder());
      if (!env.boxes->offer(this,
                            text(lock.refusal()) + ", which may change its files.\n\nOpen it read-only to look at it "
                                                   "here: nothing can be saved in this window. Or quit, and open it "
                                                   "again once the other has closed it.",
                            "Open &Read-Only", "&Quit"))
        return false;
      openReadOnly("This window opened " + shown + " read-only, as " + holder +
                   " had it open: nothing can be saved here. To save changes, close this window and open the "
                   "folder again once the other has closed it.");
      return true;
    }
    default: {
      const QString reason = shown + " cannot be written (" + text(lock.refusal()) +
                             "), so this window has opened it read-only: nothing can be saved here.";
      env.boxes->inform(this, reason);
      openReadOnly(reason);
      return true;
    }
  }
}

void MainWindow::openReadOnly(const QString& reason) {
  document_.setReadOnly(reason.toStdString());
  btnSave->setToolTip("Nothing can be saved: this window is read-only");
}

bool MainWindow::closeReadOnly() {
  return env.boxes->confirm(this,
                            "The changes made in this window cannot be saved, as it is read-only.\n\nClose it and "
                            "drop them?") == MessageBoxes::Answer::Yes;
}

}  // namespace tarnwick
