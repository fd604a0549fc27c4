// One step of the random walk through the window: what the user does, with the numbers
// that choose its target. The numbers are taken modulo what the window offers when the
// step is made, so any part of a walk can be replayed on its own.
#pragma once

#include <QString>
#include <cstdint>
#include <random>

namespace tarnwick::walk {

enum class Move {
  ClickList,            // a click on an entry of a list in view; Ctrl held when `flag`
  ArrowInList,          // an arrow, Home, End or Page key in a list in view
  StepSpin,             // the up or down arrow key in a spin edit in view
  TypeSpin,             // a text typed over a spin edit's text, then Enter
  ClickCheckBox,        // a check box in view
  ChangeScope,          // the up or down arrow key in the scope box
  Search,               // a text typed into the search box, then Enter
  SwitchSheet,          // a click on a tab of the page control
  PressKey,             // a key pressed where the keyboard focus is
  TypeIntoCell,         // a portfolio cell clicked, F2 when `flag`, a text typed, then Enter
  ClickAdd,             // Add on the Portfolios sheet
  RemoveHolding,        // a holding's name clicked, then Remove
  DragShareToTable,     // a share dragged from the Shares list onto the portfolio table
  DragHoldingRow,       // a holding dragged by its name to another row
  DragColumnTitle,      // a column title of the portfolio table dragged to another place
  SwitchPortfolio,      // Portfolio 1 or 2, answering "Save changes?" with `flag`
  Save,                 // the Save button
  SaveKey,              // Ctrl+S
  Revert,               // the Revert button, answering its question with `flag`
  ChooseDelisted,       // an entry of the Delisted? list, Ctrl held when `flag`
  Delete,               // Delete on the New & Delisted sheet
  Combine,              // Combine on the New & Delisted sheet
  SelectAll,            // Select All on the New & Delisted sheet
  UpdateFromService,    // Update against the running price service; Save tried, then Cancel, when `flag`
  UpdateSilentCancel,   // Update against a server that never answers, Save tried, then Cancel
  UpdateSilentTimeout,  // the same, left to give up after its one-second timeout
  HelpButton,           // the "?" button or Help (help mode is switched on for a while now and then)
  ExitAndStart,         // Exit, answering "Save changes?"; a closed window is started again,
                        // every other time after the starting files were put back
};

struct Action {
  Move move = Move::ClickList;
  std::uint32_t pick = 0;    // which control, entry or row
  std::uint32_t detail = 0;  // which key, text, place or second row
  bool flag = false;
};

// The action as a line of text that names its move and its numbers.
QString actionCode(const Action& action);

// Random actions from one seed, each move as often as its weight says (the downloads
// seldom: they take the longest).
class ActionDice {
 public:
  explicit ActionDice(std::uint64_t seed) : random_(seed) {}
  Action next();

 private:
  std::mt19937_64 random_;
};

}  // namespace tarnwick::walk
