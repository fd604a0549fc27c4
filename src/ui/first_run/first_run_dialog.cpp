/*
 * Holds two pages in one layout, a choice page and an import panel, showing one at a time and
 * resizing and recentring the dialog to fit. Each way forward ends in accept once a prices file is
 * in place: the demo market written into folder_, a chosen folder remembered in the settings and
 * taken as folder_, or an imported store written into folder_ with its summary kept. Failures keep
 * the dialog open: a demo error shows on the import page, a refused folder on the choice page, and
 * import write errors in the panel.
 */
#include "ui/first_run/first_run_dialog.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <stdexcept>

#include "feed/demo/demo_folder.h"
#include "feed/import/import_history.h"
#include "feed/import/write_import.h"
#include "places/prices_folder.h"
#include "ui/import/import_panel.h"
#include "ui/prices_folder_chooser.h"

namespace tarnwick {

namespace {

QPushButton* namedButton(const char* name, const QString& caption) {
  auto* button = new QPushButton(caption);
  button->setObjectName(name);
  return button;
}

// The std::string is taken as UTF-8.
QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

FirstRunDialog::FirstRunDialog(std::filesystem::path folder, OpenSettings open, QDate today, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), open_(std::move(open)), today_(today) {
  setObjectName("frmFirstRun");
  setWindowTitle("Welcome to Tarnwick");
  // Both pages must exist before showPage, which sets the visibility of each.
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
  // The minimum is cleared so that adjustSize can shrink the dialog from the import page's 640 by
  // 520 back to the choice page.
  setMinimumSize(0, 0);
  if (page == import)
    resize(640, 520);
  else
    adjustSize();
  // Kept in the middle of the screen, since it changes size.
  if (isVisible() && screen()) move(screen()->availableGeometry().center() - rect().center());
}

FirstRunDialog::~FirstRunDialog() = default;

QWidget* FirstRunDialog::choicePage() {
  auto* page = new QWidget;
  page->setMinimumWidth(500);
  auto* intro =
      new QLabel(QString("Tarnwick keeps its prices in <b>%1</b>, which holds no prices file yet.<br><br>"
                         "Start from your own price history (files of daily closing prices, or a bulk database's zip), "
                         "open a folder that holds a prices file made elsewhere, or try Tarnwick on a made-up "
                         "market.")
                     .arg(QString::fromStdString(folder_.string()).toHtmlEscaped()));
  intro->setObjectName("lblIntro");
  intro->setWordWrap(true);
  btnImport = namedButton("btnImport", "&Import Price History...");
  btnOpenFolder = namedButton("btnOpenFolder", "&Open Prices Folder...");
  btnDemo = namedButton("btnDemo", "Make the &Demo Market");
  btnQuit = namedButton("btnQuit", "&Quit");
  connect(btnImport, &QPushButton::clicked, this, [this] { showPage(import); });
  connect(btnOpenFolder, &QPushButton::clicked, this, &FirstRunDialog::openFolderClick);
  connect(btnDemo, &QPushButton::clicked, this, &FirstRunDialog::makeDemoClick);
  connect(btnQuit, &QPushButton::clicked, this, &QDialog::reject);
  lblRefusal = new QLabel;
  lblRefusal->setObjectName("lblRefusal");
  lblRefusal->setWordWrap(true);
  // Plain text, so a refusal is shown exactly as given.
  lblRefusal->setTextFormat(Qt::PlainText);
  lblRefusal->hide();

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnImport);
  buttons->addWidget(btnOpenFolder);
  buttons->addWidget(btnDemo);
  buttons->addStretch();
  buttons->addWidget(btnQuit);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(intro);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  layout->addWidget(lblRefusal);
  return page;
}

ImportPanel* FirstRunDialog::importPage() {
  btnBack = namedButton("btnBack", "&Back");
  connect(btnBack, &QPushButton::clicked, this, [this] { showPage(choice); });
  // The Back button is handed to the panel, which places it.
  auto* page = new ImportPanel(btnBack);
  connect(page, &ImportPanel::imported, this, &FirstRunDialog::imported);
  return page;
}

void FirstRunDialog::makeDemoClick() {
  setCursor(Qt::WaitCursor);
  demo::MarketOptions options;
  options.today = {today_.year(), today_.month(), today_.day()};
  demo::DemoFolder written;
  // Only std::invalid_argument is caught; it joins the same path as a failed write.
  try {
    written = demo::writeDemoFolder(folder_, demo::generateMarket(options));
  } catch (const std::invalid_argument& error) {
    written.error = error.what();
  }
  // The cursor is restored before either outcome.
  unsetCursor();
  if (written.ok) return accept();
  // A demo failure is shown on the import page, which has the message area.
  showPage(import);
  import->showMessages({"The demo market could not be written: " + text(written.error)});
}

void FirstRunDialog::openFolderClick() {
  const auto chosen = choosePricesFolder(this, QDir::homePath());
  // An empty result means the chooser was cancelled, and nothing changes.
  if (!chosen) return;
  lblRefusal->setText(chosen->refusal);
  lblRefusal->setVisible(!chosen->refusal.isEmpty());
  // A refusal keeps the choice page, sized again so the label fits.
  if (!chosen->refusal.isEmpty()) return showPage(choice);  // sized again to show it
  // The chosen folder is remembered in the settings before folder_ takes it.
  rememberPricesFolder(*open_(), chosen->folder);
  folder_ = chosen->folder;
  accept();
}

void FirstRunDialog::imported(importer::ImportOutcome* outcome) {
  const importer::WriteOutcome written = importer::writeImportedPrices(*outcome->store, {folder_, std::nullopt, false});
  QStringList lines;
  // On success the summary lines are shown, otherwise the write's errors.
  for (const std::string& line :
       written.ok ? importer::summaryLines(outcome->summary, written.pricesFile, std::nullopt) : written.errors)
    lines << text(line);
  import->showMessages(lines);
  // After a failed write the dialog stays open with the errors shown, and importSummary_ stays
  // empty.
  if (!written.ok) return;
  importSummary_ = lines;
  accept();
}

}  // namespace tarnwick
