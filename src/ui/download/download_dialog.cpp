#include "ui/download/download_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "ui/window_frame.h"

namespace tarnwick {

DownloadDialog::DownloadDialog(const DownloadEndpoints& endpoints, const PriceStore& store, const CalendarDate& today,
                               QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint),
      working_(store),
      updater_(working_),
      driver_(endpoints, updater_, today) {
  setObjectName("frmDownload");
  setWindowTitle("Downloading Prices");
  // Wide enough that a window manager's title bar, with its buttons, shows the whole title.
  constexpr int Width = 280;
  setFixedSize(Width, 108);
  lblMessage = new QLabel(ContactingMessage, this);
  lblMessage->setObjectName("lblMessage");
  lblMessage->setGeometry(16, 12, Width - 32, 17);
  lblMessage->setAlignment(Qt::AlignCenter);
  lblWaiting = new QLabel(this);
  lblWaiting->setObjectName("lblWaiting");
  lblWaiting->setGeometry(8, 32, Width - 16, 30);
  lblWaiting->setAlignment(Qt::AlignCenter);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setGeometry((Width - 75) / 2, 72, 75, 25);
  connect(btnCancel, &QPushButton::clicked, this, &DownloadDialog::cancelDownload);
  connect(&driver_, &DownloadDriver::message, lblMessage, &QLabel::setText);
  connect(&driver_, &DownloadDriver::waiting, this, &DownloadDialog::showWaiting);
  connect(&driver_, &DownloadDriver::finished, this, &DownloadDialog::downloadFinished);
}

// Shows the dialog without waiting, lets it paint, then starts the exchange.
void DownloadDialog::downloadPrices() {
  centreOnScreen();
  show();
  QApplication::processEvents();
  driver_.start();
}

// The dialog opens in the middle of its owner's screen, wherever the owner is: its outer
// frame, taken to be as thick as the owner's, is centred on the screen's free area.
void DownloadDialog::centreOnScreen() {
  const QWidget* owner = parentWidget()->window();
  QRect outer(QPoint(), size() + (outerSize(*owner) - owner->size()));
  outer.moveCenter(owner->screen()->availableGeometry().center());
  move(outer.topLeft());
}

// Cancel drops the working copy and closes the dialog; the Escape key and the close box
// do the same.
void DownloadDialog::cancelDownload() { reject(); }

// The server talked to, and once it has kept quiet for a second, how long it has and how
// long it may.
void DownloadDialog::showWaiting(const QString& endpoint, int seconds) {
  if (seconds == 0) return lblWaiting->setText(endpoint);
  lblWaiting->setText(
      QString("%1\nno answer for %2 of %3 s").arg(endpoint).arg(seconds).arg(driver_.noProgressSeconds()));
}

void DownloadDialog::reject() {
  driver_.cancel();
  emit downloadEnded(DownloadEnd::NoPrices, QString());
  QDialog::reject();
  deleteLater();
}

// After a success the dialog stays up, saying so, while the window rebuilds its lists;
// otherwise it goes first, so that it does not stand over the message about the end.
void DownloadDialog::downloadFinished(DownloadEnd end, const QString& message) {
  if (end == DownloadEnd::Success) {
    lblMessage->setText("Updating lists");
    QApplication::processEvents();
  } else {
    hide();
  }
  emit downloadEnded(end, message);
  QDialog::accept();
  deleteLater();
}

}  // namespace tarnwick
