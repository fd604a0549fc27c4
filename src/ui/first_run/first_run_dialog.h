// What a new user meets when no prices file is found: a choice between importing their
// own price history, making the demo market, and quitting. The import runs here, with its
// progress and any refusals shown, and the dialog ends once the folder holds a prices file.
#pragma once

#include <QDialog>
#include <QDate>
#include <filesystem>
#include <vector>

class QPushButton;

namespace tarnwick {

class ImportPanel;
namespace importer {
struct ImportOutcome;
}

class FirstRunDialog : public QDialog {
  Q_OBJECT

 public:
  // `folder` is where the prices file is to be written (created when missing); `today`
  // ends the demo market.
  explicit FirstRunDialog(std::filesystem::path folder, QDate today = QDate::currentDate(), QWidget* parent = nullptr);
  ~FirstRunDialog() override;

  // What an accepted import wrote, a line each, for the window to show once it is open
  // (the dialog closes as soon as the prices are written); empty after the demo.
  const QStringList& importSummary() const { return importSummary_; }

 private:
  QWidget* choicePage();
  ImportPanel* importPage();
  void makeDemoClick();
  // Writes the imported store as the folder's prices file and ends the dialog.
  void imported(importer::ImportOutcome* outcome);
  // One page at a time, the dialog sized to it.
  void showPage(QWidget* page);

  std::filesystem::path folder_;
  QDate today_;
  QStringList importSummary_;
  QWidget* choice;
  ImportPanel* import;
  QPushButton *btnImport, *btnDemo, *btnQuit, *btnBack;
};

}  // namespace tarnwick
