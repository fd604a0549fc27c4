/*
 * Turns one seeded random stream into walk actions. A weighted table of moves picks each action's
 * move, and three further draws fill its pick, detail and flag. actionCode prints an action back
 * as text by looking its move up in the same table.
 */
#include "walk_action.h"

#include <array>
#include <numeric>
#include <utility>

namespace tarnwick::walk {

namespace {

// Each move with its weight and name.
struct MoveKind {
  Move move;
  // A move's chance is its weight over TotalWeight, so ClickList at 14 is the commonest move.
  int weight;
  const char* name;
};

constexpr std::array Moves{
    MoveKind{Move::ClickList, 14, "ClickList"},
    MoveKind{Move::ArrowInList, 8, "ArrowInList"},
    MoveKind{Move::StepSpin, 5, "StepSpin"},
    MoveKind{Move::TypeSpin, 4, "TypeSpin"},
    MoveKind{Move::ClickCheckBox, 3, "ClickCheckBox"},
    MoveKind{Move::ChangeScope, 3, "ChangeScope"},
    MoveKind{Move::Search, 4, "Search"},
    MoveKind{Move::SwitchSheet, 8, "SwitchSheet"},
    MoveKind{Move::PressKey, 3, "PressKey"},
    MoveKind{Move::TypeIntoCell, 8, "TypeIntoCell"},
    MoveKind{Move::ClickAdd, 5, "ClickAdd"},
    MoveKind{Move::RemoveHolding, 3, "RemoveHolding"},
    MoveKind{Move::DragShareToTable, 4, "DragShareToTable"},
    MoveKind{Move::DragHoldingRow, 2, "DragHoldingRow"},
    MoveKind{Move::DragColumnTitle, 2, "DragColumnTitle"},
    MoveKind{Move::SwitchPortfolio, 4, "SwitchPortfolio"},
    MoveKind{Move::Save, 4, "Save"},
    MoveKind{Move::SaveKey, 1, "SaveKey"},
    MoveKind{Move::Revert, 4, "Revert"},
    MoveKind{Move::ChooseDelisted, 5, "ChooseDelisted"},
    MoveKind{Move::Delete, 2, "Delete"},
    MoveKind{Move::Combine, 3, "Combine"},
    MoveKind{Move::SelectAll, 2, "SelectAll"},
    MoveKind{Move::UpdateFromService, 2, "UpdateFromService"},
    MoveKind{Move::UpdateSilentCancel, 1, "UpdateSilentCancel"},
    MoveKind{Move::UpdateSilentTimeout, 1, "UpdateSilentTimeout"},
    MoveKind{Move::HelpButton, 3, "HelpButton"},
    MoveKind{Move::ExitAndStart, 1, "ExitAndStart"},
};

// Summed at compile time over the table, so a weight changed or a move added there needs no other
// edit; the table as given sums to 109.
constexpr int TotalWeight =
    std::accumulate(Moves.begin(), Moves.end(), 0, [](int sum, const MoveKind& kind) { return sum + kind.weight; });

}  // namespace

QString actionCode(const Action& action) {
  const char* name = "?";
  // A move missing from the table prints as "?". The loop does not stop at a match, so a duplicate
  // move would take its last entry's name.
  for (const MoveKind& kind : Moves)
    if (kind.move == action.move) name = kind.name;
  return QString("%1(%2, %3%4)").arg(name).arg(action.pick).arg(action.detail).arg(action.flag ? ", flag" : "");
}

Action ActionDice::next() {
  // The loop subtracts weights until one exceeds what is left: roll 20 passes ClickList (14),
  // leaves 6 and lands on ArrowInList (8).
  int roll = std::uniform_int_distribution<int>(0, TotalWeight - 1)(random_);
  Action action;
  for (const MoveKind& kind : Moves) {
    if (roll < kind.weight) {
      action.move = kind.move;
      break;
    }
    roll -= kind.weight;
  }
  // The three draws follow the move's in a fixed order, so one seed always yields the same
  // sequence of actions; pick and detail keep the low 32 bits.
  action.pick = std::uint32_t(random_());
  action.detail = std::uint32_t(random_());
  action.flag = random_() % 2 == 0;
  return action;
}

}  // namespace tarnwick::walk
