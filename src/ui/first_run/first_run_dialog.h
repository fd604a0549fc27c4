// What a new user meets when no prices file is found: a choice between importing their
// own price history, making the demo market, and quitting. The import runs here, with its
// progress and any refusals shown, and the dialog ends once the folder holds a prices file.
#pragma once

#include <QDialog>
#include <QDate>
#include <filesystem>
#include <vector>

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tarnwick {

class FirstRunDialog : public QDialog {
  Q_OBJECT

 public:
  // `folder` is where the prices file is to be written (created when missing); `today`
  // ends the demo market.
  explicit FirstRunDialog(std::filesystem::path folder, QDate today = QDate::currentDate(), QWidget* parent = nullptr);
  ~FirstRunDialog() override;

 private:
  // The sources of an import, as Add Files and Add Folder add them.
  void addSources(const QStringList& paths);
  QWidget* choicePage();
  QWidget* importPage();
  void addFilesClick();
  void addFolderClick();
  void removeClick();
  void makeDemoClick();
  void runImportClick();
  void importFinished();
  // One page at a time, the dialog sized to it.
  void showPage(QWidget* page);
  void setBusy(bool busy);
  void showMessages(const QString& text);

  std::filesystem::path folder_;
  QDate today_;
  QWidget *choice, *import;
  QListWidget* lstSources;
  QCheckBox* chkPounds;
  QProgressBar* prgImport;
  QPlainTextEdit* txtMessages;
  QPushButton *btnImport, *btnDemo, *btnQuit, *btnAddFiles, *btnAddFolder, *btnRemove, *btnRunImport, *btnBack;

  struct ImportRun;
  std::unique_ptr<ImportRun> run_;
};

}  // namespace tarnwick
