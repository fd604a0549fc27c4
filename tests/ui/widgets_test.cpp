// The two stand-in controls: SpinEdit (raw text, read as a number on demand)
// and PageControl (tabs wrapping onto several rows).

#include <QApplication>
#include <QFocusEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <climits>
#include <memory>

#include "ui/message_boxes.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/spin_edit.h"

using tarnwick::PageControl;
using tarnwick::SpinEdit;

namespace {

// Reaches the arrow buttons' rectangles, which only the style knows.
class ProbedSpinEdit : public SpinEdit {
 public:
  // Fills a spin-box style option from this widget's state and asks the style where the chosen
  // arrow lies, so clicks hit the arrows in whatever style runs the test.
  QPoint buttonCentre(QStyle::SubControl button) const {
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_SpinBox, &option, button, this).center();
  }
};

// Stands for the main window: records the presses that come up to it.
class Owner : public QWidget {
 public:
  // Counts the presses that reach this widget after the child controls pass them up.
  int presses = 0;

 protected:
  // Accepting the press ends its travel here.
  void mousePressEvent(QMouseEvent* event) override {
    ++presses;
    event->accept();
  }
};

// A doubled ampersand is a literal ampersand in a caption, where a single one would mark a
// mnemonic; pageControlDrawsCaptionsWhole checks that tabText turns each pair into one.
const QStringList kMainCaptions = {"Averages", "Risers && Fallers", "New && Delisted", "Portfolios", "Highs && Lows"};

// The page control as the main window sets it up.
PageControl* addPageControl(QWidget* owner, const QStringList& captions) {
  // A 249 by 425 control in 8-point type: pageControlWrapsTabs expects the five main captions to
  // need two rows at this width.
  auto* control = new PageControl(owner);
  control->setFont(QFont("Liberation Sans", 8));
  control->setGeometry(0, 0, 249, 425);
  for (const QString& caption : captions) control->addPage(new QWidget, caption);
  return control;
}

// Width of the dark (caption) pixels inside a tab.
int inkWidth(const QImage& image, const QRect& tab) {
  // Scans the tab inset a few pixels from its border, keeping the leftmost and rightmost pixels
  // darker than grey level 110.
  int left = INT_MAX, right = INT_MIN;
  for (int y = tab.top() + 3; y <= tab.bottom() - 2; ++y)
    for (int x = tab.left() + 2; x <= tab.right() - 2; ++x)
      if (qGray(image.pixel(x, y)) < 110) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  // With no dark pixel, left stays above right and the width is 0; ink in columns 20 through 59
  // gives 59 - 20 + 1 = 40.
  return right < left ? 0 : right - left + 1;
}

// The ways spinEditSteps moves the value: keys, the arrow buttons and the wheel.
enum class Step { KeyUp, KeyDown, PageUp, ButtonUp, ButtonDown, WheelUp };

}  // namespace

// Registration lets QTest data columns hold Step values.
Q_DECLARE_METATYPE(Step)

class WidgetsTest : public QObject {
  Q_OBJECT

 private slots:
  // The message boxes as the user meets them: an error is an error box with OK alone, a
  // plain message has OK alone and no icon, a question offers Yes and No (and Cancel
  // where asked) and Escape is No (or Cancel).
  void messageBoxesLookAsTheyMean() {
    tarnwick::QtMessageBoxes boxes;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // Each box is modal and runs its own event loop, so the answer is queued on a zero-delay timer
    // before the call that opens the box; the timer fires inside that loop, records the box's icon
    // and buttons, then presses the key that closes it.
    auto answerWith = [&](int key) {
      // key is copied because the timer fires after answerWith has returned; icon and buttons are
      // the test's own locals, which outlive every box.
      QTimer::singleShot(0, [&, key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        icon = box->icon();
        buttons = box->standardButtons();
        QTest::keyClick(box, Qt::Key(key));
      });
    };
    answerWith(Qt::Key_Return);
    boxes.error(nullptr, "This file is damaged or cannot be found.");
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    answerWith(Qt::Key_Return);
    boxes.tell(nullptr, "You cannot add this share because it has been delisted.");
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    answerWith(Qt::Key_Escape);
    // Escape on a box that offers Cancel answers Cancel.
    QCOMPARE(boxes.confirm(nullptr, "Save changes?", true), tarnwick::MessageBoxes::Answer::Cancel);
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Without Cancel, Escape answers No.
    answerWith(Qt::Key_Escape);
    QCOMPARE(boxes.confirm(nullptr, "Are you sure?", false), tarnwick::MessageBoxes::Answer::No);
  }

  void spinEditKeepsTypedText_data();
  void spinEditKeepsTypedText();
  void spinEditValueReadsText_data();
  void spinEditValueReadsText();
  void spinEditSetValueClamps_data();
  void spinEditSetValueClamps();
  void spinEditSteps_data();
  void spinEditSteps();
  void spinEditMaxLength();

  void pageControlWrapsTabs();
  void pageControlDrawsCaptionsWhole();
  void pageControlClickSelectsTab_data();
  void pageControlClickSelectsTab();
  void pageControlPassesOtherPressesOn_data();
  void pageControlPassesOtherPressesOn();
};

void WidgetsTest::spinEditKeepsTypedText_data() {
  QTest::addColumn<QString>("typed");
  QTest::newRow("digits then letter") << "12a";
  QTest::newRow("lone minus") << "-";
  QTest::newRow("letters") << "abc";
  QTest::newRow("blanks around") << " 7 ";
  QTest::newRow("beyond range") << "500";
  QTest::newRow("empty") << "";
}

// Neither Enter nor leaving the field may interpret or correct the text.
void WidgetsTest::spinEditKeepsTypedText() {
  QFETCH(QString, typed);
  SpinEdit spin;
  spin.setRange(0, 100);
  spin.setValue(40);
  spin.show();
  QVERIFY(QTest::qWaitForWindowExposed(&spin));

  // Select all and Backspace empty the field through the keyboard, so the typed text does not land
  // beside the 40 already there.
  spin.selectAll();
  QTest::keyClick(&spin, Qt::Key_Backspace);
  QTest::keyClicks(&spin, typed);
  QCOMPARE(spin.text(), typed);

  QTest::keyClick(&spin, Qt::Key_Return);
  // Sending the FocusOut event directly runs the widget's focus-out handling without moving the
  // real focus elsewhere.
  QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&spin, &focusOut);
  QCOMPARE(spin.text(), typed);
}

// value() clamps a readable number to the range, as 99 gives 50, and reads the minimum, -50, for
// any text that is not a whole number with an optional sign and surrounding blanks.
void WidgetsTest::spinEditValueReadsText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("value");
  // Range -50..50 throughout.
  QTest::newRow("plain") << "12" << 12;
  QTest::newRow("blanks around") << "  7 " << 7;
  QTest::newRow("plus sign") << "+3" << 3;
  QTest::newRow("negative") << "-20" << -20;
  QTest::newRow("leading zeros") << "0042" << 42;
  QTest::newRow("above max") << "99" << 50;
  QTest::newRow("below min") << "-99" << -50;
  QTest::newRow("trailing letter") << "12a" << -50;
  QTest::newRow("empty") << "" << -50;
  QTest::newRow("lone minus") << "-" << -50;
  QTest::newRow("inner blank") << "1 2" << -50;
  QTest::newRow("decimal") << "1.5" << -50;
  // Eleven digits overflow int, so the text counts as unreadable and gives the minimum rather than
  // being clamped to the maximum.
  QTest::newRow("too big for int") << "99999999999" << -50;
}

void WidgetsTest::spinEditValueReadsText() {
  QFETCH(QString, text);
  QFETCH(int, value);
  SpinEdit spin;
  spin.setRange(-50, 50);
  spin.setText(text);
  QCOMPARE(spin.value(), value);
  // Reading the value leaves the raw text untouched.
  QCOMPARE(spin.text(), text);
}

// changes counts changed signals, which follow the shown text rather than the number: 11 clamped
// to 10 over the text 10 emits none, while 5 over 05 rewrites the text and emits one.
void WidgetsTest::spinEditSetValueClamps_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<int>("value");
  QTest::addColumn<QString>("after");
  QTest::addColumn<int>("changes");
  // Range 1..10 throughout.
  QTest::newRow("inside") << "5" << 7 << "7" << 1;
  QTest::newRow("below") << "5" << 0 << "1" << 1;
  QTest::newRow("far below") << "5" << INT_MIN << "1" << 1;
  QTest::newRow("above") << "5" << 99 << "10" << 1;
  QTest::newRow("same text") << "5" << 5 << "5" << 0;
  QTest::newRow("clamps to same text") << "10" << 11 << "10" << 0;
  QTest::newRow("same number, other text") << "05" << 5 << "5" << 1;
  QTest::newRow("over raw text") << "x" << 3 << "3" << 1;
}

void WidgetsTest::spinEditSetValueClamps() {
  QFETCH(QString, before);
  QFETCH(int, value);
  QFETCH(QString, after);
  QFETCH(int, changes);
  SpinEdit spin;
  spin.setRange(1, 10);
  spin.setText(before);
  // The spy starts after setText, so only what setValue emits is counted.
  QSignalSpy changed(&spin, &SpinEdit::changed);
  spin.setValue(value);
  QCOMPARE(spin.text(), after);
  QCOMPARE(changed.count(), changes);
}

// A step starts from value(): unreadable 12a reads as the minimum 0, so up gives 1; 50 reads as
// the maximum 10, so down gives 9; empty reads as 0, already the minimum, so down changes nothing
// and the text stays empty.
void WidgetsTest::spinEditSteps_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<Step>("step");
  QTest::addColumn<QString>("after");
  // Range 0..10 throughout; every change of text must be announced once.
  QTest::newRow("key up") << "5" << Step::KeyUp << "6";
  QTest::newRow("key down") << "5" << Step::KeyDown << "4";
  QTest::newRow("up arrow") << "5" << Step::ButtonUp << "6";
  QTest::newRow("down arrow") << "5" << Step::ButtonDown << "4";
  QTest::newRow("wheel") << "5" << Step::WheelUp << "6";
  QTest::newRow("page up stops at max") << "5" << Step::PageUp << "10";
  QTest::newRow("at max") << "10" << Step::KeyUp << "10";
  QTest::newRow("at min, arrow") << "0" << Step::ButtonDown << "0";
  QTest::newRow("garbage counts as min") << "12a" << Step::ButtonUp << "1";
  QTest::newRow("empty counts as min") << "" << Step::KeyDown << "";
  QTest::newRow("above range steps from max") << "50" << Step::KeyDown << "9";
  QTest::newRow("blanks dropped") << " 3 " << Step::KeyUp << "4";
}

void WidgetsTest::spinEditSteps() {
  QFETCH(QString, before);
  QFETCH(Step, step);
  QFETCH(QString, after);
  // ProbedSpinEdit supplies the arrow buttons' centres; showing and sizing the widget gives the
  // style real rectangles to report.
  ProbedSpinEdit spin;
  spin.setRange(0, 10);
  spin.resize(80, 22);
  spin.show();
  QVERIFY(QTest::qWaitForWindowExposed(&spin));
  spin.setText(before);
  // The spy starts after setText, so only the step's own emissions are counted.
  QSignalSpy changed(&spin, &SpinEdit::changed);

  switch (step) {
    case Step::KeyUp:
      QTest::keyClick(&spin, Qt::Key_Up);
      break;
    case Step::KeyDown:
      QTest::keyClick(&spin, Qt::Key_Down);
      break;
    case Step::PageUp:
      QTest::keyClick(&spin, Qt::Key_PageUp);
      break;
    case Step::ButtonUp:
      QTest::mouseClick(&spin, Qt::LeftButton, {}, spin.buttonCentre(QStyle::SC_SpinBoxUp));
      break;
    case Step::ButtonDown:
      QTest::mouseClick(&spin, Qt::LeftButton, {}, spin.buttonCentre(QStyle::SC_SpinBoxDown));
      break;
    case Step::WheelUp: {
      // An angleDelta of 120 eighths of a degree is one upward notch of a standard wheel, taken as
      // a single step up.
      const QPointF at(10, 10);
      QWheelEvent wheel(at, spin.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(&spin, &wheel);
      break;
    }
  }
  QCOMPARE(spin.text(), after);
  // A step that changes the text emits changed exactly once; one that leaves it as it was, at the
  // maximum, the minimum or empty, emits nothing.
  QCOMPARE(changed.count(), after == before ? 0 : 1);
}

void WidgetsTest::spinEditMaxLength() {
  SpinEdit spin;
  spin.setRange(0, 999);
  // A maxLength of 0 means no limit: all twelve characters, letters included, are kept.
  QCOMPARE(spin.maxLength(), 0);
  QTest::keyClicks(&spin, "1234567890ab");
  QCOMPARE(spin.text(), QString("1234567890ab"));  // no limit by default

  spin.setText("");
  spin.setMaxLength(3);
  QSignalSpy changed(&spin, &SpinEdit::changed);
  // With a limit of 3 the keys 4 and 5 are dropped; each of the three keys kept emits changed
  // once.
  QTest::keyClicks(&spin, "1x345");
  QCOMPARE(spin.text(), QString("1x3"));
  QCOMPARE(changed.count(), 3);

  QString longer = "abcd";
  int pos = 0;
  // validate refuses by length alone: four characters are Invalid past the limit of 3, while a-c,
  // no number at all, is Acceptable within it.
  QCOMPARE(spin.validate(longer, pos), QValidator::Invalid);
  QString within = "a-c";
  QCOMPARE(spin.validate(within, pos), QValidator::Acceptable);
}

void WidgetsTest::pageControlWrapsTabs() {
  QWidget owner;
  PageControl* control = addPageControl(&owner, kMainCaptions);
  owner.show();
  QVERIFY(QTest::qWaitForWindowExposed(&owner));

  QCOMPARE(control->count(), 5);
  QCOMPARE(control->rowCount(), 2);
  const QFontMetrics fm(control->font());
  // The page's rectangle in the control's coordinates; the next check allows at most 8 pixels of
  // frame across the 249-pixel width.
  const QRect pageArea(control->currentPage()->mapTo(control, QPoint(0, 0)), control->currentPage()->size());
  QVERIFY2(pageArea.width() >= 249 - 8, qPrintable(QString::number(pageArea.width())));
  QVERIFY(pageArea.bottom() < 425);

  QSet<int> rowTops;
  for (int i = 0; i < control->count(); ++i) {
    const QRect tab = control->tabRect(i);
    const QString shown = control->tabText(i);
    QVERIFY2(tab.left() >= 0 && tab.right() < 249 && tab.top() >= 0, qPrintable(shown));
    // Each tab leaves at least 4 pixels beyond its caption's advance, so the caption fits inside
    // it.
    QVERIFY2(fm.horizontalAdvance(shown) + 4 <= tab.width(), qPrintable(shown));
    QVERIFY2(tab.bottom() < pageArea.top(), qPrintable(shown));
    for (int j = 0; j < i; ++j) QVERIFY(!tab.intersects(control->tabRect(j)));
    // A hit test at a tab's centre returns that tab, so clicks agree with what is drawn.
    QCOMPARE(control->tabAt(tab.center()), i);
    rowTops.insert(tab.top());
  }
  // The distinct tab tops count the rows, which must match rowCount.
  QCOMPARE(rowTops.size(), control->rowCount());
}

// Reads the pixels: every caption appears whole, and "&&" as a single "&".
void WidgetsTest::pageControlDrawsCaptionsWhole() {
  QWidget owner;
  PageControl* control = addPageControl(&owner, kMainCaptions);
  owner.show();
  QVERIFY(QTest::qWaitForWindowExposed(&owner));

  QCOMPARE(control->tabText(1), QString("Risers & Fallers"));
  // grab renders the control into an image whose pixels inkWidth reads; the 3-pixel tolerance
  // allows for the glyphs' side bearings, which advance widths include and ink does not.
  const QImage image = control->grab().toImage();
  const QFontMetrics fm(control->font());
  for (int i = 0; i < control->count(); ++i) {
    const QString shown = control->tabText(i);
    const int ink = inkWidth(image, control->tabRect(i));
    const int expected = fm.horizontalAdvance(shown);
    QVERIFY2(qAbs(ink - expected) <= 3, qPrintable(QString("%1: ink %2, text %3").arg(shown).arg(ink).arg(expected)));
  }
}

void WidgetsTest::pageControlClickSelectsTab_data() {
  QTest::addColumn<int>("index");
  // One row per caption, named after it, so a failure names the tab.
  for (int i = 0; i < kMainCaptions.size(); ++i) QTest::addRow("%s", qPrintable(kMainCaptions[i])) << i;
}

void WidgetsTest::pageControlClickSelectsTab() {
  QFETCH(int, index);
  QWidget owner;
  PageControl* control = addPageControl(&owner, kMainCaptions);
  owner.show();
  QVERIFY(QTest::qWaitForWindowExposed(&owner));
  QCOMPARE(control->currentIndex(), 0);
  // The spy starts once tab 0 is current, so only the click's own change is counted.
  QSignalSpy changed(control, &PageControl::currentChanged);

  QTest::mouseClick(control, Qt::LeftButton, {}, control->tabRect(index).center());

  QCOMPARE(control->currentIndex(), index);
  QCOMPARE(control->currentPage(), control->page(index));
  QVERIFY(control->page(index)->isVisible());
  for (int i = 0; i < control->count(); ++i) QCOMPARE(control->page(i)->isVisible(), i == index);
  // Clicking the tab already current emits no currentChanged; any other tab emits once, carrying
  // the new index.
  if (index == 0) {
    QCOMPARE(changed.count(), 0);
  } else {
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), index);
  }
  // The chosen tab's row now lies against the page.
  for (int i = 0; i < control->count(); ++i) QVERIFY(control->tabRect(i).bottom() <= control->tabRect(index).bottom());
}

void WidgetsTest::pageControlPassesOtherPressesOn_data() {
  QTest::addColumn<QString>("where");
  QTest::addColumn<bool>("reachesOwner");
  // A press on a tab is taken by selecting it; presses on the empty strip, the page and the frame
  // edge go on to the owner.
  QTest::newRow("tab") << "tab" << false;
  QTest::newRow("empty tab strip") << "strip" << true;
  QTest::newRow("page background") << "page" << true;
  QTest::newRow("frame edge") << "frame" << true;
}

void WidgetsTest::pageControlPassesOtherPressesOn() {
  QFETCH(QString, where);
  QFETCH(bool, reachesOwner);
  Owner owner;
  owner.resize(300, 450);
  // Two short captions: one row with room to spare at its right.
  PageControl* control = addPageControl(&owner, {"One", "Two"});
  owner.show();
  QVERIFY(QTest::qWaitForWindowExposed(&owner));
  QCOMPARE(control->rowCount(), 1);

  const QRect second = control->tabRect(1);
  QWidget* target = control;
  QPoint at;
  if (where == "tab") {
    at = second.center();
  } else if (where == "strip") {
    // Three pixels in from the right, at the tabs' height, lies past the last tab, as the hit
    // test's -1 confirms.
    at = QPoint(control->width() - 3, second.center().y());
    QCOMPARE(control->tabAt(at), -1);
  } else if (where == "page") {
    // This press is sent to the page widget itself, so reaching the owner means it travels up
    // through the control.
    target = control->currentPage();
    at = target->rect().center();
  } else {
    // One pixel in from the left and two above the bottom, on the control's frame.
    at = QPoint(1, control->height() - 2);
  }
  QTest::mousePress(target, Qt::LeftButton, {}, at);
  QTest::mouseRelease(target, Qt::LeftButton, {}, at);
  QCOMPARE(owner.presses, reachesOwner ? 1 : 0);
  // Only the press on a tab changes the current tab.
  QCOMPARE(control->currentIndex(), where == "tab" ? 1 : 0);
}

QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
