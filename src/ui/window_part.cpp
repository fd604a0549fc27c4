/*
 * Saves the document and, on failure, shows the save's error text in a box parented to the given
 * widget.
 */
#include "ui/window_part.h"

#include <QString>

#include "ui/message_boxes.h"

namespace tarnwick {

bool saveShowingFailure(MarketDocument& document, MessageBoxes& boxes, QWidget* parent) {
  const SaveResult result = document.save();
  if (!result.ok) boxes.error(parent, QString::fromStdString(result.error));
  return result.ok;
}

}  // namespace tarnwick
