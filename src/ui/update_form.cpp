// The window's side of the price download: the Update button, the endpoints from the
// settings, and the work after the download.
#include <QDate>
#include <QPushButton>
#include <QSettings>

#include "ui/download/download_form.h"
#include "ui/download/download_settings.h"
#include "ui/form1.h"
#include "ui/latin1.h"
#include "ui/message_boxes.h"
#include "ui/widgets/list_box.h"

namespace tarnwick {

// Fetches the market days after the latest stored one; one download at a time, so the
// button stays disabled while it runs.
void TForm1::btnUpdateClick() {
  const CalendarDate latest = marketDateParts(Store.DayDates[DayCount - 1]);
  if (QDate::currentDate() <= QDate(latest.year, latest.month, latest.day)) {
    env.boxes->error(this, UpToDateMessage);
    return;
  }
  auto* dialog = new TfrmDownload(endpointsFromSettings([this] { return openSettings(); }), Store, env.folder, this);
  btnUpdate->setEnabled(false);
  connect(dialog, &TfrmDownload::downloadEnded, this,
          [this, dialog](DownloadEnd end, const QString& message) { downloadEnded(end, message, dialog->updater()); });
  dialog->downloadPrices();
}

// After a download the window follows the store: the new days, or the store as the prices
// file holds it again after a failure or Cancel.
void TForm1::downloadEnded(DownloadEnd end, const QString& message, const StoreUpdater& updater) {
  btnUpdate->setEnabled(true);
  if (end == DownloadEnd::Success) {
    for (const std::string& name : updater.report().removed) removeFromPortfolio(name);
    btnSave->setEnabled(true);
    btnRevert->setEnabled(true);
  } else if (updater.restoredFromFile()) {
    btnSave->setEnabled(false);
  }
  storeChanged();
  fillDelistedList();
  refreshLists();
  if (!message.isEmpty()) env.boxes->error(this, message);
}

}  // namespace tarnwick
