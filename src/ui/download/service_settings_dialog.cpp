/*
 * Fills four line edits from the settings, using the defaults where a value is absent, lays them
 * out under a note, and on OK checks them before writing them back. The settings are opened afresh
 * through open_ each time, once to fill the fields and once to save. Editing any field clears the
 * problem line. Saving also drops the stored "Key" whenever the price server's address or port
 * differs from what was stored.
 */
#include "ui/download/service_settings_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "cli/host_and_port.h"
#include "net/download_settings.h"

namespace tarnwick {

ServiceSettingsDialog::ServiceSettingsDialog(OpenSettings open, QWidget* parent)
    : QDialog(parent), open_(std::move(open)) {
  setObjectName("frmServiceSettings");
  setWindowTitle("Price service");
  lblProblem = new QLabel;
  lblProblem->setObjectName("lblProblem");
  lblProblem->setStyleSheet("color: #b00000");
  lblProblem->setWordWrap(true);
  // This QSettings is held only for the constructor's reads and is released when it returns.
  const auto settings = open_();
  // Each value is read as a string, so a port stored as a number shows as its digits.
  edtServerAddress =
      field("edtServerAddress", settings->value("PriceServerAddress", DefaultPriceServerAddress).toString());
  edtServerPort = field("edtServerPort", settings->value("PriceServerPort", DefaultPriceServerPort).toString());
  edtWebHost = field("edtWebHost", settings->value("WebHost", DefaultWebHost).toString());
  edtWebPort = field("edtWebPort", settings->value("WebPort", DefaultWebPort).toString());

  auto* form = new QFormLayout;
  form->addRow("Price server &address:", edtServerAddress);
  form->addRow("Price server &port:", edtServerPort);
  form->addRow("&Web host:", edtWebHost);
  form->addRow("Web host p&ort:", edtWebPort);

  auto* note = new QLabel(
      "Update asks the price server first. When it cannot be reached, the web host names "
      "where the server has moved to, or serves the day files itself.");
  note->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &ServiceSettingsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ServiceSettingsDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(note);
  layout->addLayout(form);
  layout->addWidget(lblProblem);
  layout->addWidget(buttons);
  setMinimumWidth(360);
}

QLineEdit* ServiceSettingsDialog::field(const char* name, const QString& text) {
  auto* edit = new QLineEdit(text);
  edit->setObjectName(name);
  // Any edit clears the problem shown, so an old message does not stay once the user starts
  // correcting.
  connect(edit, &QLineEdit::textEdited, lblProblem, &QLabel::clear);
  return edit;
}

QLineEdit* ServiceSettingsDialog::firstProblem(QString& problem) const {
  struct Check {
    QLineEdit* field;
    bool isPort;
    const char* problem;
  };
  // The checks run in the form's order and only the first failure is reported: with a bad server
  // port and an empty web host, only the port is named.
  const Check checks[] = {
      {edtServerAddress, false, "The price server's address must be a host name or an IP address."},
      {edtServerPort, true, "The price server's port must be a number from 1 to 65535."},
      {edtWebHost, false, "The web host must be a host name or an IP address."},
      {edtWebPort, true, "The web host's port must be a number from 1 to 65535."},
  };
  for (const Check& check : checks) {
    // Text is trimmed here and again in save, so surrounding spaces pass the check and are not
    // stored.
    const std::string text = check.field->text().trimmed().toStdString();
    // A port passes when portNumber yields a value; a host passes when isHostOrAddress accepts it.
    if (check.isPort ? cli::portNumber(text).has_value() : cli::isHostOrAddress(text)) continue;
    problem = check.problem;
    return check.field;
  }
  return nullptr;
}

void ServiceSettingsDialog::accept() {
  QString problem;
  // On a problem the dialog stays open, and the field's text is selected so that typing replaces
  // it.
  if (QLineEdit* wrong = firstProblem(problem)) {
    lblProblem->setText(problem);
    wrong->setFocus();
    wrong->selectAll();
    return;
  }
  save();
  QDialog::accept();
}

void ServiceSettingsDialog::save() {
  const auto settings = open_();
  const QString address = edtServerAddress->text().trimmed();
  // This relies on accept having run firstProblem first, since portNumber's result is dereferenced
  // without a test. For example, stored port 7000 and typed 7001 make the test below remove "Key".
  const int port = *cli::portNumber(edtServerPort->text().trimmed().toStdString());
  // A server location learned from the web host stands in for the address and port
  // ("Key"); a newly typed address or port must win over it.
  if (address != settings->value("PriceServerAddress", DefaultPriceServerAddress).toString() ||
      port != settings->value("PriceServerPort", DefaultPriceServerPort).toInt())
    settings->remove("Key");
  settings->setValue("PriceServerAddress", address);
  settings->setValue("PriceServerPort", port);
  settings->setValue("WebHost", edtWebHost->text().trimmed());
  settings->setValue("WebPort", *cli::portNumber(edtWebPort->text().trimmed().toStdString()));
  // Writes the values out now, so a download that opens the settings anew reads them.
  settings->sync();
}

}  // namespace tarnwick
