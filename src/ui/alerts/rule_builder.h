// The builder row of the Alert Rules dialog: a subject (a share's name typed, or holdings,
// portfolio1, portfolio2 or market), a condition, and the value the condition takes,
// made into one line of alerts.txt. Add is enabled only while the line reads as a rule;
// until then the row says what is missing.
#pragma once

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarnwick {

class RuleBuilder : public QWidget {
  Q_OBJECT

 public:
  explicit RuleBuilder(QWidget* parent = nullptr);
  // A share's name (or one of the group words) as the subject.
  void setSubject(const QString& subject);

 signals:
  // Add was pressed on a line that reads.
  void ruleAdded(const QString& rule);

 private:
  void conditionChanged();
  // The line as built, or empty with `problem` saying why there is none.
  QString builtRule(QString& problem) const;
  void check();

  QComboBox* cboAlertSubject;
  QComboBox* cboAlertCondition;
  QLineEdit* edtAlertValue;
  QPushButton* btnAddRule;
  QLabel* lblBuiltRule;
};

}  // namespace tarnwick
