#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "places/data_folder.h"
#include "places/folder_lock.h"
#include "places/prices_folder.h"
#include "ui/controls.h"
#include "ui/desktop_identity.h"
#include "ui/first_run/first_run_dialog.h"
#include "ui/main_window.h"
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
    "kept in ~/.config/Orrinbury/Tarnwick.conf. A folder is written by one program at\n"
    "a time: one that another window or tool has open can be opened read-only.\n"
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

// The first run writes the folder, so it takes the folder's lock first (making the folder
// if need be) and hands it on to the window. False, the user told why, when it cannot.
bool lockNewFolder(const std::filesystem::path& folder, tarnwick::MessageBoxes& boxes, tarnwick::FolderLock& lock) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  lock = tarnwick::FolderLock::take(folder, "tarnwick");
  if (lock.held()) return true;
  const QString refusal = QString::fromStdString(lock.refusal());
  boxes.error(nullptr, lock.status() == tarnwick::FolderLock::Status::LockedElsewhere
                           ? refusal + ", which is setting it up. Start Tarnwick again once it has finished."
                           : "Tarnwick cannot keep its prices there: " + refusal + ".");
  return false;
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
  tarnwick::QtMessageBoxes boxes;
  tarnwick::FolderLock lock;
  QStringList imported;
  if (!tarnwick::holdsPricesFile(folder)) {
    if (!lockNewFolder(folder, boxes, lock)) return 1;
    // Another program may have written the prices file while the lock was its.
    if (!tarnwick::holdsPricesFile(folder)) {
      tarnwick::FirstRunDialog firstRun(folder, openSettings);
      if (firstRun.exec() != QDialog::Accepted) return 0;
      // A folder opened instead is claimed by the window as any folder is.
      if (firstRun.folder() != folder) lock = {};
      folder = firstRun.folder();
      imported = firstRun.importSummary();
    }
  }

  tarnwick::MainWindow form({folder, QString(), &boxes});
  if (!form.startUp(std::move(lock))) return 1;
  form.show();
  // What the first import brought in, shown over the window that now holds it.
  if (!imported.isEmpty())
    QTimer::singleShot(0, &form, [&] { boxes.inform(&form, "Price history imported:\n" + imported.join('\n')); });
  return app.exec();
}
