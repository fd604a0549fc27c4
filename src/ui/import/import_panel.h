// The import of price history as a part of a dialog: the sources, each with its own units;
// the questions the last run left open (the order of day and month, short names for long
// ones) answered in place for the next run; the run itself on a worker thread with its
// progress; and what it found wrong.
#pragma once

#include <QWidget>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/store/price_store.h"
#include "feed/import/import_history.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace tarnwick {

class ImportPanel : public QWidget {
  Q_OBJECT

 public:
  // `leave` (Back, Close) stands at the left of the panel's Import button; it is not to be
  // pressed while an import runs.
  explicit ImportPanel(QPushButton* leave, QWidget* parent = nullptr);
  ~ImportPanel() override;

  // The shares go into this store instead of making a new market (not owned; it must stay
  // alive while an import runs).
  void setInto(const PriceStore* store) { into_ = store; }
  void showMessages(const QStringList& lines);

 signals:
  // An import built its store; the receiver may take the store out of the outcome. The
  // sources and their answered questions are cleared afterwards.
  void imported(importer::ImportOutcome* outcome);

 private:
  void addSources(const QStringList& paths);
  void addFilesClick();
  void addFolderClick();
  void removeClick();
  void runImportClick();
  void importFinished();
  // The questions of a refused import, each shown where it is answered.
  void askQuestions(const importer::ImportOutcome& outcome);
  void clearAnswered();
  // The options the sources and the answers make; false, with the reasons shown, when a
  // short name typed cannot be stored.
  bool readOptions(std::vector<std::filesystem::path>& sources, importer::ImportOptions& options);
  void setBusy(bool busy);

  const PriceStore* into_ = nullptr;
  QTableWidget *tblSources, *tblShortNames;
  QLabel *lblDateOrder, *lblShortNames;
  QComboBox* cmbDateOrder;
  QProgressBar* prgImport;
  QPlainTextEdit* txtMessages;
  QPushButton *btnLeave, *btnAddFiles, *btnAddFolder, *btnRemove, *btnRunImport;

  struct ImportRun;
  std::unique_ptr<ImportRun> run_;
};

}  // namespace tarnwick
