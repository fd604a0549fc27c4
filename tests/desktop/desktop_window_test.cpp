// The window on a real desktop: under Xvfb with a window manager (openbox), which frames
// the windows, stacks them and owns the close box. The clicks here are the real pointer's
// (XTEST, through xdotool), so each reaches whichever window the window manager shows at
// that point, as a user's click does. Run by tests/desktop/run.sh, which starts the
// window manager.
#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/settings/form_layout.h"
#include "core/settings/form_settings.h"
#include "e2e/e2e_processes.h"
#include "test_support.h"
#include "ui/download/download_dialog.h"
#include "ui/widgets/page_control.h"
#include "ui/window_frame.h"

using namespace tarnwick;

namespace {

// Moves the real pointer to a point of the screen and clicks there.
void clickOnScreen(QPoint at) {
  QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

QPoint centreOnScreen(const QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

// Double-clicks there with the real pointer.
void doubleClickOnScreen(QPoint at) {
  QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click",
                                "--repeat", "2", "--delay", "80", "1"});
}

// The frame the window manager put around a shown window; empty until it has framed it.
QSize frameOf(const QWidget& window) { return outerSize(window) - window.size(); }

// Where the window stands on the screen with its frame.
QRect outerRect(const QWidget& window) { return window.geometry().marginsAdded(windowFrame(window)); }

// Waits until the window is shown, framed and active; says what it waited for in vain.
QByteArray settled(QWidget& window) {
  if (!QTest::qWaitForWindowExposed(&window)) return "never shown";
  if (!QTest::qWaitFor([&] { return !frameOf(window).isNull(); }, 10000)) {
    QString where;
    QDebug(&where) << "never framed: at" << window.geometry();
    return where.toUtf8();
  }
  if (!QTest::qWaitForWindowActive(&window)) return "never active";
  return {};
}

// Where the window manager draws the window's close box: the last button of the title bar.
QPoint closeBoxOf(const QWidget& window) {
  const QRect outer = outerRect(window);
  const int titleHeight = window.geometry().top() - outer.top();
  return {outer.right() - titleHeight / 2 - 2, outer.top() + titleHeight / 2};
}

// The middle of the window's title bar, where a double click maximises or restores it.
QPoint titleBarOf(const QWidget& window) {
  const QRect outer = outerRect(window);
  return {outer.center().x(), outer.top() + (window.geometry().top() - outer.top()) / 2};
}

// Points the window's downloads at a price server that takes the connection and keeps
// quiet, and at no web host.
void pointAtSilentServer(const QString& settingsFile, const SilentServer& silent) {
  QSettings settings(settingsFile, QSettings::IniFormat);
  settings.setValue("PriceServerAddress", "127.0.0.1");
  settings.setValue("PriceServerPort", silent.port());
  settings.setValue("WebHost", "127.0.0.1");
  settings.setValue("WebPort", closedPort());
  settings.setValue("DownloadTimeout", 60);
}

// The outer size the settings file holds.
QSize storedOuterSize(const QString& settingsFile) {
  FormSettings s;
  unpackXy(QSettings(settingsFile, QSettings::IniFormat).value("xy").toUInt(), s);
  return {s.width, s.height};
}

// What became of the first modal message box: opened, and shut by the test itself because
// the user's answer never reached it.
struct BoxWatch {
  bool opened = false;
  bool forcedShut = false;
};

// Calls `act` with the first modal message box once it is on the screen, from inside the
// box's own event loop; a box still open 15 s later is shut.
void whenBoxOpens(const std::function<void(QMessageBox*)>& act, BoxWatch& watch) {
  auto* poll = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  QObject::connect(poll, &QTimer::timeout, [poll, clock, act, &watch] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!watch.opened) {
      if (!box || !box->isVisible()) return;
      watch.opened = true;
      clock->start();
      QTest::qWait(300);  // the window manager has stacked it
      act(box);
      return;
    }
    if (box && clock->elapsed() > 15000) {
      watch.forcedShut = true;
      box->reject();
    }
    if (!box || watch.forcedShut) poll->deleteLater();
  });
  poll->start(50);
}

}  // namespace

class DesktopWindowTest : public QObject {
  Q_OBJECT

  WorkingFolder folder;

 private slots:
  void initTestCase() { folder.writePrices(sampleStore(4, 1)); }

  // The outer size the window is closed at is the outer size it opens at, start after
  // start, centred on the screen, with the layout for that size and the outer minimum.
  void outerSizeSurvivesRestarts() {
    const QSize outer(1000, 700);
    ScriptedBoxes boxes;
    {
      auto form = folder.started(boxes);
      form->show();
      QCOMPARE(settled(*form), QByteArray());
      form->resize(outer - frameOf(*form));
      QTRY_COMPARE(outerRect(*form).size(), outer);
      QVERIFY(form->close());
    }
    for (int start = 1; start <= 5; ++start) {
      QCOMPARE(storedOuterSize(folder.settingsFile()), outer);
      auto form = folder.started(boxes);
      form->show();
      QCOMPARE(settled(*form), QByteArray());
      QTRY_COMPARE(outerRect(*form).size(), outer);
      const QPoint screenCentre = form->screen()->availableGeometry().center();
      QTRY_VERIFY2((outerRect(*form).center() - screenCentre).manhattanLength() <= 2,
                   qPrintable(QString("start %1: the frame's centre is off the screen's: %2,%3 %4x%5")
                                         .arg(start)
                                         .arg(outerRect(*form).x())
                                         .arg(outerRect(*form).y())
                                         .arg(outerRect(*form).width())
                                         .arg(outerRect(*form).height())));
      QCOMPARE(form->minimumSize() + frameOf(*form), QSize(726, 400));
      QCOMPARE(control<PageControl>(*form, "sheetTabs")->height(),
               formLayout(outer.width(), outer.height()).pageControlHeight);
      QVERIFY(form->close());
    }
    QCOMPARE(storedOuterSize(folder.settingsFile()), outer);
  }

  // Maximised by a double click on its title bar, the window fills the screen and its
  // sheets widen; closed so, it opens maximised, and restored by another double click it
  // has the outer size it had before it was maximised, in the middle of the screen.
  void aMaximisedWindowComesBackToItsSize() {
    const QSize normal(1000, 700);
    ScriptedBoxes boxes;
    {
      auto form = folder.started(boxes);
      form->show();
      QCOMPARE(settled(*form), QByteArray());
      form->resize(normal - frameOf(*form));
      QTRY_COMPARE(outerRect(*form).size(), normal);
      doubleClickOnScreen(titleBarOf(*form));
      QTRY_VERIFY(form->isMaximized());
      QTRY_COMPARE(outerRect(*form), form->screen()->availableGeometry());
      QTRY_VERIFY(control(*form, "sheetTabs")->width() > 500);
      QVERIFY(form->close());
    }
    for (int start = 1; start <= 2; ++start) {
      auto form = folder.started(boxes);
      form->show();
      QCOMPARE(settled(*form), QByteArray());
      QTRY_VERIFY(form->isMaximized());
      QTRY_COMPARE(outerRect(*form), form->screen()->availableGeometry());
      if (start == 1) {
        QVERIFY(form->close());  // closed maximised again, without having been restored
        continue;
      }
      doubleClickOnScreen(titleBarOf(*form));
      QTRY_VERIFY(!form->isMaximized());
      QTRY_COMPARE(outerRect(*form).size(), normal);
      const QPoint screenCentre = form->screen()->availableGeometry().center();
      QTRY_VERIFY((outerRect(*form).center() - screenCentre).manhattanLength() <= 2);
      QVERIFY(form->close());
    }
    QCOMPARE(storedOuterSize(folder.settingsFile()), normal);
  }

  // The window's close box closes it as Exit does, writing the settings.
  void closeBoxClosesTheWindow() {
    QFile::remove(folder.settingsFile());
    ScriptedBoxes boxes;
    auto form = folder.started(boxes);
    form->show();
    QCOMPARE(settled(*form), QByteArray());
    const QSize outer = outerRect(*form).size();
    clickOnScreen(closeBoxOf(*form));
    QTRY_VERIFY(!form->isVisible());
    QCOMPARE(storedOuterSize(folder.settingsFile()), outer);
  }

  // The download dialog opens in the middle of the screen, and its close box ends the
  // download as Cancel does.
  void downloadDialogIsCentredAndItsCloseBoxCancels() {
    SilentServer silent;
    pointAtSilentServer(folder.settingsFile(), silent);
    ScriptedBoxes boxes;
    auto form = folder.started(boxes);
    form->show();
    QCOMPARE(settled(*form), QByteArray());
    clickOnScreen(centreOnScreen(control(*form, "btnUpdate")));
    DownloadDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = form->findChild<DownloadDialog*>()) && dialog->isVisible());
    QCOMPARE(settled(*dialog), QByteArray());
    const QPoint screenCentre = dialog->screen()->availableGeometry().center();
    QVERIFY((outerRect(*dialog).center() - screenCentre).manhattanLength() <= 2);
    clickOnScreen(closeBoxOf(*dialog));
    QTRY_VERIFY(!form->findChild<DownloadDialog*>());
    QVERIFY(control<QPushButton>(*form, "btnUpdate")->isEnabled());
    QVERIFY(boxes.errors.isEmpty());
  }

  // The download dialog opens above the window, and a question asked while it is open
  // ("Save changes?" at Exit) opens above the dialog: a click on the question's Cancel,
  // where the dialog lies too, answers the question, and a click on the dialog's Cancel,
  // where the window lies too, ends the download.
  void downloadDialogAndQuestionsOpenOnTop() {
    SilentServer silent;
    pointAtSilentServer(folder.settingsFile(), silent);
    QtMessageBoxes boxes;
    MainWindow form(WindowEnvironment{folder.path(), folder.settingsFile(), &boxes});
    QVERIFY(form.startUp());
    form.show();
    QCOMPARE(settled(form), QByteArray());
    clickEntry(control<QListWidget>(form, "lstAllShares"), "S1       ");
    QTest::mouseClick(control<QPushButton>(form, "btnAdd"), Qt::LeftButton);
    QVERIFY(control<QPushButton>(form, "btnSave")->isEnabled());

    clickOnScreen(centreOnScreen(control(form, "btnUpdate")));
    DownloadDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = form.findChild<DownloadDialog*>()) && dialog->isVisible());
    QCOMPARE(settled(*dialog), QByteArray());

    BoxWatch watch;
    QString question;
    QPoint cancelAt;
    whenBoxOpens(
        [&](QMessageBox* box) {
          question = box->text();
          cancelAt = centreOnScreen(box->button(QMessageBox::Cancel));
          clickOnScreen(cancelAt);
        },
        watch);
    const QPoint exitAt = centreOnScreen(control(form, "btnExit"));
    QVERIFY2(!outerRect(*dialog).contains(exitAt), "the dialog covers Exit");
    clickOnScreen(exitAt);
    QTRY_VERIFY(watch.opened);
    QCOMPARE(question, QString("Save changes?"));
    QVERIFY2(outerRect(*dialog).contains(cancelAt), "the question's Cancel lies outside the dialog");
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 20000);
    QVERIFY2(!watch.forcedShut, "the click on the question's Cancel did not reach it");
    QVERIFY(form.isVisible());
    QVERIFY(dialog->isVisible());

    const QPoint stopAt = centreOnScreen(control(*dialog, "btnCancel"));
    QVERIFY(outerRect(form).contains(stopAt));
    clickOnScreen(stopAt);
    QTRY_VERIFY(!form.findChild<DownloadDialog*>());
    QVERIFY(control<QPushButton>(form, "btnUpdate")->isEnabled());
    QVERIFY(control<QPushButton>(form, "btnSave")->isEnabled());
  }
};

QTEST_MAIN(DesktopWindowTest)
#include "desktop_window_test.moc"
