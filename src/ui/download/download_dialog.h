// The download dialog: a line of progress, whom it is talking to and for how long it has
// heard nothing, and Cancel, while the prices are fetched. The download works on a copy
// of the window's store; the window takes the copy over only when the download has ended
// well, so Cancel and every failure change nothing.
#pragma once

#include <QDialog>
#include <memory>

#include "net/download_driver.h"

class QLabel;
class QPushButton;

namespace tarnwick {

class DownloadDialog : public QDialog {
  Q_OBJECT

 public:
  // `today` ends the days the download asks for.
  DownloadDialog(const DownloadEndpoints& endpoints, const PriceStore& store, const CalendarDate& today,
                 QWidget* owner);
  void downloadPrices();
  // After a successful end: the store with the new days, and the names the merges removed.
  PriceStore takeStore() { return std::move(working_); }
  const MergeReport& report() const { return updater_.report(); }
  // The splits of the new days, applied to the store with them.
  const DownloadSplits& splits() const { return updater_.splits(); }
  // "Tried the price server at HOST:PORT ...": the servers the download tried to reach.
  QString triedServersText() const { return driver_.tried().text(); }

  void reject() override;

 signals:
  // The download is over; on Success the working copy holds the new days.
  void downloadEnded(DownloadEnd end, const QString& message);

 private:
  void centreOnScreen();
  void cancelDownload();
  void showWaiting(const QString& endpoint, int seconds);
  void downloadFinished(DownloadEnd end, const QString& message);

  QLabel* lblMessage;
  QLabel* lblWaiting;
  QPushButton* btnCancel;
  PriceStore working_;
  StoreUpdater updater_;
  DownloadDriver driver_;
};

}  // namespace tarnwick
