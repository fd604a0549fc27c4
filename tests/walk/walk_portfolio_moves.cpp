// The moves on the Portfolios sheet: typing into the entered cells, Add and Remove, a
// share dragged in from the Shares list, rows and columns dragged, and the switch between
// the two portfolios. Each first clicks the sheet's tab when another sheet is in view.
#include <QApplication>
#include <QDrag>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <array>

#include "core/portfolio/portfolio_file.h"
#include "ui/widgets/list_box.h"
#include "walk_input.h"
#include "walk_moves.h"

namespace tarnwick::walk {

namespace {

// What a user types into each entered cell: good entries, their edges and mistakes.
constexpr std::array<const char*, 12> PriceTexts{"150", "12.5", "0.25",  "16383", "16384", "0",
                                                 "-5",  "abc",  "99.99", "1,234", "150p",  "7.125"};
constexpr std::array<const char*, 9> DateTexts{"7/3/2004", "29/2/2024", "31/2/2001",  "1/1/1950", "31/12/2077",
                                               "1/1/2078", "x",         "12/13/2020", "-"};
constexpr std::array<const char*, 8> ShareTexts{"0", "100", "-1", "2147483647", "2147483648", "1e3", "abc", " 7 "};

QTableWidget* table(World& world) { return control<QTableWidget>(world.form(), "grdPortfolio"); }
QTableView* nameColumn(World& world) { return control<QTableView>(world.form(), "grdPortfolioNames"); }
int holdings(World& world) { return int(world.form().document().portfolio().holdings.size()); }

QPoint nameCentre(World& world, int row) {
  QTableView* names = nameColumn(world);
  return names->visualRect(names->model()->index(row, NameColumn)).center();
}

QString typeIntoCell(World& world, const Action& action) {
  if (holdings(world) == 0) return "no holding to type into";
  const int row = int(action.pick % std::uint32_t(holdings(world)));
  const int column = std::array{PricePaidColumn, PurchaseDateColumn, SharesColumn}[action.detail % 3];
  const std::uint32_t which = action.detail / 3;
  const QString text = column == PricePaidColumn ? PriceTexts[which % PriceTexts.size()]
                       : column == SharesColumn  ? ShareTexts[which % ShareTexts.size()]
                                                 : DateTexts[which % DateTexts.size()];
  QTableWidget* grid = table(world);
  grid->scrollToItem(grid->item(row, column));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, column)).center());
  if (action.flag) pressKey(world.form(), Qt::Key_F2);
  typeText(world.form(), text);
  pressKey(world.form(), Qt::Key_Return);
  return QString("click cell (%1, %2)%3, type \"%4\", Enter")
      .arg(row)
      .arg(QString::fromLatin1(PortfolioColumnTitles[std::size_t(column)].data(),
                               qsizetype(PortfolioColumnTitles[std::size_t(column)].size())),
           action.flag ? ", F2" : "", text);
}

QString removeHolding(World& world, const Action& action) {
  if (holdings(world) == 0) return "no holding to remove";
  const int row = int(action.pick % std::uint32_t(holdings(world)));
  QTest::mouseClick(nameColumn(world)->viewport(), Qt::LeftButton, {}, nameCentre(world, row));
  QTest::mouseClick(control<QPushButton>(world.form(), "btnRemove"), Qt::LeftButton);
  return QString("click holding %1's name, click btnRemove").arg(row);
}

// The drag starts in the Shares list as the user starts it, with the press that chooses
// the share. The offscreen platform ends a drag at once without carrying it to another
// widget, and a drop event sent by hand has no source list, which the table rightly
// refuses; so the drag is let go over the table and the drop itself is not made.
QString dragShareToTable(World& world, const Action& action) {
  auto* shares = control<ListBox>(world.form(), "lstAllShares");
  if (shares->count() == 0) return "the Shares list is empty";
  const int row = int(action.pick % std::uint32_t(shares->count()));
  shares->scrollToItem(shares->item(row));
  const QPoint from = shares->visualItemRect(shares->item(row)).center();
  QTest::mousePress(shares->viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(shares->viewport(), from + QPoint(3 * QApplication::startDragDistance(), 0));
  const bool started = shares->findChild<QDrag*>() != nullptr;
  QWidget* area = table(world)->viewport();
  QTest::mouseRelease(area, Qt::LeftButton, {}, area->rect().center());
  return QString("drag Shares entry %1 \"%2\" to the portfolio table%3")
      .arg(row)
      .arg(entryText(shares, row), started ? "" : " (no drag started)");
}

QString dragHoldingRow(World& world, const Action& action) {
  const int count = holdings(world);
  if (count < 2) return "fewer than two holdings to reorder";
  const int from = int(action.pick % std::uint32_t(count)), to = int(action.detail % std::uint32_t(count));
  dragRowByName(nameColumn(world), from, to);
  return QString("drag holding %1 by its name to row %2").arg(from).arg(to);
}

QString dragColumnTitle(World& world, const Action& action) {
  const int from = int(action.pick % PortfolioColumnCount), to = int(action.detail % PortfolioColumnCount);
  tarnwick::dragColumnTitle(table(world), from, to);
  return QString("drag the title of grid column %1 to grid column %2").arg(from).arg(to);
}

QString switchPortfolio(World& world, const Action& action) {
  const int number = int(action.pick % 2) + 1;
  world.boxes().answers = {action.flag ? MessageBoxes::Answer::Yes : MessageBoxes::Answer::No};
  auto* option = control<QRadioButton>(world.form(), number == 1 ? "optPortfolio1" : "optPortfolio2");
  QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
  return QString("click Portfolio %1, answering %2").arg(number).arg(action.flag ? "Yes" : "No");
}

}  // namespace

QString performOnPortfolio(World& world, const Action& action) {
  showSheet(world.form(), PortfolioSheetIndex);
  switch (action.move) {
    case Move::TypeIntoCell:
      return typeIntoCell(world, action);
    case Move::ClickAdd:
      return clickButton(world.form(), "btnAdd");
    case Move::RemoveHolding:
      return removeHolding(world, action);
    case Move::DragShareToTable:
      return dragShareToTable(world, action);
    case Move::DragHoldingRow:
      return dragHoldingRow(world, action);
    case Move::DragColumnTitle:
      return dragColumnTitle(world, action);
    case Move::SwitchPortfolio:
      return switchPortfolio(world, action);
    default:
      return "not a portfolio move";
  }
}

}  // namespace tarnwick::walk
