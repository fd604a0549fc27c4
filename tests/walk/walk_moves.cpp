// The moves on the lists, the spin edits and check boxes, the scope, the search box, the
// sheets, the keyboard, help, Save and Revert.
#include "walk_moves.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <array>

#include "ui/store_text.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/spin_edit.h"
#include "walk_input.h"
#include "walk_snapshot.h"

namespace tarnwick::walk {

namespace {

// Picks an entry by the number modulo the table's size, so any 32-bit number lands on an entry: 14
// in the 12 SpinTexts gives index 2, "12".
template <class T, std::size_t N>
const T& chosen(const std::array<T, N>& table, std::uint32_t number) {
  return table[number % N];
}

// Texts a user types into a spin edit: in range, out of range, and no number at all.
constexpr std::array<const char*, 12> SpinTexts{"1", "5", "12", "30", "0", "99", "250", "-3", "", "x", "07", " 20"};

// The navigation keys an ArrowInList move presses, each with the name written into the action's
// words.
constexpr std::array<std::pair<Qt::Key, const char*>, 6> ListKeys{{{Qt::Key_Up, "Up"},
                                                                   {Qt::Key_Down, "Down"},
                                                                   {Qt::Key_Home, "Home"},
                                                                   {Qt::Key_End, "End"},
                                                                   {Qt::Key_PageDown, "PageDown"},
                                                                   {Qt::Key_PageUp, "PageUp"}}};

// A key with its modifiers and the name the action's words use for it.
struct KeyPress {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  const char* name;
};
// Keys sent to the window through pressKey, landing wherever the focus happens to be rather than
// on a chosen widget.
const std::array<KeyPress, 5> FreeKeys{{{Qt::Key_Tab, {}, "Tab"},
                                        {Qt::Key_Escape, {}, "Escape"},
                                        {Qt::Key_F1, {}, "F1"},
                                        {Qt::Key_Return, {}, "Enter"},
                                        {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"}}};

// Only lists in view that have entries are candidates, so `pick` chooses among them: with two such
// lists, pick 7 gives the second (7 % 2 = 1).
QString clickList(World& world, const Action& action) {
  QList<ListBox*> lists;
  for (ListBox* list : inView<ListBox>(world.form()))
    if (list->count() > 0) lists << list;
  if (lists.isEmpty()) return "no list in view has entries";
  ListBox* list = lists[int(action.pick % lists.size())];
  // `detail` chooses the row; the filter above guarantees count() is at least one, so the modulo
  // never divides by zero.
  const int row = int(action.detail % list->count());
  const QString entry = entryText(list, row);
  clickRow(list, row, action.flag ? Qt::ControlModifier : Qt::NoModifier);
  return QString("click %1 entry %2 \"%3\"%4")
      .arg(list->objectName())
      .arg(row)
      .arg(entry, action.flag ? " with Ctrl" : "");
}

// Unlike clickList, an empty list in view can be chosen here; the words then show an empty current
// entry.
QString arrowInList(World& world, const Action& action) {
  const QList<ListBox*> lists = inView<ListBox>(world.form());
  if (lists.isEmpty()) return "no list in view";
  ListBox* list = lists[int(action.pick % lists.size())];
  const auto& [key, name] = chosen(ListKeys, action.detail);
  QTest::keyClick(list, key);
  return QString("%1 in %2, now at \"%3\"")
      .arg(name, list->objectName(), list->currentItem() ? list->currentItem()->text().trimmed() : QString());
}

// Null when no spin edit is in view; both spin moves then report that and do nothing.
SpinEdit* spinInView(World& world, const Action& action) {
  const QList<SpinEdit*> spins = inView<SpinEdit>(world.form());
  return spins.isEmpty() ? nullptr : spins[int(action.pick % spins.size())];
}

QString stepSpin(World& world, const Action& action) {
  SpinEdit* spin = spinInView(world, action);
  if (!spin) return "no spin edit in view";
  QTest::keyClick(spin, action.flag ? Qt::Key_Up : Qt::Key_Down);
  return QString("%1 in %2, now \"%3\"").arg(action.flag ? "Up" : "Down", spin->objectName(), spin->text());
}

// Ctrl+A then Delete clear the old value so the typed text replaces it; Enter commits it. The
// texts include out-of-range values, an empty entry, a non-number, a leading zero and a leading
// space.
QString typeSpin(World& world, const Action& action) {
  SpinEdit* spin = spinInView(world, action);
  if (!spin) return "no spin edit in view";
  const QString text = chosen(SpinTexts, action.detail);
  QTest::mouseClick(spin, Qt::LeftButton);
  QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(spin, Qt::Key_Delete);
  QTest::keyClicks(spin, text);
  QTest::keyClick(spin, Qt::Key_Return);
  return QString("type \"%1\" into %2, Enter").arg(text, spin->objectName());
}

QString clickCheckBox(World& world, const Action& action) {
  const QList<QCheckBox*> boxes = inView<QCheckBox>(world.form());
  if (boxes.isEmpty()) return "no check box in view";
  QCheckBox* box = boxes[int(action.pick % boxes.size())];
  // Clicks 6 px in from the left edge at half height instead of the widget's centre, which QTest
  // uses by default.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  return QString("click %1, now %2").arg(box->objectName(), box->isChecked() ? "ticked" : "clear");
}

QString changeScope(World& world, const Action& action) {
  // Steps the lstPennies combo with a key, without opening its pop-up; `flag` chooses Up.
  auto* scope = control<QComboBox>(world.form(), "lstPennies");
  QTest::keyClick(scope, action.flag ? Qt::Key_Up : Qt::Key_Down);
  return QString("%1 in lstPennies, now \"%2\"").arg(action.flag ? "Up" : "Down", scope->currentText());
}

// A name of the store cut short (as the user types part of one), or no name at all.
QString searchText(World& world, const Action& action) {
  const PriceStore& store = world.form().document().store();
  // With `flag` or an empty store, one of the fixed texts; otherwise the lowercased first 1 to 9
  // characters of a share's name. Pick 11 gives 1 + 11 % 9 = 3 characters.
  if (action.flag || store.ShareCount() == 0)
    return chosen(std::array{"", "zz", "AllShareAvg", "a b", "99"}, action.detail);
  const QString name = toQt(shareName(store, int(action.detail % store.ShareCount()))).trimmed();
  return name.left(1 + int(action.pick % 9)).toLower();
}

QString search(World& world, const Action& action) {
  const QString text = searchText(world, action);
  auto* box = control<QLineEdit>(world.form(), "edtSearch");
  // The click gives the box focus so the key clicks reach it; the box is not cleared first.
  QTest::mouseClick(box, Qt::LeftButton);
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Return);
  auto* shares = control<ListBox>(world.form(), "lstAllShares");
  return QString("search \"%1\", Enter: Shares list at \"%2\"")
      .arg(text, shares->currentItem() ? shares->currentItem()->text().trimmed() : QString());
}

QString switchSheet(World& world, const Action& action) {
  auto* pages = control<PageControl>(world.form(), "sheetTabs");
  // Clicks the centre of the tab's rectangle, so the change of sheet goes through the tab bar the
  // way a user's would.
  const int sheet = int(action.pick % std::uint32_t(pages->count()));
  QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(sheet).center());
  return QString("click the tab \"%1\"").arg(pages->tabText(sheet));
}

QString freeKey(World& world, const Action& action) {
  const KeyPress& press = chosen(FreeKeys, action.detail);
  // The focus is read before the press because Tab or Escape can move it.
  QWidget* focus = QApplication::focusWidget();
  const QString where = focus ? focus->objectName() : QString("the window");
  pressKey(world.form(), press.key, press.modifiers);
  // A focused widget without an object name is named by its class instead.
  return QString("press %1 in %2").arg(press.name, where.isEmpty() ? focus->metaObject()->className() : where);
}

// Revert answered No leaves everything as it was.
QString revert(World& world, const Action& action) {
  // The answer is queued before the click so the confirmation box takes it. Only No is held to the
  // snapshot, because Yes may bring back the saved prices.
  world.boxes().answers = {action.flag ? MessageBoxes::Answer::Yes : MessageBoxes::Answer::No};
  const Snapshot before = snapshot(world.form());
  const QString done =
      clickButton(world.form(), "btnRevert") + QString(", answering %1").arg(action.flag ? "Yes" : "No");
  if (!action.flag && snapshot(world.form()) != before)
    world.notice({"Revert answered No changes nothing", "the prices or the portfolio changed"});
  return done;
}

// Help mode stays on until the next press of this kind, and is switched on by one in four
// of the others, so most of the walk runs outside it.
QString helpButton(World& world, const Action& action) {
  auto* hint = control<QToolButton>(world.form(), "btnHint");
  // A hint button already on is always clicked, which turns help mode off; otherwise only detail %
  // 4 == 0 turns it on, and the rest go to btnHelp.
  if (!hint->isChecked() && action.detail % 4 != 0) return clickButton(world.form(), "btnHelp");
  QTest::mouseClick(hint, Qt::LeftButton);
  return QString("click \"?\": help mode %1").arg(hint->isChecked() ? "on" : "off");
}

// Exit answered Cancel keeps the window as it was; answered Yes, the next start shows the
// prices that were saved.
QString exitAndStart(World& world, const Action& action) {
  using Answer = MessageBoxes::Answer;
  // `detail` % 3 chooses the answer: detail 5 gives Cancel.
  const Answer answer = std::array{Answer::Yes, Answer::No, Answer::Cancel}[action.detail % 3];
  world.boxes().answers = {answer};
  const Snapshot before = snapshot(world.form());
  const qsizetype errorsBefore = world.boxes().errors.size();
  QTest::mouseClick(control<QPushButton>(world.form(), "btnExit"), Qt::LeftButton);
  QString done = QString("click btnExit, answering %1 if asked")
                     .arg(answer == Answer::Yes  ? "Yes"
                          : answer == Answer::No ? "No"
                                                 : "Cancel");
  // A window still visible means the Exit was not taken, so nothing may have changed.
  if (world.form().isVisible()) {
    if (snapshot(world.form()) != before)
      world.notice({"an Exit not taken changes nothing", "the prices or the portfolio changed"});
    return done + ": the window stays";
  }
  // Counts as saved only when the answer was Yes and no error box appeared during the Exit.
  const bool saved = answer == Answer::Yes && world.boxes().errors.size() == errorsBefore;
  // An even `pick` puts the starting files back before the new start, which discards what Exit
  // saved, so the comparison below is made only for an odd one.
  const bool startingFiles = action.pick % 2 == 0;
  if (!world.startAgain(startingFiles)) return done + ": THE WINDOW DID NOT START AGAIN";
  // The store after the new start must equal the one held before Exit.
  if (saved && !startingFiles && world.form().document().store() != before.store)
    world.notice({"what Exit saved comes back", "the prices after a new start differ from those saved"});
  return done + (startingFiles ? ", put the starting files back, start again" : ", start again");
}

}  // namespace

QString perform(World& world, const Action& action) {
  // Answers are cleared before and after every move so that answers queued by one move are never
  // left for a later one.
  world.boxes().answers.clear();
  // An immediately invoked lambda, so every move, whichever part handles it, passes through
  // settle() and the clearing below.
  const QString done = [&]() -> QString {
    switch (action.move) {
      case Move::ClickList:
        return clickList(world, action);
      case Move::ArrowInList:
        return arrowInList(world, action);
      case Move::StepSpin:
        return stepSpin(world, action);
      case Move::TypeSpin:
        return typeSpin(world, action);
      case Move::ClickCheckBox:
        return clickCheckBox(world, action);
      case Move::ChangeScope:
        return changeScope(world, action);
      case Move::Search:
        return search(world, action);
      case Move::SwitchSheet:
        return switchSheet(world, action);
      case Move::PressKey:
        return freeKey(world, action);
      case Move::Save:
        return clickButton(world.form(), "btnSave");
      case Move::SaveKey:
        pressKey(world.form(), Qt::Key_S, Qt::ControlModifier);
        return "press Ctrl+S";
      case Move::Revert:
        return revert(world, action);
      case Move::HelpButton:
        return helpButton(world, action);
      case Move::ExitAndStart:
        return exitAndStart(world, action);
      // The Portfolios sheet moves go to performOnPortfolio, which first shows that sheet.
      case Move::TypeIntoCell:
      case Move::ClickAdd:
      case Move::RemoveHolding:
      case Move::DragShareToTable:
      case Move::DragHoldingRow:
      case Move::DragColumnTitle:
      case Move::SwitchPortfolio:
        return performOnPortfolio(world, action);
      // The New & Delisted and Update moves go to performOnMarket.
      case Move::ChooseDelisted:
      case Move::Delete:
      case Move::Combine:
      case Move::SelectAll:
      case Move::UpdateFromService:
      case Move::UpdateSilentCancel:
      case Move::UpdateSilentTimeout:
        return performOnMarket(world, action);
    }
    // Reached only by a value outside the cases listed above.
    return "an unknown move";
  }();
  settle();
  world.boxes().answers.clear();
  return done;
}

}  // namespace tarnwick::walk
