// The moves on the New & Delisted sheet (choosing delisted shares, Delete, Combine, Select
// All) and the Update button against the running price service and against a server
// that never answers, which is also tried with Save while it waits.
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <map>

#include "ui/download/download_dialog.h"
#include "ui/widgets/list_box.h"
#include "walk_input.h"
#include "walk_moves.h"
#include "walk_snapshot.h"

namespace tarnwick::walk {

namespace {

QString chooseDelisted(World& world, const Action& action) {
  auto* delisted = control<ListBox>(world.form(), "lstDelisted");
  if (delisted->count() == 0) return "the Delisted? list is empty";
  const int row = int(action.pick % std::uint32_t(delisted->count()));
  const QString entry = entryText(delisted, row);
  clickRow(delisted, row, action.flag ? Qt::ControlModifier : Qt::NoModifier);
  return QString("click lstDelisted entry %1 \"%2\"%3").arg(row).arg(entry, action.flag ? " with Ctrl" : "");
}

DownloadDialog* downloadDialog(World& world) { return world.form().findChild<DownloadDialog*>(); }

// Waits until the download has ended and its dialog has gone; false when it never does.
bool downloadEnds(World& world, int milliseconds) {
  auto* update = control<QPushButton>(world.form(), "btnUpdate");
  return QTest::qWaitFor([&] { return update->isEnabled() && !downloadDialog(world); }, milliseconds);
}

// Every file of the working folder, by name.
std::map<QString, QByteArray> filesOf(const World& world) {
  std::map<QString, QByteArray> files;
  const QDir folder(QString::fromStdString(world.folder().path().string()));
  for (const QString& name : folder.entryList(QDir::Files)) files[name] = world.folder().readBytes(qPrintable(name));
  return files;
}

// While a download runs nothing may change or write the prices: the buttons that would
// wait, and Save and Ctrl+S are tried all the same.
void trySavingMidDownload(World& world) {
  MainWindow& form = world.form();
  for (const char* name : {"btnSave", "btnRevert", "btnUpdate", "btnDelete", "btnCombine", "btnSelectAll"})
    if (control<QPushButton>(form, name)->isEnabled())
      world.notice({"buttons wait for a download", QString("%1 is enabled while a download runs").arg(name)});
  const auto before = filesOf(world);
  QTest::mouseClick(control<QPushButton>(form, "btnSave"), Qt::LeftButton);
  form.activateWindow();
  pressKey(form, Qt::Key_S, Qt::ControlModifier);
  if (filesOf(world) != before) world.notice({"files wait for a download", "Save wrote files while a download ran"});
}

// Clicks Update and, when `cancel`, once the dialog shows `waitFor` (at once when that is
// empty) tries Save and clicks Cancel; then waits for the end.
QString update(World& world, const QString& server, bool cancel, const QString& waitFor = {}) {
  auto* button = control<QPushButton>(world.form(), "btnUpdate");
  if (!button->isEnabled()) return "Update is disabled";
  const qsizetype errorsBefore = world.boxes().errors.size(), informedBefore = world.boxes().informed.size();
  const Snapshot before = snapshot(world.form());
  QTest::mouseClick(button, Qt::LeftButton);
  QString done = "click btnUpdate (" + server + ")";
  DownloadDialog* dialog = downloadDialog(world);
  if (cancel && dialog && !waitFor.isEmpty()) {  // a dialog that never shows it is cancelled all the same
    const auto shows = [&] {
      return !downloadDialog(world) || control<QLabel>(*dialog, "lblMessage")->text() == waitFor;
    };
    static_cast<void>(QTest::qWaitFor(shows, 5000));
  }
  if (cancel && downloadDialog(world)) {
    trySavingMidDownload(world);
    done += ", click btnSave, press Ctrl+S";
  }
  if (cancel && downloadDialog(world)) {
    QTest::mouseClick(control<QPushButton>(*dialog, "btnCancel"), Qt::LeftButton);
    done += ", click Cancel";
  }
  if (!downloadEnds(world, 30000)) return done + ": THE DOWNLOAD NEVER ENDED";
  settle();  // the days that arrived are told once the dialog has gone
  // What the user was told at the end: the first line of an error, or the days that arrived.
  const QStringList& errors = world.boxes().errors;
  const QStringList& informed = world.boxes().informed;
  if (informed.size() > informedBefore) return done + ": \"" + informed.back() + '"';
  // Cancel or a failure leaves the prices exactly as they were, unsaved changes included.
  if (snapshot(world.form()) != before)
    world.notice({"a download that brought nothing changes nothing", "the prices or the portfolio changed"});
  if (errors.size() > errorsBefore) return done + ": \"" + errors.back().section('\n', 0, 0) + '"';
  return done;
}

}  // namespace

QString performOnMarket(World& world, const Action& action) {
  const Servers& servers = world.servers();
  switch (action.move) {
    case Move::UpdateFromService:
      world.pointUpdateAt(servers.servicePort, servers.serviceWebPort, 10);
      return update(world, "the price service", action.flag);
    case Move::UpdateSilentCancel:
      world.pointUpdateAt(servers.silentPort, servers.closedPort, 60);
      return update(world, "a silent server", true, "Talking with server");
    case Move::UpdateSilentTimeout:
      world.pointUpdateAt(servers.silentPort, servers.closedPort, 1);
      return update(world, "a silent server, 1 s timeout", false);
    default:
      break;
  }
  showSheet(world.form(), DelistedSheetIndex);
  switch (action.move) {
    case Move::ChooseDelisted:
      return chooseDelisted(world, action);
    case Move::Delete:
      return clickButton(world.form(), "btnDelete");
    case Move::Combine:
      return clickButton(world.form(), "btnCombine");
    case Move::SelectAll:
      return clickButton(world.form(), "btnSelectAll");
    default:
      return "not a market move";
  }
}

}  // namespace tarnwick::walk
