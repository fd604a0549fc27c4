// What a new user meets when no prices file is found: a choice between importing their
// own price history, opening a folder that holds prices made elsewhere, making the demo
// market, and quitting. The import runs here, with its progress and any refusals shown,
// and the dialog ends once there is a prices file to open.
#pragma once

#include <QDate>
#include <QDialog>
#include <QSettings>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;

namespace tarnwick {

class ImportPanel;
namespace importer {
struct ImportOutcome;
}

class FirstRunDialog : public QDialog {
  Q_OBJECT

 public:
  using OpenSettings = std::function<std::unique_ptr<QSettings>()>;
  // `folder` is where the prices file is to be written (created when missing); a folder
  // opened instead is kept in the settings `open` opens, for the next start; `today` ends
  // the demo market.
  FirstRunDialog(std::filesystem::path folder, OpenSettings open, QDate today = QDate::currentDate(),
                 QWidget* parent = nullptr);
  ~FirstRunDialog() override;

  // Where the window is to open the prices: the folder given, or the one opened.
  const std::filesystem::path& folder() const { return folder_; }

  // What an accepted import wrote, a line each, for the window to show once it is open
  // (the dialog closes as soon as the prices are written); empty after the demo.
  const QStringList& importSummary() const { return importSummary_; }

 private:
  QWidget* choicePage();
  ImportPanel* importPage();
  void makeDemoClick();
  // Ends the dialog on a folder that holds a prices file; says why another is refused.
  void openFolderClick();
  // Writes the imported store as the folder's prices file and ends the dialog.
  void imported(importer::ImportOutcome* outcome);
  // One page at a time, the dialog sized to it.
  void showPage(QWidget* page);

  std::filesystem::path folder_;
  OpenSettings open_;
  QDate today_;
  QStringList importSummary_;
  QWidget* choice;
  ImportPanel* import;
  QPushButton *btnImport, *btnOpenFolder, *btnDemo, *btnQuit, *btnBack;
  QLabel* lblRefusal;
};

}  // namespace tarnwick
