#include <QApplication>
#include <QFont>
#include <filesystem>

#include "ui/controls.h"
#include "ui/form1.h"
#include "ui/message_boxes.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName("Orrinbury");
  QApplication::setApplicationName("Tarnwick");
  QApplication::setFont(tarnwick::windowFont());

  tarnwick::QtMessageBoxes boxes;
  tarnwick::TForm1 form({std::filesystem::current_path(), QString(), &boxes});
  if (!form.FormCreate()) return 1;
  form.show();
  return app.exec();
}
