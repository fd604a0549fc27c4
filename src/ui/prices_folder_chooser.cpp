/*
 * Shows a folder dialog starting at `from` and returns the cleaned path, together with any reason
 * pricesFolderRefusal gives for refusing it; cancelling gives nullopt.
 */
#include "ui/prices_folder_chooser.h"

#include <QDir>
#include <QFileDialog>

#include "places/prices_folder.h"

namespace tarnwick {

std::optional<ChosenFolder> choosePricesFolder(QWidget* parent, const QString& from) {
  const QString chosen = QFileDialog::getExistingDirectory(parent, "Open Prices Folder", from);
  // An empty path is how the dialog reports a cancel.
  if (chosen.isEmpty()) return std::nullopt;
  ChosenFolder result{QDir::cleanPath(chosen).toStdString(), {}};
  if (const auto refusal = pricesFolderRefusal(result.folder)) result.refusal = QString::fromStdString(*refusal);
  return result;
}

}  // namespace tarnwick
