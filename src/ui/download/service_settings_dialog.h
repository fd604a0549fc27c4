// The price service's endpoints as the user edits them: the price server's address and
// port and the web host's name and port, checked as they are typed in and saved where the
// download reads them.
#pragma once

#include <QDialog>
#include <QSettings>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;

namespace tarnwick {

class ServiceSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  using OpenSettings = std::function<std::unique_ptr<QSettings>()>;
  ServiceSettingsDialog(OpenSettings open, QWidget* parent = nullptr);

  // OK: saves when every field reads, otherwise names the first field that does not,
  // puts the cursor there and stays open.
  void accept() override;

 private:
  QLineEdit* field(const char* name, const QString& text);
  // Why the typed text cannot be saved, and the field at fault; nullptr when it can.
  QLineEdit* firstProblem(QString& problem) const;
  void save();

  OpenSettings open_;
  QLineEdit *edtServerAddress, *edtServerPort, *edtWebHost, *edtWebPort;
  QLabel* lblProblem;
};

}  // namespace tarnwick
