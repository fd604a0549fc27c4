// The download dialog: one line of progress and Cancel, while the prices are fetched.
#pragma once

#include <QDialog>
#include <memory>

#include "ui/download/download_driver.h"

class QLabel;
class QPushButton;

namespace tarnwick {

class TfrmDownload : public QDialog {
  Q_OBJECT

 public:
  TfrmDownload(const DownloadEndpoints& endpoints, PriceStore& store, const std::filesystem::path& folder,
               QWidget* owner);
  void downloadPrices();
  const StoreUpdater& updater() const { return updater_; }

  void reject() override;

  QLabel* lblMessage;
  QPushButton* btnCancel;

 signals:
  // The download is over; the store holds the new days (Success) or is as it was saved.
  void downloadEnded(DownloadEnd end, const QString& message);

 private:
  void btnCancelClick();
  void downloadFinished(DownloadEnd end, const QString& message);

  StoreUpdater updater_;
  DownloadDriver driver_;
};

}  // namespace tarnwick
