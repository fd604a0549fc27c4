#include "ui/first_run/first_run_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <stdexcept>

#include "feed/demo/demo_folder.h"
#include "feed/import/import_history.h"
#include "feed/import/write_import.h"

namespace tarnwick {

// An import on its worker thread: the sources and options going in, the outcome coming
// out; the thread touches nothing else.
struct FirstRunDialog::ImportRun {
  std::vector<std::filesystem::path> sources;
  importer::ImportOptions options;
  importer::ImportOutcome outcome;
  QThread* thread = nullptr;
};

namespace {

QPushButton* namedButton(const char* name, const QString& caption) {
  auto* button = new QPushButton(caption);
  button->setObjectName(name);
  return button;
}

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

FirstRunDialog::FirstRunDialog(std::filesystem::path folder, QDate today, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), today_(today) {
  setObjectName("frmFirstRun");
  setWindowTitle("Welcome to Tarnwick");
  choice = choicePage();
  import = importPage();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(choice);
  layout->addWidget(import);
  showPage(choice);
}

void FirstRunDialog::showPage(QWidget* page) {
  choice->setVisible(page == choice);
  import->setVisible(page == import);
  setMinimumSize(0, 0);
  if (page == import)
    resize(640, 520);
  else
    adjustSize();
  // Kept in the middle of the screen, since it changes size.
  if (isVisible() && screen()) move(screen()->availableGeometry().center() - rect().center());
}

FirstRunDialog::~FirstRunDialog() {
  if (run_ && run_->thread) run_->thread->wait();
}

QWidget* FirstRunDialog::choicePage() {
  auto* page = new QWidget;
  page->setMinimumWidth(500);
  auto* intro = new QLabel(QString("Tarnwick keeps its prices in <b>%1</b>, which holds no prices file yet.<br><br>"
                                   "Start from your own price history (CSV files of daily closing prices), "
                                   "or try Tarnwick on a made-up market.")
                               .arg(QString::fromStdString(folder_.string()).toHtmlEscaped()));
  intro->setObjectName("lblIntro");
  intro->setWordWrap(true);
  btnImport = namedButton("btnImport", "&Import Price History...");
  btnDemo = namedButton("btnDemo", "Make the &Demo Market");
  btnQuit = namedButton("btnQuit", "&Quit");
  connect(btnImport, &QPushButton::clicked, this, [this] { showPage(import); });
  connect(btnDemo, &QPushButton::clicked, this, &FirstRunDialog::makeDemoClick);
  connect(btnQuit, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnImport);
  buttons->addWidget(btnDemo);
  buttons->addStretch();
  buttons->addWidget(btnQuit);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(intro);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  return page;
}

QWidget* FirstRunDialog::importPage() {
  auto* page = new QWidget;
  auto* intro = new QLabel(
      "Add CSV files, or folders of them. Each file holds either one share (columns Date and Close; "
      "the file's name is the share's name) or many (Date, Name, Symbol or Ticker, and Close). "
      "Dates read as 2026-12-16 or 16/12/2026.");
  intro->setWordWrap(true);
  lstSources = new QListWidget;
  lstSources->setObjectName("lstSources");
  lstSources->setSelectionMode(QAbstractItemView::ExtendedSelection);
  btnAddFiles = namedButton("btnAddFiles", "Add &Files...");
  btnAddFolder = namedButton("btnAddFolder", "Add F&older...");
  btnRemove = namedButton("btnRemove", "&Remove");
  chkPounds = new QCheckBox("Prices are in &pounds (otherwise pence)");
  chkPounds->setObjectName("chkPounds");
  prgImport = new QProgressBar;
  prgImport->setObjectName("prgImport");
  prgImport->setFormat("%v of %m files read");
  prgImport->setTextVisible(false);  // until an import runs
  txtMessages = new QPlainTextEdit;
  txtMessages->setObjectName("txtMessages");
  txtMessages->setReadOnly(true);
  txtMessages->setPlaceholderText("What the import finds wrong is listed here.");
  btnRunImport = namedButton("btnRunImport", "&Import");
  btnBack = namedButton("btnBack", "&Back");
  btnRunImport->setDefault(true);
  connect(btnAddFiles, &QPushButton::clicked, this, &FirstRunDialog::addFilesClick);
  connect(btnAddFolder, &QPushButton::clicked, this, &FirstRunDialog::addFolderClick);
  connect(btnRemove, &QPushButton::clicked, this, &FirstRunDialog::removeClick);
  connect(btnRunImport, &QPushButton::clicked, this, &FirstRunDialog::runImportClick);
  connect(btnBack, &QPushButton::clicked, this, [this] { showPage(choice); });

  auto* sourceButtons = new QVBoxLayout;
  sourceButtons->addWidget(btnAddFiles);
  sourceButtons->addWidget(btnAddFolder);
  sourceButtons->addWidget(btnRemove);
  sourceButtons->addStretch();
  auto* sources = new QHBoxLayout;
  sources->addWidget(lstSources, 1);
  sources->addLayout(sourceButtons);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnBack);
  buttons->addStretch();
  buttons->addWidget(btnRunImport);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(intro);
  layout->addLayout(sources, 1);
  layout->addWidget(chkPounds);
  layout->addWidget(prgImport);
  layout->addWidget(txtMessages, 1);
  layout->addLayout(buttons);
  setBusy(false);
  return page;
}

void FirstRunDialog::addSources(const QStringList& paths) {
  for (const QString& path : paths)
    if (lstSources->findItems(path, Qt::MatchExactly).isEmpty()) lstSources->addItem(path);
  setBusy(false);
}

void FirstRunDialog::addFilesClick() {
  addSources(QFileDialog::getOpenFileNames(this, "Add Price History Files", QDir::homePath(),
                                           "CSV files (*.csv *.CSV);;All files (*)"));
}

void FirstRunDialog::addFolderClick() {
  const QString folder = QFileDialog::getExistingDirectory(this, "Add a Folder of Price History", QDir::homePath());
  if (!folder.isEmpty()) addSources({folder});
}

void FirstRunDialog::removeClick() {
  qDeleteAll(lstSources->selectedItems());
  setBusy(false);
}

void FirstRunDialog::setBusy(bool busy) {
  for (QWidget* control : std::initializer_list<QWidget*>{btnAddFiles, btnAddFolder, btnBack, chkPounds})
    control->setEnabled(!busy);
  btnRemove->setEnabled(!busy && lstSources->count() > 0);
  btnRunImport->setEnabled(!busy && lstSources->count() > 0);
}

void FirstRunDialog::showMessages(const QString& messages) { txtMessages->setPlainText(messages); }

void FirstRunDialog::makeDemoClick() {
  setCursor(Qt::WaitCursor);
  demo::MarketOptions options;
  options.today = {today_.year(), today_.month(), today_.day()};
  demo::DemoFolder written;
  try {
    written = demo::writeDemoFolder(folder_, demo::generateMarket(options));
  } catch (const std::invalid_argument& error) {
    written.error = error.what();
  }
  unsetCursor();
  if (written.ok) return accept();
  showPage(import);
  showMessages("The demo market could not be written: " + text(written.error));
}

// The import reads on a worker thread so that the window stays alive and the progress
// bar moves; the outcome is taken back on this thread.
void FirstRunDialog::runImportClick() {
  run_ = std::make_unique<ImportRun>();
  for (int row = 0; row < lstSources->count(); ++row)
    run_->sources.emplace_back(lstSources->item(row)->text().toStdString());
  if (chkPounds->isChecked()) run_->options.poundSources = run_->sources;
  setBusy(true);
  prgImport->setValue(0);
  prgImport->setTextVisible(true);
  showMessages("Reading...");
  ImportRun* run = run_.get();
  run->thread = QThread::create([this, run] {
    run->outcome = importer::importHistory(run->sources, run->options, [this](int done, int total) {
      QMetaObject::invokeMethod(prgImport, [this, done, total] {
        prgImport->setMaximum(total);
        prgImport->setValue(done);
      });
    });
  });
  connect(run->thread, &QThread::finished, this, &FirstRunDialog::importFinished);
  run->thread->start();
}

void FirstRunDialog::importFinished() {
  run_->thread->deleteLater();
  run_->thread = nullptr;
  const importer::ImportOutcome& outcome = run_->outcome;
  setBusy(false);
  QStringList lines;
  if (!outcome.store) {
    for (const std::string& question : importer::questionLines(outcome)) lines << text(question);
    for (const importer::ImportProblem& problem : outcome.errors.first()) lines << text(importer::problemText(problem));
    if (outcome.errors.count() > outcome.errors.first().size())
      lines << QString("... and %1 more").arg(outcome.errors.count() - outcome.errors.first().size());
    lines << "Nothing was written. Correct the files (or remove them from the list) and import again.";
    return showMessages(lines.join('\n'));
  }
  const importer::WriteOutcome written = importer::writeImportedPrices(*outcome.store, {folder_, std::nullopt, false});
  if (!written.ok) {
    for (const std::string& error : written.errors) lines << text(error);
    return showMessages(lines.join('\n'));
  }
  for (const std::string& line : importer::summaryLines(outcome.summary, written.pricesFile, std::nullopt))
    lines << text(line);
  showMessages(lines.join('\n'));
  accept();
}

}  // namespace tarnwick
