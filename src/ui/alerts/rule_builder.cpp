/*
 * Builds one alerts.txt line from a subject, a condition from the Conditions table and an optional
 * value, and offers it only once it parses. builtRule joins the fields and runs the result through
 * readAlertRules, the same parser the dialog uses. check calls it after every change to enable Add
 * and show either the line or the first problem; the Add button calls it again before emitting
 * ruleAdded. The condition box is filled from Conditions in order, so its index is the table
 * index.
 */
#include "ui/alerts/rule_builder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>

#include "core/alerts/alert_rules.h"

namespace tarnwick {

namespace {

// The kind of number a condition takes; it picks the placeholder and whether the value field is
// enabled.
enum class Value { None, Price, Percent, Months };

struct ConditionChoice {
  const char* words;
  Value value;
};

// Every condition alerts.txt knows, with the average each crossing takes as a choice of
// its own, so that the value field is needed only for a number.
constexpr ConditionChoice Conditions[] = {
    {"above", Value::Price},
    {"below", Value::Price},
    {"crosses-above short", Value::None},
    {"crosses-above long", Value::None},
    {"crosses-below short", Value::None},
    {"crosses-below long", Value::None},
    {"averages-cross-up", Value::None},
    {"averages-cross-down", Value::None},
    {"falls", Value::Percent},
    {"day-move", Value::Percent},
    {"new-high", Value::Months},
    {"new-low", Value::Months},
    {"delisted", Value::None},
};

// The price text is split into two literals so that the hex escape ends before the digits that
// follow it.
QString placeholderFor(Value value) {
  switch (value) {
    case Value::Price:
      return QString::fromUtf8(
          "pence, such as 60, or pounds, such as \xC2\xA3"
          "1.20");
    case Value::Percent:
      return "percent, such as 15";
    case Value::Months:
      return "months, 1 to 24";
    case Value::None:
      break;
  }
  return "no value";
}

}  // namespace

RuleBuilder::RuleBuilder(QWidget* parent) : QWidget(parent) {
  setObjectName("RuleBuilder");
  cboAlertSubject = new QComboBox(this);
  cboAlertSubject->setObjectName("cboAlertSubject");
  // Editable, so any share name can be typed. NoInsert keeps typed names out of the list of group
  // words.
  cboAlertSubject->setEditable(true);
  cboAlertSubject->setInsertPolicy(QComboBox::NoInsert);
  cboAlertSubject->addItems({"holdings", "portfolio1", "portfolio2", "market"});
  cboAlertSubject->setMinimumContentsLength(10);
  cboAlertSubject->setToolTip("A share's name, or holdings, portfolio1, portfolio2 or market");
  cboAlertCondition = new QComboBox(this);
  cboAlertCondition->setObjectName("cboAlertCondition");
  for (const ConditionChoice& choice : Conditions) cboAlertCondition->addItem(choice.words);
  edtAlertValue = new QLineEdit(this);
  edtAlertValue->setObjectName("edtAlertValue");
  btnAddRule = new QPushButton("A&dd", this);
  btnAddRule->setObjectName("btnAddRule");
  // Add is pressed by a click or by Return in the value field (connected below), not as the
  // dialog's default button.
  btnAddRule->setAutoDefault(false);
  lblBuiltRule = new QLabel(this);
  lblBuiltRule->setObjectName("lblBuiltRule");
  lblBuiltRule->setWordWrap(true);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  const auto caption = [this](const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, this);
    label->setBuddy(buddy);
    return label;
  };
  grid->addWidget(caption("S&ubject", cboAlertSubject), 0, 0);
  grid->addWidget(caption("C&ondition", cboAlertCondition), 0, 1);
  grid->addWidget(caption("&Value", edtAlertValue), 0, 2);
  grid->addWidget(cboAlertSubject, 1, 0);
  grid->addWidget(cboAlertCondition, 1, 1);
  grid->addWidget(edtAlertValue, 1, 2);
  grid->addWidget(btnAddRule, 1, 3);
  grid->addWidget(lblBuiltRule, 2, 0, 1, 4);
  grid->setColumnStretch(2, 1);
  setFocusProxy(cboAlertCondition);  // once the subject is set, the condition is next

  connect(cboAlertSubject, &QComboBox::currentTextChanged, this, &RuleBuilder::check);
  connect(cboAlertCondition, &QComboBox::currentIndexChanged, this, &RuleBuilder::conditionChanged);
  connect(edtAlertValue, &QLineEdit::textChanged, this, &RuleBuilder::check);
  connect(edtAlertValue, &QLineEdit::returnPressed, btnAddRule, &QPushButton::click);
  // The click rebuilds the line rather than trusting the last check, and emits only a line that
  // parses.
  connect(btnAddRule, &QPushButton::clicked, this, [this] {
    QString problem;
    const QString rule = builtRule(problem);
    if (!rule.isEmpty()) emit ruleAdded(rule);
  });
  // Run once, so the value field and the status label match the first condition from the start.
  conditionChanged();
}

void RuleBuilder::setSubject(const QString& subject) { cboAlertSubject->setCurrentText(subject); }

void RuleBuilder::conditionChanged() {
  // currentIndex is -1 for an empty box; std::max keeps the table lookup at entry 0.
  const Value value = Conditions[std::max(cboAlertCondition->currentIndex(), 0)].value;
  edtAlertValue->setEnabled(value != Value::None);
  edtAlertValue->setPlaceholderText(placeholderFor(value));
  // The disabled field is cleared, so a number-taking condition chosen next starts empty.
  if (value == Value::None) edtAlertValue->clear();
  check();
}

QString RuleBuilder::builtRule(QString& problem) const {
  const QString subject = cboAlertSubject->currentText().trimmed();
  // A blank subject stops here, before the parser is asked.
  if (subject.isEmpty()) {
    problem = "Type a share's name as the subject, or choose holdings, portfolio1, portfolio2 or market.";
    return {};
  }
  // The rules are words apart, and "#" starts a comment.
  if (subject.contains(QRegularExpression("[\\s#]"))) {
    problem = "\"" + subject + "\" has a blank or a # in it, which a rule cannot hold.";
    return {};
  }
  const ConditionChoice& condition = Conditions[std::max(cboAlertCondition->currentIndex(), 0)];
  QString rule = subject + ' ' + condition.words;
  if (condition.value != Value::None) {
    QString value = edtAlertValue->text().trimmed();
    // A percent gets its sign: "15" becomes "15%", so the line is "holdings falls 15%". "15%"
    // stays as typed.
    if (condition.value == Value::Percent && !value.isEmpty() && !value.endsWith('%')) value += '%';
    // An empty value is left off, so the parser reports the missing number.
    if (!value.isEmpty()) rule += ' ' + value;
  }
  const alerts::RuleBook book = alerts::readAlertRules(rule.toStdString());
  if (!book.problems.empty()) {
    // Only the first problem is shown; one line yields the one message the row has room for.
    problem = QString::fromStdString(book.problems.front().message);
    return {};
  }
  return rule;
}

void RuleBuilder::check() {
  QString problem;
  const QString rule = builtRule(problem);
  btnAddRule->setEnabled(!rule.isEmpty());
  // The label shows either the problem or the exact line that Add will append.
  lblBuiltRule->setText(rule.isEmpty() ? problem : "Add appends: " + rule);
}

}  // namespace tarnwick
