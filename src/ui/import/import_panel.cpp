/*
 * Lets the user list sources of prices, tick each source as in pounds or in pence, and run an
 * import into into_ on a worker thread. runImportClick reads the sources and answers through
 * readOptions into an ImportRun and starts a thread that calls importHistory, whose progress is
 * posted to the bar. importFinished then either emits imported and clears the list and the
 * answers, or shows the questions (date order, short names, unit ticks) and the errors so that the
 * user can answer and import again. setBusy keeps the controls disabled while a thread runs, and
 * enables Remove and Import only when sources are listed.
 */
#include "ui/import/import_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

namespace tarnwick {

// An import on its worker thread: the sources and options going in, the outcome coming
// out; the thread touches nothing else.
struct ImportPanel::ImportRun {
  // readOptions fills sources and options on the panel's thread before the thread starts; only
  // outcome is written by the thread.
  std::vector<std::filesystem::path> sources;
  importer::ImportOptions options;
  importer::ImportOutcome outcome;
  // Non-null only between the start and importFinished, so the destructor waits only for a thread
  // that has not yet been handed back.
  QThread* thread = nullptr;
};

namespace {

// Column indices: SourceColumn for tblSources (the path, then the two unit ticks), ShortNameColumn
// for tblShortNames.
enum SourceColumn { PathColumn, PoundsColumn, PenceColumn };
enum ShortNameColumn { GivenColumn, ShortColumn };

// Return runs the import from anywhere in the panel (a short name just typed, say), not
// the button that last had the focus, such as Add Files.
QPushButton* namedButton(const char* name, const QString& caption) {
  auto* button = new QPushButton(caption);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

// Turns the importer's UTF-8 strings into text for the panel.
QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

// A short name is typed into a field that takes no more than a name slot holds.
class ShortNameDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Only a line-edit editor gets the limit of NameWidth characters; any other editor is returned
    // without a limit.
    if (auto* field = qobject_cast<QLineEdit*>(editor)) field->setMaxLength(NameWidth);
    return editor;
  }
};

QCheckBox* unitBox(const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption);
  box->setObjectName(name);
  return box;
}

// Returns null when the cell holds no check box; readOptions relies on addSources having put one
// in both unit columns of every row.
QCheckBox* unitBoxAt(const QTableWidget* table, int row, int column) {
  return qobject_cast<QCheckBox*>(table->cellWidget(row, column));
}

}  // namespace

// The leave button belongs to the owner but sits in the panel's bottom row, so setBusy can disable
// it while an import runs.
ImportPanel::ImportPanel(QPushButton* leave, QWidget* parent) : QWidget(parent), btnLeave(leave) {
  setObjectName("pnlImport");
  auto* intro = new QLabel(
      "Add files of prices (.csv, .txt), folders of them, or zip archives such as a whole-market bulk "
      "database. Each file holds either one share (columns Date and Close; the file's name is the share's "
      "name) or many (Date, Symbol or Ticker, and Close), separated by commas, semicolons, tabs or bars. "
      "Dates read as 2026-12-16, 20261216, 16.12.2026 or 16/12/2026. Each file's unit is read from its "
      "header (GBX, GBP), a Currency column or its prices; tick a source \"in pounds\" or \"in pence\" "
      "when asked, or add a file on its own to tick it alone.");
  intro->setWordWrap(true);

  tblSources = new QTableWidget(0, 3);
  tblSources->setObjectName("tblSources");
  tblSources->setHorizontalHeaderLabels({"Source", "Units", ""});
  tblSources->horizontalHeader()->setSectionResizeMode(PathColumn, QHeaderView::Stretch);
  tblSources->horizontalHeader()->setSectionResizeMode(PoundsColumn, QHeaderView::Interactive);
  tblSources->horizontalHeader()->setSectionResizeMode(PenceColumn, QHeaderView::Interactive);
  tblSources->verticalHeader()->hide();
  tblSources->setSelectionBehavior(QAbstractItemView::SelectRows);
  tblSources->setEditTriggers(QAbstractItemView::NoEditTriggers);
  btnAddFiles = namedButton("btnAddFiles", "Add &Files...");
  btnAddFolder = namedButton("btnAddFolder", "Add F&older...");
  btnRemove = namedButton("btnRemove", "&Remove");

  lblDateOrder = new QLabel("&Dates in the files the messages below name read:");
  cmbDateOrder = new QComboBox;
  cmbDateOrder->setObjectName("cmbDateOrder");
  cmbDateOrder->addItem("Day/month/year", int(history::DateOrder::DayFirst));
  cmbDateOrder->addItem("Month/day/year", int(history::DateOrder::MonthFirst));
  cmbDateOrder->setPlaceholderText("Choose the order");
  cmbDateOrder->setCurrentIndex(-1);  // the import keeps asking until the user chooses
  lblDateOrder->setBuddy(cmbDateOrder);

  lblShortNames = new QLabel("&Short names (at most 9 characters) for the long names:");
  tblShortNames = new QTableWidget(0, 2);
  tblShortNames->setObjectName("tblShortNames");
  tblShortNames->setHorizontalHeaderLabels({"Name in the files", "Short name"});
  tblShortNames->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  tblShortNames->verticalHeader()->hide();
  tblShortNames->setItemDelegateForColumn(ShortColumn, new ShortNameDelegate(tblShortNames));
  tblShortNames->setMaximumHeight(120);
  lblShortNames->setBuddy(tblShortNames);

  prgImport = new QProgressBar;
  prgImport->setObjectName("prgImport");
  // %v and %m show the values that the progress callback sets through setValue and setMaximum.
  prgImport->setFormat("%v of %m files read");
  prgImport->setTextVisible(false);  // until an import runs
  txtMessages = new QPlainTextEdit;
  txtMessages->setObjectName("txtMessages");
  txtMessages->setReadOnly(true);
  txtMessages->setPlaceholderText("What the import finds wrong is listed here.");
  btnRunImport = namedButton("btnRunImport", "&Import");
  // Default button, so Return anywhere in the panel runs the import.
  btnRunImport->setDefault(true);
  connect(btnAddFiles, &QPushButton::clicked, this, &ImportPanel::addFilesClick);
  connect(btnAddFolder, &QPushButton::clicked, this, &ImportPanel::addFolderClick);
  connect(btnRemove, &QPushButton::clicked, this, &ImportPanel::removeClick);
  connect(btnRunImport, &QPushButton::clicked, this, &ImportPanel::runImportClick);

  auto* sourceButtons = new QVBoxLayout;
  sourceButtons->addWidget(btnAddFiles);
  sourceButtons->addWidget(btnAddFolder);
  sourceButtons->addWidget(btnRemove);
  sourceButtons->addStretch();
  auto* sources = new QHBoxLayout;
  sources->addWidget(tblSources, 1);
  sources->addLayout(sourceButtons);
  auto* dateOrder = new QHBoxLayout;
  dateOrder->addWidget(lblDateOrder);
  dateOrder->addWidget(cmbDateOrder);
  dateOrder->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnLeave);
  buttons->addStretch();
  buttons->addWidget(btnRunImport);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(intro);
  layout->addLayout(sources, 1);
  layout->addLayout(dateOrder);
  layout->addWidget(lblShortNames);
  layout->addWidget(tblShortNames);
  layout->addWidget(prgImport);
  layout->addWidget(txtMessages, 1);
  layout->addLayout(buttons);
  // The questions stay hidden until an import asks them, and setBusy(false) leaves Remove and
  // Import disabled while the list is empty.
  clearAnswered();
  setBusy(false);
}

// Closed while an import runs: its outcome is let go once the thread ends.
ImportPanel::~ImportPanel() {
  // No import has run, or importFinished already took the thread. Otherwise the panel waits, so
  // that the thread stops writing into run_->outcome before run_ goes away with the panel.
  if (!run_ || !run_->thread) return;
  run_->thread->wait();
  delete run_->thread;
}

// Each source is a row: its path, and ticks for prices in pounds and for prices in pence
// that look like pounds; a source is one or the other.
void ImportPanel::addSources(const QStringList& paths) {
  for (const QString& path : paths) {
    // A path already listed is skipped; only the path column holds items, so findItems can match
    // only paths.
    if (!tblSources->findItems(path, Qt::MatchExactly).isEmpty()) continue;
    const int row = tblSources->rowCount();
    tblSources->insertRow(row);
    tblSources->setItem(row, PathColumn, new QTableWidgetItem(path));
    QCheckBox* pounds = unitBox("chkPounds", "in &pounds");
    QCheckBox* pence = unitBox("chkPence", "in pe&nce");
    // Ticking one box unticks the other; unticking does nothing, so a source may also have neither
    // ticked.
    connect(pounds, &QCheckBox::toggled, pence, [pence](bool on) {
      if (on) pence->setChecked(false);
    });
    connect(pence, &QCheckBox::toggled, pounds, [pounds](bool on) {
      if (on) pounds->setChecked(false);
    });
    tblSources->setCellWidget(row, PoundsColumn, pounds);
    tblSources->setCellWidget(row, PenceColumn, pence);
    // A column sized to its contents does not see the widgets in its cells.
    for (const auto& [column, box] : {std::pair{int(PoundsColumn), pounds}, {int(PenceColumn), pence}})
      tblSources->setColumnWidth(column, std::max(tblSources->columnWidth(column), box->sizeHint().width() + 8));
  }
  // Refreshes Remove and Import, which need at least one row.
  setBusy(false);
}

void ImportPanel::addFilesClick() {
  addSources(QFileDialog::getOpenFileNames(this, "Add Price History Files", QDir::homePath(),
                                           "Price history (*.csv *.CSV *.txt *.TXT *.zip *.ZIP);;All files (*)"));
}

void ImportPanel::addFolderClick() {
  const QString folder = QFileDialog::getExistingDirectory(this, "Add a Folder of Price History", QDir::homePath());
  // The folder is empty when the user cancels the dialog.
  if (!folder.isEmpty()) addSources({folder});
}

void ImportPanel::removeClick() {
  const QModelIndexList rows = tblSources->selectionModel()->selectedRows();
  std::vector<int> doomed;
  for (const QModelIndex& row : rows) doomed.push_back(row.row());
  // Rows are removed from the highest index down, so each removal leaves the rows still to go
  // where they were: with rows 1 and 3 selected, row 3 goes first, then row 1.
  std::sort(doomed.rbegin(), doomed.rend());
  for (int row : doomed) tblSources->removeRow(row);
  setBusy(false);
}

void ImportPanel::setBusy(bool busy) {
  for (QWidget* control :
       std::initializer_list<QWidget*>{btnAddFiles, btnAddFolder, btnLeave, tblSources, cmbDateOrder, tblShortNames})
    control->setEnabled(!busy);
  btnRemove->setEnabled(!busy && tblSources->rowCount() > 0);
  btnRunImport->setEnabled(!busy && tblSources->rowCount() > 0);
}

void ImportPanel::showMessages(const QStringList& lines) { txtMessages->setPlainText(lines.join('\n')); }

// Every listed source goes into sources, and ticked ones also into poundSources or penceSources.
// The result is false only when a typed short name is refused, after the reasons have been shown.
bool ImportPanel::readOptions(std::vector<std::filesystem::path>& sources, importer::ImportOptions& options) {
  options.into = into_;
  for (int row = 0; row < tblSources->rowCount(); ++row) {
    // The reference is used only within this pass, before the next emplace_back can move the
    // vector's elements.
    const std::filesystem::path& source = sources.emplace_back(tblSources->item(row, PathColumn)->text().toStdString());
    if (unitBoxAt(tblSources, row, PoundsColumn)->isChecked()) options.poundSources.push_back(source);
    if (unitBoxAt(tblSources, row, PenceColumn)->isChecked()) options.penceSources.push_back(source);
  }
  // With no order chosen, options keeps whatever dateOrder it had by default.
  if (cmbDateOrder->currentIndex() >= 0) options.dateOrder = history::DateOrder(cmbDateOrder->currentData().toInt());
  QStringList refused;
  for (int row = 0; row < tblShortNames->rowCount(); ++row) {
    const QString given = tblShortNames->item(row, GivenColumn)->text();
    const QString typed = tblShortNames->item(row, ShortColumn)->text().trimmed();
    // A blank short name is left out, so its long name stays unanswered and the import asks for it
    // again.
    if (typed.isEmpty()) continue;
    // addRename returns a reason only when it refuses the name.
    if (auto reason = importer::addRename(options, given.toStdString(), typed.toStdString()))
      refused << QString("\"%1\" cannot be the short name of \"%2\": %3").arg(typed, given, text(*reason));
  }
  if (!refused.isEmpty()) showMessages(refused);
  return refused.isEmpty();
}

// The import reads on a worker thread so that the window stays alive and the progress
// bar moves; the outcome is taken back on this thread.
void ImportPanel::runImportClick() {
  // The run is built locally and moved into run_ only after the options are accepted, so a refused
  // short name leaves run_ as it was and starts nothing.
  auto run = std::make_unique<ImportRun>();
  if (!readOptions(run->sources, run->options)) return;
  run_ = std::move(run);
  setBusy(true);
  prgImport->setValue(0);
  prgImport->setTextVisible(true);
  showMessages({"Reading..."});
  // run_ keeps ownership; the thread's lambda holds only this raw pointer.
  ImportRun* running = run_.get();
  running->thread = QThread::create([this, running] {
    running->outcome = importer::importHistory(running->sources, running->options, [this](int done, int total) {
      // The callback runs on the worker thread; invokeMethod with prgImport as context posts the
      // update to the bar's thread rather than touching the widget here.
      QMetaObject::invokeMethod(prgImport, [this, done, total] {
        prgImport->setMaximum(total);
        prgImport->setValue(done);
      });
    });
  });
  // finished comes from the worker thread; with the panel as receiver on its own thread,
  // importFinished runs there after the thread has ended.
  connect(running->thread, &QThread::finished, this, &ImportPanel::importFinished);
  running->thread->start();
}

void ImportPanel::importFinished() {
  // deleteLater because this slot is called from the thread's own finished signal; clearing the
  // pointer tells the destructor there is nothing to wait for.
  run_->thread->deleteLater();
  run_->thread = nullptr;
  importer::ImportOutcome& outcome = run_->outcome;
  setBusy(false);
  // A store in the outcome means the import succeeded. The outcome stays in run_ until the next
  // run replaces it, so the pointer emitted stays valid after this slot returns.
  if (outcome.store) {
    // Old messages are cleared before the signal, so the receiver's summary, written during the
    // emit, is what remains.
    showMessages({});
    emit imported(&outcome);
    tblSources->setRowCount(0);
    clearAnswered();
    // Called again after the list has been emptied, so Remove and Import turn disabled.
    setBusy(false);
    return;
  }
  askQuestions(outcome);
  QStringList lines;
  for (const std::string& question : importer::questionLines(outcome)) lines << text(question);
  // first() holds the problems listed one by one; when count() is larger, say 120 against 100
  // listed, one more line reads "... and 20 more".
  for (const importer::ImportProblem& problem : outcome.errors.first()) lines << text(importer::problemText(problem));
  if (outcome.errors.count() > outcome.errors.first().size())
    lines << QString("... and %1 more").arg(outcome.errors.count() - outcome.errors.first().size());
  lines << "Nothing was imported. Answer the questions above or correct the files (or remove them from the "
           "list), and import again.";
  showMessages(lines);
}

void ImportPanel::askQuestions(const importer::ImportOutcome& outcome) {
  const bool orderAsked = !outcome.undecidedOrder.empty();
  // The date order stays visible once a choice has been made, so that it can still be changed when
  // the import no longer asks.
  lblDateOrder->setVisible(orderAsked || cmbDateOrder->currentIndex() >= 0);
  cmbDateOrder->setVisible(lblDateOrder->isVisibleTo(this));

  // A source whose prices look like pounds stands out until the next run.
  for (int row = 0; row < tblSources->rowCount(); ++row) {
    QTableWidgetItem* item = tblSources->item(row, PathColumn);
    const std::filesystem::path source = item->text().toStdString();
    const bool poundsLike = std::any_of(outcome.poundsLike.begin(), outcome.poundsLike.end(),
                                        [&](const importer::PoundsLikeSource& like) { return like.source == source; });
    const bool disagrees = std::any_of(
        outcome.unitConflicts.begin(), outcome.unitConflicts.end(),
        [&](const importer::UnitConflict& conflict) { return importer::isAtOrUnder(conflict.place, source); });
    item->setBackground(poundsLike || disagrees ? QBrush(QColor(255, 236, 150)) : QBrush());
    // When both apply, the pounds-like tooltip is the one shown.
    item->setToolTip(poundsLike  ? "Its prices look like pounds: tick \"in pounds\" or \"in pence\""
                     : disagrees ? "Its files disagree on their unit: tick \"in pounds\" or \"in pence\", or add "
                                   "a file on its own to tick it alone"
                                 : QString());
  }

  // A long name already in the grid keeps what was typed for it.
  for (const importer::LongName& name : outcome.longNames) {
    const QString given = text(name.given);
    if (!tblShortNames->findItems(given, Qt::MatchExactly).isEmpty()) continue;
    const int row = tblShortNames->rowCount();
    tblShortNames->insertRow(row);
    auto* givenItem = new QTableWidgetItem(given);
    // Only the short names take the keyboard's focus, so that typing goes into them.
    givenItem->setFlags(Qt::ItemIsEnabled);
    tblShortNames->setItem(row, GivenColumn, givenItem);
    tblShortNames->setItem(row, ShortColumn, new QTableWidgetItem);
  }
  // The focus goes to the first short name unless a short-name cell is already current, so a name
  // being answered keeps its place.
  if (tblShortNames->rowCount() > 0 && tblShortNames->currentColumn() != ShortColumn)
    tblShortNames->setCurrentCell(0, ShortColumn);
  lblShortNames->setVisible(tblShortNames->rowCount() > 0);
  tblShortNames->setVisible(tblShortNames->rowCount() > 0);
}

void ImportPanel::clearAnswered() {
  // Called at construction and after a successful import: the chosen order and the long names are
  // dropped, and every question is hidden until an import asks again.
  cmbDateOrder->setCurrentIndex(-1);
  tblShortNames->setRowCount(0);
  for (QWidget* question : std::initializer_list<QWidget*>{lblDateOrder, cmbDateOrder, lblShortNames, tblShortNames})
    question->hide();
}

}  // namespace tarnwick
