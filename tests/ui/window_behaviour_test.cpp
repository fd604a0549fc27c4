// The main window's own behaviour: layout, search, selection, the title and price row,
// the graph's tip, help mode and its pop-ups, the keys, and Copy to Clipboard.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QWhatsThis>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "core/graph/graph_model.h"
#include "core/store/price_text.h"
#include "core/store/prices_file.h"
#include "core/text/calendar.h"
#include "test_support.h"
#include "ui/desktop_identity.h"
#include "ui/graph/graph_paint_box.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/spin_edit.h"

using namespace tarnwick;

namespace {

// BP, A&B, BARC and ZED, one delisted; A&B rises from 100 to 105 on the latest day,
// ZED has no price on the latest day.
PriceStore titledStore() {
  PriceStore store = sampleStore(4, 1, {"OLD", "A&B", "BARC", "ZED"});
  store.addShare("BP");
  store.row(1)[DayCount - 2] = 100;
  store.row(1)[DayCount - 1] = 105;
  store.row(3)[DayCount - 1] = 0;
  return store;
}

// The title the graph shows for the share in that slot of the store.
QString titleOf(const PriceStore& store, int slot) {
  return QString::fromLatin1(graphTitle(store, {}, false, slot, shareName(store, slot)).c_str());
}

// True when a right click on the list opens its context menu; the menu is closed again.
bool contextMenuOpens(ListBox* list) {
  bool opened = false;
  QObject scope;  // a check that no menu ran ends with this call
  QTimer::singleShot(0, &scope, [&] {
    if (QWidget* menu = QApplication::activePopupWidget()) {
      opened = true;
      menu->close();
    }
  });
  const QPoint at = list->viewport()->rect().center();
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
  QApplication::sendEvent(list->viewport(), &rightClick);
  return opened;
}

// The help pop-up on the screen, if one is open.
QWidget* helpPopup() {
  QWidget* popup = QApplication::activePopupWidget();
  return popup && popup->inherits("QWhatsThat") ? popup : nullptr;
}

// A click that reaches the control through its window, as the mouse's does: the press
// and the release are separate events, and a pop-up opened in between takes the release.
void clickThroughWindow(QWidget* control, QPoint at) {
  QWindow* window = control->window()->windowHandle();
  const QPoint inWindow = control->mapTo(control->window(), at);
  QTest::mousePress(window, Qt::LeftButton, {}, inWindow);
  QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow);
}

// Where the pop-up shows a link: the point, found from the bottom up, at which the pointer
// turns into a hand. A null point when there is none.
QPoint linkIn(QWidget* popup) {
  for (int y = popup->height() - 8; y > 8; y -= 2)
    for (int x = 12; x < popup->width() / 2; x += 6) {
      QTest::mouseMove(popup->windowHandle(), QPoint(x, y));
      if (popup->cursor().shape() == Qt::PointingHandCursor) return {x, y};
    }
  return {};
}

// A way the keys take: Tab round to the control `from` (or stay where the focus is), press
// the keys there, and the focus is then on the control `reaches` (when one is named).
struct KeyRoute {
  const char* from = nullptr;
  QList<QKeyCombination> keys;
  const char* reaches = nullptr;
};

// One sheet's part in a walk through the window by the keys alone.
struct SheetByKeys {
  int page = 0;
  QList<KeyRoute> setUp;   // chooses what turns on the buttons that wait for a choice
  QStringList tabOrder;    // the sheet's controls, as Tab reaches them
  QList<KeyRoute> offTab;  // the controls Tab passes by, and the keys that reach them
};

}  // namespace

Q_DECLARE_METATYPE(SheetByKeys)

namespace {

// The control that has the keyboard's focus: a spin edit or date picker rather than the
// text field inside it.
QWidget* focusedControl() {
  QWidget* focused = QApplication::focusWidget();
  while (focused && focused->parentWidget() && focused->parentWidget()->focusProxy() == focused)
    focused = focused->parentWidget();
  return focused;
}

QString focusedName() {
  const QWidget* focused = focusedControl();
  return focused ? focused->objectName() : QString("nothing");
}

// Presses the keys where the focus is, or in the menu that is open, as the keyboard does.
void press(QKeyCombination keys) {
  QTest::keyClick(static_cast<QWidget*>(nullptr), keys.key(), keys.keyboardModifiers());
}

// Presses Tab until the control of that name has the focus; false when it never gets it.
bool tabTo(const QString& name) {
  for (int presses = 0; presses < 60 && focusedName() != name; ++presses) press(Qt::Key_Tab);
  return focusedName() == name;
}

// Takes the route; false, with why, when it goes astray.
bool follow(const KeyRoute& route, QString& why) {
  if (route.from && !tabTo(route.from)) {
    why = QString("Tab never reaches %1").arg(route.from);
    return false;
  }
  for (const QKeyCombination keys : route.keys) press(keys);
  if (route.reaches && focusedName() != route.reaches) {
    why = QString("the keys from %1 reach %2, not %3").arg(route.from, focusedName(), route.reaches);
    return false;
  }
  return true;
}

// The controls Tab (or Shift+Tab) goes through from the focus until it comes back round,
// in order, the one it started on last. A control that keeps the focus ends the list,
// with a note that it does.
QStringList tabRound(bool forward) {
  const QWidget* start = focusedControl();
  QStringList round;
  for (int presses = 0; presses < 80; ++presses) {
    const QWidget* before = focusedControl();
    press(forward ? QKeyCombination(Qt::Key_Tab) : QKeyCombination(Qt::SHIFT | Qt::Key_Backtab));
    if (focusedControl() == before) return round << focusedName() + " keeps the focus";
    round << focusedName();
    if (focusedControl() == start) return round;
  }
  return round << "and the focus never comes back round";
}

// The same round, begun at `first`.
QStringList startingAt(const QStringList& round, const QString& first) {
  const qsizetype at = round.indexOf(first);
  return at < 0 ? round : round.mid(at) + round.first(at);
}

// The controls of the window a user works, as it stands: every visible, enabled button,
// box, list, table, text field, the tabs, and whatever opens a menu of its own. The parts
// of a compound control (a spin edit's text, a table's titles) are the control itself.
QList<QWidget*> operableControls(const QWidget& window) {
  const auto compound = [](const QWidget* w) {
    return qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w);
  };
  QList<QWidget*> controls;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    if (w->window() != &window || !w->isVisible() || !w->isEnabled()) continue;
    bool inside = false;
    for (const QWidget* parent = w->parentWidget(); parent != &window; parent = parent->parentWidget())
      inside = inside || compound(parent);
    if (!inside && (compound(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                    qobject_cast<PageControl*>(w) || w->contextMenuPolicy() == Qt::CustomContextMenu))
      controls << w;
  }
  return controls;
}

// True when `later` stands after `earlier` as the page reads: along a row from the left,
// and the rows from the top down; controls whose tops lie within a few pixels share a row.
bool readsAfter(const QWidget* earlier, const QWidget* later, const QWidget* page) {
  const QPoint a = earlier->mapTo(page, QPoint()), b = later->mapTo(page, QPoint());
  return std::abs(a.y() - b.y()) <= 4 ? b.x() > a.x() : b.y() > a.y();
}

// The key a caption's "&" underlines (upper case), or none.
QChar mnemonicOf(const QString& caption) {
  const QString text = QString(caption).replace("&&", "");
  const qsizetype at = text.indexOf('&');
  return at >= 0 && at + 1 < text.size() ? text[at + 1].toUpper() : QChar();
}

// The store of the walk by keys: two delisted shares, so that Delete, Combine and Select
// All can all be on at once.
PriceStore keyWalkStore() { return sampleStore(6, 2, {"OLD", "GONE", "A&B", "BARC", "BP", "ZED"}); }

}  // namespace

class WindowBehaviourTest : public QObject {
  Q_OBJECT

  WorkingFolder folder;
  ScriptedBoxes boxes;

  // A started window, shown on the screen.
  std::unique_ptr<MainWindow> shown() {
    auto form = folder.started(boxes);
    form->show();
    return form;
  }

 private slots:
  void initTestCase() { folder.writePrices(titledStore()); }

  void layoutFollowsTheOuterSize() {
    auto form = folder.started(boxes);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QSize frame = form->frameGeometry().size() - form->size();
    form->resize(QSize(1000, 700) - frame);
    QCOMPARE(control(*form, "sheetTabs")->height(), 589);
    QCOMPARE(control(*form, "sheetTabs")->width(), 340);
    QCOMPARE(control(*form, "lstAllShares")->x(), 363);
    QCOMPARE(control(*form, "grdPrice")->geometry().left(), 467);
    QCOMPARE(control(*form, "grdPrice")->width(), 517);
    QCOMPARE(control(*form, "Graph")->geometry().topLeft(), QPoint(467, 152));
    QCOMPARE(control(*form, "Graph")->width(), 517);
    QCOMPARE(control(*form, "lblGraphTitle")->width(), 517);
    QCOMPARE(control(*form, "lblMonths")->x(), 609);
    QCOMPARE(control(*form, "lblAvg1")->pos(), QPoint(767, 645));
    QCOMPARE(control(*form, "lstMovingDown")->geometry(), QRect(169, 134, 154, 385));
    QCOMPARE(control(*form, "grdPortfolio")->width(), 316);
    QCOMPARE(control(*form, "lstDelisted")->height(), 241);
    QCOMPARE(control(*form, "Graph")->height(), 484);
    QCOMPARE(control(*form, "btnUpdate")->geometry(), QRect(8, 24, 81, 25));
  }

  // The window carries the program's own icon (the theme's, else the built-in one) and
  // names the desktop entry it belongs to.
  void theWindowIsTiedToItsDesktopEntry() {
    applyDesktopIdentity();
    QCOMPARE(QGuiApplication::desktopFileName(), QString("org.orrinbury.Tarnwick"));
    auto form = shown();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QIcon icon = form->windowIcon();
    QVERIFY(!icon.isNull());
    QVERIFY(!icon.pixmap(48, 48).isNull());
  }

  // Every Alt key of the window belongs to one control, on every sheet: Alt+R reverts on
  // the Portfolios sheet, where Remove stands beside it.
  void everyAltKeyIsOneControls() {
    auto form = shown();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QMap<QChar, QString> owner;
    for (const QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
      const QString text = QString(button->text()).replace("&&", "");
      const qsizetype at = text.indexOf('&');
      if (at < 0 || at + 1 >= text.size()) continue;
      const QChar key = text[at + 1].toLower();
      QVERIFY2(!owner.contains(key),
               qPrintable(QString("Alt+%1: %2 and %3").arg(key, owner[key], button->objectName())));
      owner[key] = button->objectName();
    }
    QSignalSpy reverted(control<QPushButton>(*form, "btnRevert"), &QPushButton::clicked);
    QTest::keyClick(form.get(), Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(reverted.count(), 1);  // a mnemonic clicks the button a moment later
  }

  // Tab goes along the top row as it reads: Update, (Save,) Revert, Search, Help, ?, Exit.
  void tabFollowsTheTopRow() {
    auto form = shown();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    control(*form, "btnUpdate")->setFocus();
    QStringList visited;
    for (int step = 0; step < 5; ++step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, (QStringList{"btnRevert", "edtSearch", "btnHelp", "btnHint", "btnExit"}));
  }

  // The sheets turn by keyboard: Ctrl+Tab and Ctrl+PgDn onwards, Ctrl+Shift+Tab and
  // Ctrl+PgUp back, from anywhere in the window; Tab reaches the tabs, and the arrow
  // keys turn them.
  void theSheetsTurnByKeyboard() {
    auto form = shown();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* pages = control<PageControl>(*form, "sheetTabs");
    QCOMPARE(pages->currentIndex(), 3);
    QWidget* search = control(*form, "edtSearch");
    search->setFocus();
    const std::pair<QKeyCombination, int> turns[] = {
        {Qt::CTRL | Qt::Key_Tab, 4},
        {Qt::CTRL | Qt::Key_PageDown, 5},
        {Qt::CTRL | Qt::Key_Tab, 0},
        {Qt::CTRL | Qt::Key_PageUp, 5},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, 4},
        {Qt::CTRL | Qt::Key_PageUp, 3},
    };
    for (const auto& [keys, page] : turns) {
      QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
      QCOMPARE(pages->currentIndex(), page);
    }
    control(*form, "btnExit")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), pages);
    QTest::keyClick(pages, Qt::Key_Right);
    QCOMPARE(pages->currentIndex(), 4);
    QTest::keyClick(pages, Qt::Key_Home);
    QCOMPARE(pages->currentIndex(), 0);
  }

  // Tab and Shift+Tab leave the portfolio table rather than going round its cells.
  void tabLeavesThePortfolioTable() {
    auto form = shown();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* table = control<QTableWidget>(*form, "grdPortfolio");
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
      table->setFocus();
      QTest::keyClick(table, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
      QVERIFY2(QApplication::focusWidget() != table, key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
    }
  }

  // The whole window works by the keys alone. On every sheet, turned to with Ctrl+Tab, Tab
  // goes round every control the user works, the window's and the sheet's, each once, in
  // the order they read (the top row, the tabs, the sheet, the Shares column, the graph's
  // column), and Shift+Tab goes the same way back. The controls Tab passes by (a radio
  // button not chosen, the portfolio's date picker) are reached by their own keys, and
  // every Alt key shown clicks its control.
  void everyControlIsReachedByKeys_data() {
    QTest::addColumn<SheetByKeys>("sheet");
    const QKeyCombination right(Qt::Key_Right);
    QTest::newRow("Averages") << SheetByKeys{
        0,
        {},
        {"spnAverage1", "spnAverage2", "optSimple", "chkRecentCrossing", "spnCrossing", "chkPriceWithin",
         "spnPercentDiff", "lstMovingUp", "lstMovingDown", "chkRising", "chkFalling"},
        {{"optSimple", {right}, "optExp"}}};
    QTest::newRow("Risers & Fallers") << SheetByKeys{
        1, {}, {"pickerFrom", "pickerTo", "comboPeriod", "lstRisers", "lstFallers"}, {}};
    QTest::newRow("New & Delisted, a delisted and another share chosen")
        << SheetByKeys{2,
                       {{"lstDelisted", {Qt::Key_Down}}, {"lstAllShares", {Qt::Key_End}}},
                       {"lstDelisted", "btnDelete", "btnCombine", "btnSelectAll", "lstRecentIssues", "spnRecentDays"},
                       {}};
    QTest::newRow("Portfolios, with a holding added")
        << SheetByKeys{3,
                       {{"lstAllShares", {Qt::Key_End}}, {"btnAdd", {Qt::Key_Space}}},
                       {"optPortfolio1", "grdPortfolio", "btnRemove", "btnAdd"},
                       // The purchase date's picker is the table's: F2 on the date hands it the keys.
                       {{"optPortfolio1", {right}, "optPortfolio2"},
                        {"grdPortfolio", {right, right, right, right, right, right, Qt::Key_F2}, "purchaseDatePicker"},
                        {nullptr, {Qt::Key_Escape}, "grdPortfolio"}}};
    QTest::newRow("Highs & Lows") << SheetByKeys{
        4, {}, {"spnHighLow", "spnHighLowMonths", "lstNearHigh", "lstNearLow"}, {}};
  }

  void everyControlIsReachedByKeys() {
    QFETCH(SheetByKeys, sheet);
    WorkingFolder market;
    market.writePrices(keyWalkStore());
    auto form = market.started(boxes);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QVERIFY2(focusedControl(), "the window gives the focus to a control");
    auto* pages = control<PageControl>(*form, "sheetTabs");
    for (int turns = 0; turns < pages->count() && pages->currentIndex() != sheet.page; ++turns)
      press(Qt::CTRL | Qt::Key_Tab);
    QCOMPARE(pages->currentIndex(), sheet.page);
    QString why;
    for (const KeyRoute& route : sheet.setUp) QVERIFY2(follow(route, why), qPrintable(why));

    QStringList expected{"btnUpdate"};
    if (control(*form, "btnSave")->isEnabled()) expected << "btnSave";
    expected << "btnRevert"
             << "edtSearch"
             << "btnHelp"
             << "btnHint"
             << "btnExit"
             << "sheetTabs" << sheet.tabOrder << "lstPennies"
             << "lstAllShares"
             << "grdPrice"
             << "spnMonths"
             << "chkShowGrid"
             << "lblAvg1"
             << "lblAvg2";
    const QStringList round = startingAt(tabRound(true), "btnUpdate");
    QCOMPARE(round.join(", "), expected.join(", "));
    QStringList back = tabRound(false);
    std::reverse(back.begin(), back.end());
    QCOMPARE(startingAt(back, "btnUpdate").join(", "), expected.join(", "));

    // The sheet's controls in the order they read.
    QWidget* page = pages->currentPage();
    const QWidget* before = nullptr;
    for (const QString& name : round) {
      const QWidget* reached = control(*form, qPrintable(name));
      if (!page->isAncestorOf(reached)) continue;
      if (before)
        QVERIFY2(readsAfter(before, reached, page),
                 qPrintable(QString("%1 comes after %2 but reads before it").arg(name, before->objectName())));
      before = reached;
    }
    QStringList offTab;
    for (const KeyRoute& route : sheet.offTab) offTab << route.reaches;
    for (const QWidget* operable : operableControls(*form))
      QVERIFY2(round.contains(operable->objectName()) || offTab.contains(operable->objectName()),
               qPrintable(operable->objectName() + " is off the Tab round"));
    for (const KeyRoute& route : sheet.offTab) QVERIFY2(follow(route, why), qPrintable(why));

    // The Alt keys but the top row's (they would start a download, open the help or close
    // the window, and are tried on their own). A box or a radio button takes the focus as
    // well. A button an Alt key before has turned off (Combine once Delete has gone) is
    // passed over.
    const QStringList topRow{"btnUpdate", "btnSave", "btnRevert", "btnHelp", "btnExit"};
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
      const QChar key = mnemonicOf(button->text());
      if (key.isNull() || !button->isVisible() || !button->isEnabled() || topRow.contains(button->objectName()))
        continue;
      QSignalSpy clicked(button, &QAbstractButton::clicked);
      press(Qt::ALT | Qt::Key(key.unicode()));
      QTRY_VERIFY2(clicked.count() == 1, qPrintable(QString("Alt+%1 clicks %2").arg(key, button->objectName())));
      if (button->isCheckable())
        QVERIFY2(
            focusedControl() == button,
            qPrintable(
                QString("Alt+%1 leaves the focus on %2, not on %3").arg(key, focusedName(), button->objectName())));
    }
  }

  // Shift+F10 opens the focused control's menu, as a right click does, and the arrow keys
  // and Enter choose in it (Escape closes it): the Shares list's, once a share is chosen,
  // the Update button's and each legend's colours, which Space opens as well.
  void menusOpenByKeys_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<QByteArray>("menu");
    QTest::addColumn<QByteArray>("entry");
    using Keys = QList<QKeyCombination>;
    const QKeyCombination menuKey(Qt::SHIFT | Qt::Key_F10);
    QTest::newRow("the Shares list's") << QByteArray("lstAllShares") << Keys{Qt::Key_End, menuKey}
                                       << QByteArray("shareMenu") << QByteArray("copyToClipboardAction");
    QTest::newRow("the Update button's") << QByteArray("btnUpdate") << Keys{menuKey} << QByteArray("updateMenu")
                                         << QByteArray();
    QTest::newRow("a legend's") << QByteArray("lblAvg2") << Keys{menuKey} << QByteArray("ColourMenu")
                                << QByteArray("Returntodefault");
    QTest::newRow("a legend's, by Space")
        << QByteArray("lblAvg1") << Keys{Qt::Key_Space} << QByteArray("ColourMenu") << QByteArray();
  }

  void menusOpenByKeys() {
    QFETCH(QByteArray, name);
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(QByteArray, menu);
    QFETCH(QByteArray, entry);
    auto form = shown();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QVERIFY2(tabTo(name), "Tab reaches the control");
    std::optional<QSignalSpy> chosen;
    if (!entry.isEmpty())
      chosen.emplace(control<QMenu>(*form, menu.constData())->findChild<QAction*>(entry), &QAction::triggered);
    QString opened, active;
    QTimer inMenu;  // looks for the menu, which the keys open in an event loop of its own
    connect(&inMenu, &QTimer::timeout, form.get(), [&] {
      auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!open) return;
      inMenu.stop();
      opened = open->objectName();
      for (int presses = 0; presses < 6 && !entry.isEmpty() && active != entry; ++presses) {
        QTest::keyClick(open, Qt::Key_Down);
        active = open->activeAction() ? open->activeAction()->objectName() : QString();
      }
      QTest::keyClick(open, entry.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
    });
    inMenu.start(10);
    for (const QKeyCombination key : keys) press(key);
    QTRY_VERIFY(!opened.isEmpty());
    QCOMPARE(opened, QString(menu));
    QVERIFY(!QApplication::activePopupWidget());
    if (entry.isEmpty()) return;
    QCOMPARE(chosen->count(), 1);
    if (menu == "shareMenu")
      QCOMPARE(QApplication::clipboard()->text(), control<ListBox>(*form, "lstAllShares")->currentText().trimmed());
  }

  // Space and Enter click the focused button, the "?" button as well.
  void keysClickTheFocusedButton_data() {
    QTest::addColumn<QKeyCombination>("key");
    QTest::newRow("Space") << QKeyCombination(Qt::Key_Space);
    QTest::newRow("Enter") << QKeyCombination(Qt::Key_Return);
    QTest::newRow("Enter on the keypad") << QKeyCombination(Qt::KeypadModifier | Qt::Key_Enter);
  }

  void keysClickTheFocusedButton() {
    QFETCH(QKeyCombination, key);
    auto form = shown();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* hint = control<QToolButton>(*form, "btnHint");
    QVERIFY(tabTo("btnHint"));
    press(key);
    QVERIFY2(hint->isChecked(), "help mode is on");
    press(key);
    QVERIFY2(!hint->isChecked(), "help mode is off");
    QVERIFY(tabTo("btnHelp"));
    press(key);
    QVERIFY(helpWindow(*form) && helpWindow(*form)->isVisible());
  }

  // The Scope box shows its longest entry whole, centred under its caption, between the
  // sheets and the price grid.
  void theScopeBoxShowsItsEntriesWhole() {
    auto form = shown();
    auto* scope = control<QComboBox>(*form, "lstPennies");
    scope->setCurrentIndex(2);
    QVERIFY2(scope->width() >= scope->sizeHint().width(),
             qPrintable(QString("%1 < %2").arg(scope->width()).arg(scope->sizeHint().width())));
    QVERIFY(std::abs(scope->geometry().center().x() - control(*form, "lblScope")->geometry().center().x()) <= 1);
    QVERIFY(scope->x() > control(*form, "sheetTabs")->geometry().right());
    QVERIFY(scope->geometry().right() < control(*form, "grdPrice")->x());
    QCOMPARE(scope->property("helpContext").toInt(), 120);
  }

  // Update on prices that already reach today, by the window's clock, says so as
  // information, not as an error.
  void updateOnPricesUpToDateInforms() {
    WorkingFolder current;
    PriceStore store = sampleStore(2, 0);
    const CalendarDate today{2026, 12, 16};
    store.DayDates[DayCount - 1] = makeMarketDate(today);
    current.writePrices(store);
    ScriptedBoxes told;
    auto form = current.started(told, [today] { return today; });
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTest::mouseClick(control<QPushButton>(*form, "btnUpdate"), Qt::LeftButton);
    QCOMPARE(told.informed, QStringList{"Your prices are already up-to-date."});
    QVERIFY(told.errors.isEmpty());
  }

  void searchSelectsTheMostSimilarShare() {
    auto form = folder.started(boxes);
    auto* search = control<QLineEdit>(*form, "edtSearch");
    auto* shares = control<ListBox>(*form, "lstAllShares");
    QTest::keyClicks(search, "bp");
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(shares->currentText(), QString("BP       "));
    QCOMPARE(control<QLabel>(*form, "lblGraphTitle")->text(), titleOf(titledStore(), 4));
    QVERIFY(search->text().isEmpty());

    QTest::keyClicks(search, "qqq");
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(shares->currentText(), QString("BP       "));
    QVERIFY(search->text().isEmpty());
  }

  void titleAndPriceRowFollowTheShare_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::newRow("market average") << "AllShareAvg"
                                    << "AllShareAvg (";
    QTest::newRow("a rise, ampersand as named") << "A&B      "
                                                << "A&B (+5% @ 105p)";
    QTest::newRow("no latest price") << "ZED      "
                                     << "ZED (Delisted?)";
    QTest::newRow("delisted") << "OLD      "
                              << "OLD (Delisted?)";
  }

  void titleAndPriceRowFollowTheShare() {
    QFETCH(QString, entry);
    QFETCH(QString, title);
    auto form = shown();
    clickEntry(control<ListBox>(*form, "lstAllShares"), entry);
    const QString shownTitle = control<QLabel>(*form, "lblGraphTitle")->text();
    QVERIFY2(shownTitle.startsWith(title), qPrintable(shownTitle));
    auto* prices = control<QTableWidget>(*form, "grdPrice");
    prices->horizontalScrollBar()->setValue(prices->horizontalScrollBar()->maximum());
    const PriceStore store = titledStore();
    QCOMPARE(prices->item(0, DayCount - 1)->text(),
             QString::fromStdString(marketDateText(store.DayDates[DayCount - 1])));
    if (entry != "AllShareAvg")
      QCOMPARE(prices->item(1, DayCount - 1)->text(),
               QString::fromLatin1(priceText(store.row(findShare(store, entry.toStdString()).value())[DayCount - 1])));
  }

  void marketAverageSwitchesAddAndTheMenuOff() {
    auto form = shown();
    auto* shares = control<ListBox>(*form, "lstAllShares");
    auto* add = control<QPushButton>(*form, "btnAdd");
    QVERIFY(!add->isEnabled() && !contextMenuOpens(shares));
    clickEntry(shares, "BARC     ");
    QVERIFY(add->isEnabled() && contextMenuOpens(shares));
    QCOMPARE(control<QLabel>(*form, "lblGraphTitle")->text(), titleOf(titledStore(), 2));
    clickEntry(shares, "AllShareAvg");
    QVERIFY(!add->isEnabled() && !contextMenuOpens(shares));
  }

  void combineNeedsOneDelistedAndAnotherShare() {
    auto form = shown();
    auto* shares = control<ListBox>(*form, "lstAllShares");
    auto* combine = control<QPushButton>(*form, "btnCombine");
    control<PageControl>(*form, "sheetTabs")->setCurrentIndex(2);
    clickEntry(control<ListBox>(*form, "lstDelisted"), "OLD      ");
    clickEntry(shares, "OLD      ");
    QVERIFY2(!combine->isEnabled(), "the same name in both lists");
    clickEntry(shares, "BARC     ");
    QVERIFY(combine->isEnabled());
    clickEntry(shares, "AllShareAvg");
    QVERIFY(!combine->isEnabled());
  }

  // Select All chooses nothing to combine: with the delisted share never clicked and a
  // real share chosen, Combine stays off.
  void selectAllLeavesCombineAsItWas() {
    auto form = shown();
    auto* pages = control<PageControl>(*form, "sheetTabs");
    QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(2).center());
    clickEntry(control<ListBox>(*form, "lstAllShares"), "BARC     ");
    QTest::mouseClick(control<QPushButton>(*form, "btnSelectAll"), Qt::LeftButton);
    QCOMPARE(control<ListBox>(*form, "lstDelisted")->selectedItems().size(), 1);
    QVERIFY(control<QPushButton>(*form, "btnDelete")->isEnabled());
    QVERIFY(!control<QPushButton>(*form, "btnCombine")->isEnabled());
  }

  void copyPutsTheNameWithoutPadding() {
    auto form = folder.started(boxes);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto* shares = control<ListBox>(*form, "lstAllShares");
    clickEntry(shares, "BP       ");
    shares->setFocus();
    QTest::keyClick(shares, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("BP"));
  }

  void tipFollowsAPressOnThePlot() {
    auto form = folder.started(boxes);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto* graph = control<GraphPaintBox>(*form, "Graph");
    auto* tip = control<QLabel>(*form, "lblGraphTip");
    QTest::mousePress(graph, Qt::LeftButton, {}, QPoint(42, 100));
    QVERIFY(tip->isVisible());
    const CalendarDate first = marketDateParts(titledStore().DayDates[0]);
    QVERIFY2(tip->text().startsWith(QString("%1-").arg(first.day)), qPrintable(tip->text()));
    QTest::mouseRelease(graph, Qt::LeftButton, {}, QPoint(42, 100));
    QVERIFY(!tip->isVisible());
    QTest::mousePress(graph, Qt::LeftButton, {}, QPoint(10, 100));
    QVERIFY2(!tip->isVisible(), "left of the price axis there is no tip");
  }

  void monthsChangeTheRangeOnlyForAcceptedText() {
    auto form = folder.started(boxes);
    auto* months = control<SpinEdit>(*form, "spnMonths");
    auto* graph = control<GraphPaintBox>(*form, "Graph");
    months->setText("6");
    QCOMPARE(graph->currentDrawing().model->GraphSpan, 125);
    months->setText("0");
    QCOMPARE(graph->currentDrawing().model->GraphSpan, 125);
    control<QCheckBox>(*form, "chkShowGrid")->click();
    QVERIFY(!graph->currentDrawing().showGrid);
  }

  // A month count the spin edit refuses (0 or 99, pasted whole) leaves the graph as it
  // was drawn, its date axis included: the labels suit the months the range covers.
  void refusedMonthCountLeavesTheGraphAsDrawn() {
    auto form = folder.started(boxes);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto* months = control<SpinEdit>(*form, "spnMonths");
    auto* graph = control<GraphPaintBox>(*form, "Graph");
    const auto paste = [months](const char* text) {
      QApplication::clipboard()->setText(text);
      QTest::keyClick(months, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(months, Qt::Key_V, Qt::ControlModifier);
      return months->text() == text;
    };
    for (const auto& [accepted, span] : {std::pair("24", 500), {"12", 250}}) {
      QVERIFY(paste(accepted));
      QCOMPARE(graph->currentDrawing().model->GraphSpan, span);
      const QImage drawn = graph->grab().toImage();
      for (const char* refused : {"0", "99"}) {
        QVERIFY(paste(refused));
        QVERIFY2(graph->grab().toImage() == drawn, refused);
      }
    }
  }

  void helpModeShowsTopicsUntilItsButtonIsClickedAgain() {
    auto form = folder.started(boxes);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto* hint = control<QToolButton>(*form, "btnHint");
    auto* portfolioSheet = control(*form, "portfolioSheet");
    control<QPushButton>(*form, "btnHelp")->click();
    QVERIFY(helpWindow(*form));
    QVERIFY(helpWindow(*form)->source().toString().endsWith("contents.html"));
    QVERIFY2(form->frameGeometry().contains(helpWindow(*form)->frameGeometry().center()), "over the window");

    hint->click();
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WhatsThisCursor);
    QTest::mouseClick(portfolioSheet, Qt::LeftButton, {}, QPoint(200, 5));
    QCOMPARE(helpWindow(*form)->source().toString(), QString("qrc:/help/topics/390.html"));
    QTest::mouseClick(form.get(), Qt::LeftButton, {}, QPoint(700, 10));
    QVERIFY(helpWindow(*form)->source().toString().endsWith("topics/40.html"));
    hint->click();
    QVERIFY(!QApplication::overrideCursor());
    QTest::mouseClick(portfolioSheet, Qt::LeftButton, {}, QPoint(200, 5));
    QVERIFY2(helpWindow(*form)->source().toString().endsWith("topics/40.html"), "help mode has ended");
  }

  void everyHelpContextHasATopic() {
    auto form = folder.started(boxes);
    for (QWidget* w : form->findChildren<QWidget*>()) {
      const QVariant context = w->property("helpContext");
      if (context.isValid()) QVERIFY2(!HelpSystem::topicHtml(context.toInt()).isEmpty(), qPrintable(w->objectName()));
    }
    QVERIFY(!HelpSystem::topicHtml(40).isEmpty());
  }

  // In help mode a click shows the control's pop-up and still does what it does outside
  // help mode: the entry clicked in the Shares list becomes the share shown, and the Grid
  // box changes.
  void helpModeClickShowsThePopupAndGoesOn() {
    auto form = shown();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto* hint = control<QToolButton>(*form, "btnHint");
    auto* shares = control<ListBox>(*form, "lstAllShares");
    hint->click();
    clickThroughWindow(shares->viewport(), shares->visualItemRect(shares->findItems("BARC     ", {}).first()).center());
    QTRY_VERIFY(helpPopup());
    QCOMPARE(shares->currentText(), QString("BARC     "));
    QCOMPARE(control<QLabel>(*form, "lblGraphTitle")->text(), titleOf(titledStore(), 2));

    QWhatsThis::hideText();
    QTRY_VERIFY(!helpPopup());
    auto* grid = control<QCheckBox>(*form, "chkShowGrid");
    clickThroughWindow(grid, grid->rect().center());
    QTRY_VERIFY(helpPopup());
    QVERIFY(!grid->isChecked());
    QWhatsThis::hideText();
    hint->click();
  }

  // The link at the foot of a pop-up opens the contents in the help window.
  void popupLinkOpensTheContents() {
    auto form = shown();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    control<QToolButton>(*form, "btnHint")->click();
    auto* search = control(*form, "edtSearch");
    clickThroughWindow(search, search->rect().center());
    QWidget* popup = nullptr;
    QTRY_VERIFY((popup = helpPopup()));
    const QPoint link = linkIn(popup);
    QVERIFY2(!link.isNull(), "the pop-up shows a link");
    QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, link);
    QTRY_VERIFY(!helpPopup());
    QVERIFY(helpWindow(*form) && helpWindow(*form)->isVisible());
    QCOMPARE(helpWindow(*form)->source().toString(), QString("qrc:/help/contents.html"));
    control<QToolButton>(*form, "btnHint")->click();
  }

  // F1 opens the help window at the focused control's topic, the one help mode shows for
  // it (the window's own for a control without one), and Escape closes the help window.
  void f1ShowsTheFocusedControlsTopic_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("topic");
    QTest::newRow("a list") << QByteArray("lstAllShares") << 130;
    QTest::newRow("the search box") << QByteArray("edtSearch") << 140;
    QTest::newRow("a button") << QByteArray("btnUpdate") << 50;
    QTest::newRow("the portfolio table, its own topic") << QByteArray("grdPortfolio") << 400;
    QTest::newRow("no topic: the window's") << QByteArray("btnHint") << 40;
  }

  void f1ShowsTheFocusedControlsTopic() {
    QFETCH(QByteArray, name);
    QFETCH(int, topic);
    auto form = shown();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QWidget* focused = control(*form, name.constData());
    focused->setFocus();
    QTest::keyClick(focused, Qt::Key_F1);
    QTextBrowser* help = helpWindow(*form);
    QVERIFY(help && help->isVisible());
    QCOMPARE(help->source().toString(), QString("qrc:/help/topics/%1.html").arg(topic));
    QTRY_COMPARE(QApplication::activeWindow(), help);
    QTest::keyClick(help, Qt::Key_Escape);
    QTRY_VERIFY(!helpWindow(*form) || !helpWindow(*form)->isVisible());
  }

  // Ctrl+S saves as the Save button does, and the button's Alt+S stays.
  void saveKeysSave_data() {
    QTest::addColumn<Qt::KeyboardModifier>("modifier");
    QTest::newRow("Ctrl+S") << Qt::ControlModifier;
    QTest::newRow("Alt+S") << Qt::AltModifier;
  }

  void saveKeysSave() {
    QFETCH(Qt::KeyboardModifier, modifier);
    WorkingFolder own;
    own.writePrices(titledStore());
    auto form = own.started(boxes);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    control<PageControl>(*form, "sheetTabs")->setCurrentIndex(2);
    clickEntry(control<ListBox>(*form, "lstDelisted"), "OLD      ");
    QTest::mouseClick(control<QPushButton>(*form, "btnDelete"), Qt::LeftButton);
    auto* save = control<QPushButton>(*form, "btnSave");
    QVERIFY(save->isEnabled());
    QTest::keyClick(form.get(), Qt::Key_S, modifier);
    QTRY_VERIFY(!save->isEnabled());  // a mnemonic clicks the button a moment later
    QCOMPARE(*loadPricesFile(own.path(), "dat"), storeOf(*form));
    QVERIFY(storeOf(*form) != titledStore());
  }
};

QTEST_MAIN(WindowBehaviourTest)
#include "window_behaviour_test.moc"
