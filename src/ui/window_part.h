// What the parts of the main window share: the share shown, the services the frame
// hands them, and the signals they talk by.
#pragma once

#include <functional>
#include <string>

#include "core/text/calendar.h"

class QWidget;

namespace tarnwick {

class HelpSystem;
class MessageBoxes;

// The share the graph, the price row and the title show: a share of the store by its
// name slot text, or the market average. The name stays that of the share chosen last,
// also while the market average is shown, so that the lists keep following it.
struct ShownShare {
  std::string name;
  bool marketAverage = true;
};

// What the frame lends its parts: how to ask and tell the user, the help, the window's
// Save, and its clock.
struct PartServices {
  QWidget* window = nullptr;  // the parent of message boxes
  MessageBoxes* boxes = nullptr;
  HelpSystem* help = nullptr;
  std::function<bool()> helpMode;       // true while the "?" button is down
  std::function<bool()> save;           // the Save button's work; false when it failed
  std::function<CalendarDate()> today;  // today's local date
};

}  // namespace tarnwick
