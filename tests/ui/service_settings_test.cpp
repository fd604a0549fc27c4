// The price service's endpoints edited in the window: reached from the Update button's
// menu and by its shortcut, checked as typed, saved where the download reads them.

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <functional>

#include "test_support.h"
#include "net/download_settings.h"
#include "ui/download/service_settings_dialog.h"

using namespace tarnwick;

namespace {

// Runs `step` on the dialog once it is open and modal; closes it if the step did not
// (as when a check in it failed), so that the test goes on.
void whenTheDialogOpens(const std::function<void(QDialog*)>& step) {
  QTimer::singleShot(0, [step] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QVERIFY2(dialog && dialog->objectName() == "frmServiceSettings", "the settings dialog is open");
    step(dialog);
    if (dialog->isVisible()) dialog->reject();
  });
}

void retype(QDialog* dialog, const char* field, const QString& text) {
  auto* edit = control<QLineEdit>(*dialog, field);
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

void pressOk(QDialog* dialog) {
  QTest::keyClick(control<QLineEdit>(*dialog, "edtWebPort"), Qt::Key_Return);
}

}  // namespace

class ServiceSettingsTest : public QObject {
  Q_OBJECT

  WorkingFolder folder;
  ScriptedBoxes boxes;

  QSettings settings() const { return QSettings(folder.settingsFile(), QSettings::IniFormat); }

 private slots:
  void initTestCase() { folder.writePrices(sampleStore(3, 0)); }

  // From the Update button's menu: a port out of range is named and keeps the dialog
  // open; corrected, the endpoints are saved and a learned server location is forgotten.
  void theUpdateButtonsMenuEditsTheEndpoints() {
    settings().setValue("Key", QByteArray("\x7f\x00\x00\x01\x1f\x90", 6));
    auto form = folder.started(boxes);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto* update = control<QPushButton>(*form, "btnUpdate");
    const QPoint at = update->rect().center();

    bool checked = false;
    const auto editTheFields = [&](QDialog* dialog) {
      QCOMPARE(control<QLineEdit>(*dialog, "edtServerAddress")->text(), QString(DefaultPriceServerAddress));
      QCOMPARE(control<QLineEdit>(*dialog, "edtWebPort")->text(), QString::number(DefaultWebPort));
      retype(dialog, "edtServerAddress", "prices.example.org");
      retype(dialog, "edtServerPort", "70000");
      pressOk(dialog);
      QVERIFY(dialog->isVisible());
      QVERIFY(control<QLabel>(*dialog, "lblProblem")->text().contains("port"));
      QCOMPARE(dialog->focusWidget(), control<QLineEdit>(*dialog, "edtServerPort"));
      retype(dialog, "edtServerPort", "9090");
      retype(dialog, "edtWebHost", "10.0.0.7");
      retype(dialog, "edtWebPort", "8000");
      pressOk(dialog);
      QVERIFY(!dialog->isVisible());
      checked = true;
    };
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY2(menu, "the Update button's menu is open");
      QAction* action = menu->actions().value(0);
      QCOMPARE(action->text(), QString("Price Service Settings..."));
      whenTheDialogOpens(editTheFields);
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    });
    QTest::mousePress(update, Qt::RightButton, {}, at);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, update->mapToGlobal(at));
    QApplication::sendEvent(update, &rightClick);
    QTest::mouseRelease(update, Qt::RightButton, {}, at);
    QVERIFY(checked);

    const auto endpoints = endpointsFromSettings([this] {
      return std::make_unique<QSettings>(folder.settingsFile(), QSettings::IniFormat);
    });
    QCOMPARE(endpoints.exchange.server.address, std::string("prices.example.org"));
    QCOMPARE(int(endpoints.exchange.server.port), 9090);
    QCOMPARE(endpoints.exchange.webHost, std::string("10.0.0.7"));
    QCOMPARE(int(endpoints.exchange.webPort), 8000);
    QVERIFY(!settings().contains("Key"));
  }

  // The shortcut opens it too; Cancel (Escape) saves nothing.
  void theShortcutOpensItAndCancelKeepsTheSettings() {
    settings().setValue("WebHost", "before.example.org");
    auto form = folder.started(boxes);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    bool checked = false;
    whenTheDialogOpens([&](QDialog* dialog) {
      QCOMPARE(control<QLineEdit>(*dialog, "edtWebHost")->text(), QString("before.example.org"));
      retype(dialog, "edtWebHost", "after.example.org");
      QTest::keyClick(control<QLineEdit>(*dialog, "edtWebHost"), Qt::Key_Escape);
      checked = true;
    });
    QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(checked);
    QCOMPARE(settings().value("WebHost").toString(), QString("before.example.org"));
  }
};

QTEST_MAIN(ServiceSettingsTest)
#include "service_settings_test.moc"
