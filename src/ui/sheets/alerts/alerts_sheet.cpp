/*
 * Shows the alerts held in the folder's alerts.log and keeps the list in step with the file. A
 * file watcher on the folder and on the log restarts a short single-shot timer, and its timeout
 * reads the file; some document changes read it too. showLog compares the text and its readability
 * with what was last listed, and only a difference reaches fillList. fillList parses the log,
 * rebuilds the list with its signals blocked and restores the alert chosen before. A change of row
 * made outside fillList and selectRow reaches alertChosen, which asks for that alert's share when
 * the document holds it.
 */
#include "ui/sheets/alerts/alerts_sheet.h"

#include <QFileSystemWatcher>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <system_error>

#include "core/document/market_document.h"
#include "core/store/generation_file.h"
#include "core/store/price_text.h"
#include "ui/alerts/line_numbers.h"
#include "ui/controls.h"
#include "ui/help/help_topics.h"
#include "ui/store_text.h"

namespace tarnwick {

namespace {

// A write seldom comes alone (a temporary file, a rename, the folder synced): the log is
// read once the writer has had a moment to finish.
constexpr int RereadDelayMs = 100;

// Shown by showDetail only while the log holds no alert and is not unreadable.
const char* const NoAlertsHint =
    "No alert has fired here yet. Alert rules live in alerts.txt beside the prices: write them with Alert "
    "Rules... on the Update button's right-click menu, or with Alert Me When... on a share's right-click menu. "
    "Update judges them on the days it brings, and the alerts they fire are listed here.";

// "VOD closed at 58½p on 17/12/26: below 60p".
QString alertText(const alerts::LoggedAlert& alert) {
  // An alert with no close reads "VOD had no price on <day>"; the detail, when it is not empty,
  // follows after a colon.
  const QString day = QString::fromStdString(marketDateText(alert.date));
  QString text = toQt(alert.share) + (alert.close ? " closed at " + toQt(priceText(alert.close)) + "p on " + day
                                                  : " had no price on " + day);
  if (!alert.detail.empty()) text += ": " + QString::fromStdString(alert.detail);
  return text;
}

}  // namespace

// fillList runs here on the still-empty log text; the file is first read by showLog, after a
// folder change, logged alerts or a watcher signal.
AlertsSheet::AlertsSheet(MarketDocument& document, const PartServices& services)
    : Sheet("alertsSheet", HelpTopic::AlertsSheet, document, services),
      watcher_(new QFileSystemWatcher(this)),
      rereadDelay_(new QTimer(this)) {
  createControls();
  // Each logTouched restarts the timer, so a burst of watcher signals ends in one read,
  // RereadDelayMs after the last signal.
  rereadDelay_->setSingleShot(true);
  rereadDelay_->setInterval(RereadDelayMs);
  connect(rereadDelay_, &QTimer::timeout, this, &AlertsSheet::showLog);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &AlertsSheet::logTouched);
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, &AlertsSheet::logTouched);
  connect(lstAlerts, &QListWidget::currentRowChanged, this, &AlertsSheet::alertChosen);
  fillList();
}

void AlertsSheet::createControls() {
  lblAlerts = place(new QLabel(this), "lblAlerts", {}, "The alerts the rules of alerts.txt fired, newest first");
  lstAlerts = place(new QListWidget(this), "lstAlerts", {},
                    "The alerts the rules fired, newest first: choose one to see its share");
  // Two lines an alert, the day, the share and its close over the rule, so that the rule
  // has the sheet's whole width.
  lstAlerts->setFont(listFont());
  lstAlerts->setUniformItemSizes(true);
  lstAlerts->setAlternatingRowColors(true);
  lstAlerts->setWordWrap(false);
  lstAlerts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lstAlerts->setSelectionMode(QAbstractItemView::SingleSelection);
  lblAlertDetail = place(new QLabel(this), "lblAlertDetail", {}, "The alert chosen: its close and what happened");
  lblAlertDetail->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(4);
  layout->addWidget(lblAlerts);
  layout->addWidget(lstAlerts, 1);
  layout->addWidget(lblAlertDetail);
}

void AlertsSheet::documentChanged(DocumentChanges changes) {
  if (changes & FolderChanged) watchFolder();
  // watchFolder must run first because it drops every watched path, the log file included; showLog
  // then watches the new folder's log again once it has read it.
  if (changes & (FolderChanged | AlertsLogged)) showLog();
  if (changes & ShownShareChanged)
    autoSelect();
  else if (changes & SharesChanged)
    showDetail();  // the share of the alert chosen may have left the prices
}

std::filesystem::path AlertsSheet::logPath() const { return document_.folder() / alerts::AlertLogFileName; }

void AlertsSheet::watchFolder() {
  const QStringList watched = watcher_->files() + watcher_->directories();
  if (!watched.isEmpty()) watcher_->removePaths(watched);
  watcher_->addPath(QString::fromStdString(document_.folder().string()));
}

void AlertsSheet::logTouched() { rereadDelay_->start(); }

void AlertsSheet::showLog() {
  std::string text;
  const bool read = readWholeFileInto(logPath(), text);
  std::error_code absent;
  // A failed read counts as unreadable only when the file exists, since an absent log is no error;
  // the error_code overload keeps a failing check from throwing and reads it as absent.
  const bool unreadable = !read && std::filesystem::exists(logPath(), absent);
  // A log replaced whole is a new file, which the watcher no longer follows.
  const QString log = QString::fromStdString(logPath().string());
  if (read && !watcher_->files().contains(log)) watcher_->addPath(log);
  // Nothing changed, so the list and its selection are left as they are; a write that leaves the
  // text as it was costs one read.
  if (unreadable == logUnreadable_ && text == logText_) return;
  logUnreadable_ = unreadable;
  logText_ = std::move(text);
  fillList();
}

void AlertsSheet::fillList() {
  // The chosen alert is copied out of the old log before log_ is replaced.
  const int chosenRow = lstAlerts->currentRow();
  const std::optional<alerts::LoggedAlert> chosen = chosenRow >= 0 && chosenRow < int(log_.alerts.size())
                                                        ? std::optional(log_.alerts[std::size_t(chosenRow)])
                                                        : std::nullopt;
  log_ = alerts::readAlertLog(logText_);
  {
    const QSignalBlocker quiet(lstAlerts);
    lstAlerts->clear();
    for (const alerts::LoggedAlert& alert : log_.alerts) {
      const QString close = alert.close ? toQt(priceText(alert.close)) + "p" : "no price";
      auto* item = new QListWidgetItem(QString::fromStdString(marketDateText(alert.date)) + "  " + toQt(alert.share) +
                                           "  " + close + "\n" + QString::fromStdString(alert.rule),
                                       lstAlerts);
      item->setToolTip(alertText(alert));
    }
  }
  QString caption = QString("Alerts (%1)").arg(log_.alerts.size());
  QString why;
  // An unreadable log replaces the count in the caption; otherwise unread lines add to it, as in
  // "Alerts (5), 2 lines do not read", with the line numbers in the tooltip.
  if (logUnreadable_) {
    caption = "Alerts: alerts.log cannot be read";
    why = QString::fromStdString(logPath().string()) + " cannot be read.";
  } else if (!log_.unreadLines.empty()) {
    const std::size_t count = log_.unreadLines.size();
    caption += QString(", %1 %2 not read").arg(count).arg(count == 1 ? "line does" : "lines do");
    why = (count == 1 ? "Line " : "Lines ") + lineNumbersText(log_.unreadLines) + " of alerts.log " +
          (count == 1 ? "does" : "do") + " not read as date,share,rule,close,detail, and " +
          (count == 1 ? "is" : "are") + " left out.";
  }
  lblAlerts->setText(caption);
  lblAlerts->setToolTip(why);
  // The alert chosen before is found again by equality, so new alerts above it keep it chosen at
  // its new row; when it is gone, autoSelect picks the shown share's newest.
  const auto again = chosen ? std::find(log_.alerts.begin(), log_.alerts.end(), *chosen) : log_.alerts.end();
  if (again != log_.alerts.end())
    selectRow(int(again - log_.alerts.begin()));
  else
    autoSelect();
}

void AlertsSheet::alertChosen(int row) {
  showDetail();
  // showDetail runs even for a row out of range, so a cleared list clears the detail too.
  if (row < 0 || row >= int(log_.alerts.size())) return;
  const std::string name = padName(log_.alerts[std::size_t(row)].share);
  if (document_.findShare(name)) emit shareChosen(name);
}

void AlertsSheet::autoSelect() {
  const std::string& name = shown().name;
  const auto ofShown = [&name](const alerts::LoggedAlert& alert) { return padName(alert.share) == name; };
  const int current = lstAlerts->currentRow();
  if (current >= 0 && current < int(log_.alerts.size()) && ofShown(log_.alerts[std::size_t(current)]))
    return showDetail();
  // The first match is the newest, as the log is listed newest first; no match gives row -1.
  const auto newest = std::find_if(log_.alerts.begin(), log_.alerts.end(), ofShown);
  selectRow(newest == log_.alerts.end() ? -1 : int(newest - log_.alerts.begin()));
}

void AlertsSheet::selectRow(int row) {
  {
    const QSignalBlocker quiet(lstAlerts);
    // The row is set with signals blocked, so no shareChosen follows a choice the sheet makes; the
    // detail is updated by hand below.
    lstAlerts->setCurrentRow(row);
    if (row < 0)
      lstAlerts->clearSelection();
    else
      lstAlerts->scrollToItem(lstAlerts->item(row));
  }
  showDetail();
}

void AlertsSheet::showDetail() {
  const int row = lstAlerts->currentRow();
  QString text;
  if (row >= 0 && row < int(log_.alerts.size())) {
    const alerts::LoggedAlert& alert = log_.alerts[std::size_t(row)];
    text = alertText(alert);
    if (!document_.findShare(padName(alert.share))) text += ". " + toQt(alert.share) + " is not in these prices.";
  } else if (log_.alerts.empty() && !logUnreadable_) {
    text = NoAlertsHint;
  }
  // An unreadable log, or a list with no row chosen, leaves the text empty, and the label is
  // hidden.
  lblAlertDetail->setText(text);
  lblAlertDetail->setVisible(!text.isEmpty());
}

}  // namespace tarnwick
