// The window's side of the graph: what is shown, chosen through the one way every list
// selects a share.
#include "shell/form1.h"
#include "shell/latin1.h"
#include "shell/widgets/list_box.h"

namespace tarnwick {

void TForm1::updateRightControls(const std::string& name) {
  SelectedShareName = name;
  lstAllShares->selectText(toQt(name), Qt::CaseSensitive);
  SelectedShare = shareIndex(Store, name);
  refreshGraph();
}

void TForm1::refreshGraph() {}

}  // namespace tarnwick
