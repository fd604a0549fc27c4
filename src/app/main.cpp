#include <QApplication>
#include <QFont>
#include <filesystem>

#include "places/data_folder.h"
#include "ui/controls.h"
#include "ui/first_run/first_run_dialog.h"
#include "ui/form1.h"
#include "ui/message_boxes.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(tarnwick::OrganisationName);
  QApplication::setApplicationName(tarnwick::ApplicationName);
  QApplication::setFont(tarnwick::windowFont());

  // The current folder when it holds a prices file, else the user's data folder; a new
  // user with neither is offered an import of their own prices or the demo market.
  const std::filesystem::path folder = tarnwick::defaultDataFolder();
  if (!tarnwick::holdsPricesFile(folder)) {
    tarnwick::FirstRunDialog firstRun(folder);
    if (firstRun.exec() != QDialog::Accepted) return 0;
  }

  tarnwick::QtMessageBoxes boxes;
  tarnwick::TForm1 form({folder, QString(), &boxes});
  if (!form.FormCreate()) return 1;
  form.show();
  return app.exec();
}
