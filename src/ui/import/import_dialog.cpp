/*
 * Builds the Import Price History dialog around an ImportPanel that imports into the store it is
 * given, and turns the panel's result into words for the user. When the panel reports an import,
 * the dialog forwards the outcome through its own imported signal and then writes a summary back
 * into the panel's messages. The dialog therefore stays open after an import and closes only
 * through the Close button.
 */
#include "ui/import/import_dialog.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "core/store/price_text.h"
#include "feed/import/write_import.h"
#include "ui/import/import_panel.h"

namespace tarnwick {

namespace {

// Adds "s" unless the count is exactly 1, so counted(0, "share") gives "0 shares" and counted(1,
// "price") gives "1 price".
QString counted(int count, const QString& noun) {
  return QString("%1 %2%3").arg(count).arg(noun, count == 1 ? "" : "s");
}

// What an import into the prices open did. Nothing is written until Save, so the first
// line says what changed rather than where it went; the repairs follow, as the import
// tool reports them.
QStringList importedLines(const importer::ImportSummary& summary) {
  QString line = counted(summary.added, "share") + " added and " + QString::number(summary.replaced) +
                 " replaced over the market days from " + QString::fromStdString(isoDateText(summary.first)) + " to " +
                 QString::fromStdString(isoDateText(summary.last));
  if (summary.leftOut > 0) line += "; " + counted(summary.leftOut, "share") + " without a price on these days left out";
  if (summary.outsidePrices > 0)
    line += "; " + counted(summary.outsidePrices, "price") + " on days the prices file does not hold left out";
  QStringList lines{line + ". Save keeps them in the prices file."};
  for (const std::string& repair : importer::repairLines(summary)) lines << QString::fromStdString(repair);
  return lines;
}

}  // namespace

ImportDialog::ImportDialog(const PriceStore& into, QWidget* parent) : QDialog(parent) {
  setObjectName("frmImport");
  setWindowTitle("Import Price History");
  btnClose = new QPushButton("&Close");
  btnClose->setObjectName("btnClose");
  btnClose->setAutoDefault(false);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  panel = new ImportPanel(btnClose);
  panel->setInto(&into);
  connect(panel, &ImportPanel::imported, this, [this](importer::ImportOutcome* outcome) {
    // The summary is copied before the outcome goes out, because a receiver may take the store out
    // of the outcome; the message lines are then built from the copy.
    const importer::ImportSummary summary = outcome->summary;
    emit imported(outcome);
    panel->showMessages(importedLines(summary));
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel);
  resize(640, 520);
}

}  // namespace tarnwick
