// "Alert Rules...": the folder's alerts.txt in a plain-text editor, its comments and
// order as they are. As the text is typed, each line that does not read is named with its
// number and what was expected, and each rule of a share the prices do not hold is noted;
// the builder row appends a rule that reads. Save writes the file whole (beside it, then
// renamed over it); a read-only window shows the rules and saves nothing.
#pragma once

#include <QDialog>
#include <QString>
#include <string>
#include <vector>

#include "core/alerts/rules_file.h"
#include "ui/help/help_system.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

namespace tarnwick {

class MarketDocument;
class MessageBoxes;
class RuleBuilder;

class AlertRulesDialog : public QDialog {
  Q_OBJECT

 public:
  // `file` is the folder's alerts.txt as read; the document gives the folder, its
  // read-only state and the shares the prices hold.
  AlertRulesDialog(alerts::RulesFile file, const MarketDocument& document, MessageBoxes& boxes,
                   QWidget* parent = nullptr);
  // The builder row's subject, a share's stored name, with the keys in its condition.
  void setBuilderShare(const std::string& name);

  // Save: asks first while some lines do not read; a failed write is said and the text
  // stays for another try.
  void accept() override;
  // Cancel, Escape or the close box: asks first whether to drop changes.
  void reject() override;

 private:
  void createControls();
  bool changed() const;
  // Names the lines that do not read, and the rules of shares the prices do not hold.
  void checkRules();
  // "One line does not read (line 3)", "2 lines do not read (lines 3, 7)".
  QString notReadText() const;
  void appendRule(const QString& rule);
  void goToLine(QListWidgetItem* problem);

  alerts::RulesFile file_;
  const MarketDocument& document_;
  MessageBoxes& boxes_;
  HelpSystem help_{this};          // the dialog's own, as a modal dialog leaves the window's out of reach
  QString loadedText_;             // the text as the editor first showed it
  std::vector<int> linesNotRead_;  // by number

  QPlainTextEdit* edtRules;
  QLabel* lblRuleCheck;
  QListWidget* lstRuleProblems;
  RuleBuilder* builder_;
  QPushButton* btnSaveRules;
};

}  // namespace tarnwick
