#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "places/data_folder.h"
#include "places/prices_folder.h"
#include "ui/controls.h"
#include "ui/desktop_identity.h"
#include "ui/first_run/first_run_dialog.h"
#include "ui/form1.h"
#include "ui/message_boxes.h"
#include "version/version.h"

namespace {

constexpr const char* Usage =
    "usage: tarnwick [Qt options]\n"
    "       tarnwick --help | --version\n"
    "\n"
    "Opens Tarnwick's window on the prices file \"tarnwick.dat\" (or its backup\n"
    "\"tarnwick.bak\") and the portfolios \"portfolio.dat\" and \"portfolio2.dat\" of the\n"
    "current folder when it holds a prices file, else of the folder last opened with\n"
    "Open Prices Folder... while it holds one, else of the user's data folder,\n"
    "~/.local/share/Orrinbury/Tarnwick. With no prices file there, it offers to import\n"
    "price history, to open a prices folder or to make the demo market. Settings are\n"
    "kept in ~/.config/Orrinbury/Tarnwick.conf.\n"
    "\n"
    "  -h, --help     show this help\n"
    "  --version      print the version\n"
    "\n"
    "Qt's own options, such as -platform NAME or -style NAME, are accepted too.\n";

// The window has no options of its own but these two. Qt's, such as -platformtheme NAME,
// are QApplication's: read as whole words (not as -p -l -a ...), they are merely unknown
// here.
bool asksForHelp(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help(QStringList{"h", "help"});
  parser.addOption(help);
  parser.parse(arguments);
  return parser.isSet(help);
}

}  // namespace

int main(int argc, char* argv[]) {
  // Answered before the application object exists, so that they need no display.
  if (tarnwick::answerVersion(argc, argv, "tarnwick")) return 0;
  if (asksForHelp(argc, argv)) {
    std::fputs(Usage, stdout);
    return 0;
  }

  tarnwick::prepareDesktopIdentity();
  QApplication app(argc, argv);
  QApplication::setOrganizationName(tarnwick::OrganisationName);
  QApplication::setApplicationName(tarnwick::ApplicationName);
  tarnwick::applyDesktopIdentity();
  QApplication::setFont(tarnwick::windowFont());

  // The current folder when it holds a prices file, else the one last opened, else the
  // user's data folder; a new user with no prices there is offered an import of their own
  // prices, a folder of prices made elsewhere, or the demo market.
  const auto openSettings = [] { return std::make_unique<QSettings>(); };
  std::filesystem::path folder = tarnwick::startFolder(*openSettings());
  QStringList imported;
  if (!tarnwick::holdsPricesFile(folder)) {
    tarnwick::FirstRunDialog firstRun(folder, openSettings);
    if (firstRun.exec() != QDialog::Accepted) return 0;
    folder = firstRun.folder();
    imported = firstRun.importSummary();
  }

  tarnwick::QtMessageBoxes boxes;
  tarnwick::TForm1 form({folder, QString(), &boxes});
  if (!form.FormCreate()) return 1;
  form.show();
  // What the first import brought in, shown over the window that now holds it.
  if (!imported.isEmpty())
    QTimer::singleShot(0, &form, [&] { boxes.inform(&form, "Price history imported:\n" + imported.join('\n')); });
  return app.exec();
}
