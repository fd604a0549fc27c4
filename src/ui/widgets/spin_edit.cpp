/*
 * Keeps the text exactly as typed and reads it as a number only when asked: value() parses and
 * clamps, stepping rewrites the text through setValue(), and validate() turns away only over-long
 * input.
 */
#include "ui/widgets/spin_edit.h"

#include <QLineEdit>
#include <QStyle>
#include <algorithm>

#include "core/store/price_text.h"
#include "ui/store_text.h"

namespace tarnwick {

namespace {
// QLineEdit's own "no limit".
constexpr int kUnlimitedLength = 32767;
}  // namespace

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  // Each text change repaints, so the arrows ask stepEnabled() again, and is reported as
  // changed().
  connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
    update();  // the arrows' enabled state follows the text
    emit changed();
  });
}

void SpinEdit::setRange(int min, int max) {
  m_min = min;
  m_max = std::max(min, max);
  update();
}

void SpinEdit::setMaxLength(int length) {
  m_maxLength = std::max(0, length);
  // Zero means no limit, which the line edit receives as its own maximum length.
  lineEdit()->setMaxLength(m_maxLength > 0 ? m_maxLength : kUnlimitedLength);
}

QString SpinEdit::text() const { return lineEdit()->text(); }

void SpinEdit::setText(const QString& text) { lineEdit()->setText(text); }

int SpinEdit::value() const {
  bool ok = false;
  const int number = text().trimmed().toInt(&ok, 10);
  // With range 0..99, " 42 " gives 42, "150" gives 99 and "abc" gives 0, the minimum.
  return ok ? std::clamp(number, m_min, m_max) : m_min;
}

void SpinEdit::setValue(int value) { setText(QString::number(std::clamp(value, m_min, m_max))); }

void SpinEdit::stepBy(int steps) {
  // Widened to 64 bits so value() plus a large step cannot overflow before the clamp.
  const qint64 target = qint64(value()) + steps;
  setValue(int(std::clamp<qint64>(target, m_min, m_max)));
  if (style()->styleHint(QStyle::SH_SpinBox_SelectOnStep, nullptr, this)) selectAll();
}

QValidator::State SpinEdit::validate(QString& input, int& pos) const {
  Q_UNUSED(pos);
  return m_maxLength > 0 && input.size() > m_maxLength ? QValidator::Invalid : QValidator::Acceptable;
}

void SpinEdit::fixup(QString& input) const {
  Q_UNUSED(input);  // the text is the user's; nothing is corrected
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
  if (isReadOnly()) return StepNone;
  const int current = value();
  StepEnabled enabled = StepNone;
  if (current < m_max) enabled |= StepUpEnabled;
  if (current > m_min) enabled |= StepDownEnabled;
  return enabled;
}

bool processSpinEdit(const SpinEdit* spin) {
  // Unlike value(), the parsed number is not clamped, so text outside the bounds gives false.
  const auto value = parseWholeNumber(toStore(spin->text()));
  return value && *value >= spin->minValue() && *value <= spin->maxValue();
}

QString dayCountLabel(const SpinEdit* spin) { return spin->text() == "1" ? "market day" : "market days"; }

}  // namespace tarnwick
