// The folder chooser of Open Prices Folder..., on the welcome dialog and on the Update
// button's menu: a folder, and why the window cannot open it when it holds no prices.
#pragma once

#include <QString>
#include <filesystem>
#include <optional>

class QWidget;

namespace tarnwick {

struct ChosenFolder {
  std::filesystem::path folder;
  QString refusal;  // why it cannot be opened; empty when it can
};

// Starts in `from`; nullopt when the chooser is cancelled.
std::optional<ChosenFolder> choosePricesFolder(QWidget* parent, const QString& from);

}  // namespace tarnwick
