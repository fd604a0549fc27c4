/*
 * Shows alerts.txt in an editor and re-checks it on every edit. checkRules parses the text with
 * readAlertRules and builds the problem list from three sources: parse problems, lines with
 * undecodable bytes, and rules naming a share the document lacks. linesNotRead_ keeps the distinct
 * numbers of the lines that fail, and notReadText, the status label and the save question in
 * accept are all built from it. The RuleBuilder below adds lines through appendRule; that edits
 * the text, so checkRules runs again. accept writes only when the text differs from loadedText_,
 * and reject asks before dropping edits.
 */
#include "ui/alerts/alert_rules_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStringList>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "core/alerts/alert_log.h"
#include "core/alerts/alert_rules.h"
#include "core/document/market_document.h"
#include "ui/alerts/line_numbers.h"
#include "ui/alerts/rule_builder.h"
#include "ui/help/help_topics.h"
#include "ui/message_boxes.h"
#include "ui/store_text.h"

namespace tarnwick {

namespace {

// A line of the check: what does not read, or a note on a rule that reads.
struct CheckLine {
  // 1-based line of the editor text; goToLine subtracts one to find the block.
  int line;
  QString text;
  // False for a line that does not read: it is drawn in ProblemColour and counted in
  // linesNotRead_. True marks a note on a rule that still parses.
  bool reads;
};

// Dark red foreground for the list entries whose line does not read.
const QColor ProblemColour(0xb0, 0x00, 0x00);

}  // namespace

AlertRulesDialog::AlertRulesDialog(alerts::RulesFile file, const MarketDocument& document, MessageBoxes& boxes,
                                   QWidget* parent)
    : QDialog(parent), file_(std::move(file)), document_(document), boxes_(boxes) {
  setObjectName("AlertRulesDialog");
  setWindowTitle("Alert Rules");
  createControls();
  edtRules->setPlainText(QString::fromStdString(file_.text));
  // Read back from the editor rather than taken from file_.text, so changed() compares the editor
  // with its own reading of the file, and a dialog closed untouched counts as unchanged.
  loadedText_ = edtRules->toPlainText();
  // Connected after the text is set, so loading does not trigger a check; the first check is run
  // by hand below.
  connect(edtRules, &QPlainTextEdit::textChanged, this, &AlertRulesDialog::checkRules);
  // Both activated and clicked jump to the line, so a single click works as well as Enter or a
  // double-click.
  connect(lstRuleProblems, &QListWidget::itemActivated, this, &AlertRulesDialog::goToLine);
  connect(lstRuleProblems, &QListWidget::itemClicked, this, &AlertRulesDialog::goToLine);
  connect(builder_, &RuleBuilder::ruleAdded, this, &AlertRulesDialog::appendRule);
  connect(new QShortcut(Qt::Key_F1, this), &QShortcut::activated, this,
          [this] { help_.showTopic(HelpTopic::AlertRulesDialog); });
  checkRules();
  resize(620, 520);
}

void AlertRulesDialog::createControls() {
  const bool readOnly = document_.readOnly();
  auto* about = new QLabel(
      "The alert rules of " + QString::fromStdString((document_.folder() / alerts::AlertRulesFileName).string()) +
          ": one a line, a subject and a condition, such as \"VOD below 60\" or \"holdings falls 15%\"; # starts a "
          "comment. Update judges them on the days it brings.",
      this);
  about->setWordWrap(true);
  edtRules = new QPlainTextEdit(this);
  edtRules->setObjectName("edtRules");
  edtRules->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  edtRules->setLineWrapMode(QPlainTextEdit::NoWrap);
  edtRules->setPlaceholderText("# for example\nVOD below 60\nholdings crosses-below long\nmarket new-high 12");
  edtRules->setReadOnly(readOnly);
  lblRuleCheck = new QLabel(this);
  lblRuleCheck->setObjectName("lblRuleCheck");
  lstRuleProblems = new QListWidget(this);
  lstRuleProblems->setObjectName("lstRuleProblems");
  // Caps the list at about five rows plus a small margin; longer lists scroll.
  lstRuleProblems->setMaximumHeight(5 * lstRuleProblems->fontMetrics().lineSpacing() + 8);
  builder_ = new RuleBuilder(this);
  builder_->setEnabled(!readOnly);
  auto* newRule = new QGroupBox("A new rule", this);
  (new QVBoxLayout(newRule))->addWidget(builder_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Help, this);
  // Read-only offers Close instead of Save. Close has the reject role, and nothing can change the
  // text, so reject closes at once.
  if (readOnly) {
    btnSaveRules = nullptr;
    buttons->addButton(QDialogButtonBox::Close);
  } else {
    btnSaveRules = buttons->addButton("&Save", QDialogButtonBox::AcceptRole);
    btnSaveRules->setObjectName("btnSaveRules");
    buttons->addButton(QDialogButtonBox::Cancel);
  }
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { help_.showTopic(HelpTopic::AlertRulesDialog); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(about);
  if (readOnly) {
    auto* why = new QLabel("This window is read-only, so the rules are shown but not saved: " +
                               QString::fromStdString(document_.readOnlyReason()),
                           this);
    why->setObjectName("lblRulesReadOnly");
    why->setWordWrap(true);
    layout->addWidget(why);
  }
  layout->addWidget(edtRules, 1);
  layout->addWidget(lblRuleCheck);
  layout->addWidget(lstRuleProblems);
  layout->addWidget(newRule);
  layout->addWidget(buttons);
}

void AlertRulesDialog::setBuilderShare(const std::string& name) {
  builder_->setSubject(toQt(name).trimmed());
  builder_->setFocus();
}

bool AlertRulesDialog::changed() const { return edtRules->toPlainText() != loadedText_; }

// Rebuilds the list from scratch on each edit, so no entry outlives the text that caused it.
void AlertRulesDialog::checkRules() {
  const QString text = edtRules->toPlainText();
  const alerts::RuleBook book = alerts::readAlertRules(text.toStdString());
  std::vector<CheckLine> lines;
  for (const alerts::RuleProblem& problem : book.problems)
    lines.push_back({problem.lineNumber, QString::fromStdString(alerts::ruleProblemText(problem)), false});
  const QStringList texts = text.split('\n');
  for (qsizetype at = 0; at < texts.size(); ++at)
    if (texts[at].contains(QChar::ReplacementCharacter))
      lines.push_back({int(at) + 1,
                       QString("line %1: holds bytes that are not UTF-8 text, shown as %2, which a save writes in "
                               "their place")
                           .arg(at + 1)
                           .arg(QChar(QChar::ReplacementCharacter)),
                       false});
  // Only rules whose subject is a share are checked against the document. A missing share is only
  // a note, because the rule still parses.
  for (const alerts::AlertRule& rule : book.rules)
    if (rule.subject == alerts::Subject::Share && !document_.findShare(rule.share))
      lines.push_back({rule.lineNumber,
                       QString("line %1: these prices hold no share \"%2\"; the rule waits for one of that name")
                           .arg(rule.lineNumber)
                           .arg(toQt(rule.share).trimmed()),
                       true});
  // Stable sort: entries on one line keep their source order, so a parse problem is listed before
  // a bad-byte note on the same line.
  std::stable_sort(lines.begin(), lines.end(), [](const CheckLine& a, const CheckLine& b) { return a.line < b.line; });

  std::vector<int> notRead;
  lstRuleProblems->clear();
  for (const CheckLine& line : lines) {
    auto* item = new QListWidgetItem(line.text, lstRuleProblems);
    item->setData(Qt::UserRole, line.line);
    if (!line.reads) {
      item->setForeground(ProblemColour);
      if (notRead.empty() || notRead.back() != line.line) notRead.push_back(line.line);
    }
  }
  linesNotRead_ = std::move(notRead);
  const int rules = int(book.rules.size());
  // Failures take precedence in the label. Otherwise it says there are no rules yet, or gives the
  // count with "rule" singular only for 1.
  if (!linesNotRead_.empty())
    lblRuleCheck->setText(notReadText() + "; the other rules still work:");
  else if (rules == 0)
    lblRuleCheck->setText("No rules yet: type them above, or build one below.");
  else
    lblRuleCheck->setText(QString("Every line reads: %1 %2.").arg(rules).arg(rules == 1 ? "rule" : "rules"));
  // An empty list is hidden, which leaves the editor the room.
  lstRuleProblems->setVisible(!lines.empty());
}

QString AlertRulesDialog::notReadText() const {
  if (linesNotRead_.size() == 1) return "One line does not read (line " + lineNumbersText(linesNotRead_) + ")";
  return QString("%1 lines do not read (lines %2)").arg(linesNotRead_.size()).arg(lineNumbersText(linesNotRead_));
}

void AlertRulesDialog::appendRule(const QString& rule) {
  QTextCursor cursor(edtRules->document());
  cursor.movePosition(QTextCursor::End);
  // A newline is added first when the last line lacks one, so the rule never joins it: "VOD below
  // 60" becomes "VOD below 60\nholdings falls 15%\n".
  if (!edtRules->toPlainText().isEmpty() && !edtRules->toPlainText().endsWith('\n')) cursor.insertText("\n");
  cursor.insertText(rule + "\n");
  // The cursor moves to the end and is scrolled into view, so the new rule is visible.
  edtRules->setTextCursor(cursor);
  edtRules->ensureCursorVisible();
}

void AlertRulesDialog::goToLine(QListWidgetItem* problem) {
  // An invalid block is passed over rather than moving the cursor.
  const QTextBlock block = edtRules->document()->findBlockByNumber(problem->data(Qt::UserRole).toInt() - 1);
  if (!block.isValid()) return;
  QTextCursor cursor(block);
  // Selects the whole line, so the faulty text is highlighted.
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  edtRules->setTextCursor(cursor);
  edtRules->setFocus();
}

void AlertRulesDialog::accept() {
  // Read-only or unchanged: the dialog closes without writing.
  if (document_.readOnly() || !changed()) return QDialog::accept();
  if (!linesNotRead_.empty()) {
    const QString question = notReadText() +
                             ". Save the rules anyway? The other rules still work; a line that does not read is "
                             "passed over.";
    // Any answer but Yes keeps the dialog open with the text as typed.
    if (boxes_.confirm(this, question) != MessageBoxes::Answer::Yes) return;
  }
  const std::string failure = alerts::writeRulesFile(document_.folder(), edtRules->toPlainText().toStdString(), file_);
  // An empty string from writeRulesFile means the write succeeded. On failure the dialog stays
  // open, so the text is not lost.
  if (!failure.empty()) {
    boxes_.error(this, "The alert rules could not be saved: " + QString::fromStdString(failure) +
                           ".\n\nThey stay here as typed: try again, or Cancel to leave alerts.txt as it was.");
    return;
  }
  QDialog::accept();
}

void AlertRulesDialog::reject() {
  // Asks only when the text differs from what was loaded. Any answer but Yes keeps the dialog
  // open.
  if (changed() && boxes_.confirm(this, "Discard the changes to the alert rules?") != MessageBoxes::Answer::Yes) return;
  QDialog::reject();
}

}  // namespace tarnwick
