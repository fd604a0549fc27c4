#pragma once

#include <QAbstractSpinBox>
#include <QString>

namespace tarnwick {

// A spin edit in the manner of the classic Windows control: the text stays
// exactly as the user typed it (letters, a lone sign, nothing at all) and is
// only read as a number when value() is asked for. Validity is the caller's
// business; the control never rewrites the text behind the user's back, not
// on Enter and not on focus loss.
class SpinEdit : public QAbstractSpinBox {
  Q_OBJECT
  Q_PROPERTY(int minValue READ minValue)
  Q_PROPERTY(int maxValue READ maxValue)
  Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)

 public:
  explicit SpinEdit(QWidget* parent = nullptr);

  // max below min is raised to min. The text is left alone.
  void setRange(int min, int max);
  int minValue() const { return m_min; }
  int maxValue() const { return m_max; }

  // Longest text the user may type; 0 (the default) means no limit.
  void setMaxLength(int length);
  int maxLength() const { return m_maxLength; }

  // The raw text. Hides QAbstractSpinBox::text(), which would say the same.
  QString text() const;
  void setText(const QString& text);

  // The text read as a whole decimal integer (sign and surrounding blanks
  // allowed), clamped into min..max; minValue() when it is not a number.
  int value() const;
  // Clamps into min..max and writes the decimal form.
  void setValue(int value);

  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;

 signals:
  // Every change of the text: typing, setText/setValue, arrows, keys, wheel.
  void changed();

 protected:
  StepEnabled stepEnabled() const override;

 private:
  int m_min = 0;
  int m_max = 99;
  int m_maxLength = 0;
};

// True when the spin edit's text is a whole number within its bounds; the change
// handlers pass over any other text without a word.
bool processSpinEdit(const SpinEdit* spin);
// "market day" for the text "1", "market days" otherwise: the label after a day count.
QString dayCountLabel(const SpinEdit* spin);

}  // namespace tarnwick
