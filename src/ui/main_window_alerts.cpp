// The alert rules from the window: "Alert Rules..." on the Update button's menu, and
// "Alert Me When..." on a share's menu, which opens them with the builder row set to that
// share.
#include "core/alerts/rules_file.h"
#include "ui/alerts/alert_rules_dialog.h"
#include "ui/dialog_stacking.h"
#include "ui/main_window.h"
#include "ui/message_boxes.h"
#include "ui/widgets/list_box.h"

namespace tarnwick {

void MainWindow::alertRulesClick() { editAlertRules({}); }

// The share the menu was opened on, which the right press chose and showed.
void MainWindow::alertMeWhen() {
  const ListBox* source = menuList();
  if (!source || !source->currentItem() || document_.shown().marketAverage) return;
  editAlertRules(document_.shown().name);
}

// A rules file that is there but cannot be read is not shown, so that a save never
// writes over rules nobody saw.
void MainWindow::editAlertRules(const std::string& share) {
  alerts::RulesFile file = alerts::readRulesFile(document_.folder());
  if (!file.error.empty())
    return env.boxes->error(this, "The alert rules cannot be shown: " + QString::fromStdString(file.error) + ".");
  AlertRulesDialog dialog(std::move(file), document_, *env.boxes, this);
  if (!share.empty()) dialog.setBuilderShare(share);
  openAboveWindowsOnTop(&dialog);
  dialog.exec();
}

}  // namespace tarnwick
