// What the parts of the main window share: the services the frame hands them, and the
// one way they save.
#pragma once

#include <functional>
#include <string>

#include "core/document/market_document.h"
#include "core/text/calendar.h"

class QWidget;

namespace tarnwick {

class HelpSystem;
class MessageBoxes;

// What the frame lends its parts: how to ask and tell the user, the help, and the
// window's clock.
struct PartServices {
  QWidget* window = nullptr;  // the parent of message boxes
  MessageBoxes* boxes = nullptr;
  HelpSystem* help = nullptr;
  std::function<bool()> helpMode;       // true while the "?" button is down
  std::function<CalendarDate()> today;  // today's local date
};

// Saves what has unsaved changes; a failure is shown with the system's message. False
// when it failed.
bool saveShowingFailure(MarketDocument& document, MessageBoxes& boxes, QWidget* parent);

}  // namespace tarnwick
