// Restores the window's settings at start-up and writes them at close, under the
// program's settings key ("Orrinbury", "Tarnwick").
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <memory>
#include <optional>

#include "ui/form1.h"
#include "ui/label_colour.h"
#include "ui/widgets/spin_edit.h"

namespace tarnwick {

namespace {

// A stored 32-bit value; nullopt when it is missing or not an unsigned 32-bit integer.
std::optional<std::uint32_t> readValue(const QSettings& settings, const char* name) {
  // A key that is absent gives an invalid QVariant, so a missing value is told apart from a stored
  // zero.
  const QVariant value = settings.value(name);
  if (!value.isValid()) return std::nullopt;
  bool ok = false;
  // The value is parsed from its text, so a stored string "42" and a stored integer 42 both give
  // 42, while signed or fractional text fails the parse.
  const qulonglong number = value.toString().toULongLong(&ok);
  // The top of the range is 4294967295; 4294967296 gives nullopt instead of wrapping to 0.
  if (!ok || number > 0xFFFFFFFFull) return std::nullopt;
  return std::uint32_t(number);
}

// Red goes in the low byte, green in the next and blue in bits 16 to 23, so (255, 128, 0) gives
// 0x0080FF; alpha is not kept.
RgbColour toRgb(const QColor& colour) {
  return RgbColour(colour.red()) | RgbColour(colour.green()) << 8 | RgbColour(colour.blue()) << 16;
}

// The inverse of toRgb: 0x0080FF gives red 255, green 128, blue 0, always opaque.
QColor fromRgb(RgbColour rgb) { return QColor(int(rgb & 0xFF), int(rgb >> 8 & 0xFF), int(rgb >> 16 & 0xFF)); }

}  // namespace

// With no settings file named in env, the platform's native store under the organisation and
// application names is used; otherwise an INI file at that path. The caller owns the returned
// object.
std::unique_ptr<QSettings> TForm1::openSettings() const {
  if (env.settingsFile.isEmpty()) return std::make_unique<QSettings>("Orrinbury", "Tarnwick");
  return std::make_unique<QSettings>(env.settingsFile, QSettings::IniFormat);
}

// Nothing is applied unless "defaults", "flags" and "xy" are all there and are
// integers; the colours are optional, and a bad "colour2" stops after "colour1".
void TForm1::restoreSettings() {
  const auto settings = openSettings();
  const auto defaults = readValue(*settings, "defaults");
  const auto flags = readValue(*settings, "flags");
  const auto xy = readValue(*settings, "xy");
  if (!defaults || !flags || !xy) return;

  // The unpack calls overwrite a copy of the present settings, so any field they leave alone keeps
  // the window's current value.
  FormSettings s = currentSettings();
  unpackDefaults(*defaults, s);
  unpackXy(*xy, s);
  unpackFlags(*flags, s);
  const auto colour1 = readValue(*settings, "colour1");
  // colour2 is read only when colour1 was, so a colour2 without colour1 is ignored.
  const auto colour2 = colour1 ? readValue(*settings, "colour2") : std::nullopt;
  if (colour1) unpackColour1(*colour1, s);
  if (colour2) unpackColour2(*colour2, s);
  applySettings(s, colour1.has_value(), colour2.has_value());
}

void TForm1::applySettings(const FormSettings& s, bool withColours, bool withColour2) {
  // A maximised restore keeps the current normal size; otherwise the stored size is grown to the
  // minimum per side, so 300x200 against a 400x300 minimum gives 400x300.
  if (s.maximised) {
    setWindowState(windowState() | Qt::WindowMaximized);
  } else {
    pendingOuterSize = QSize(s.width, s.height).expandedTo(minimumSize());
    resize(pendingOuterSize);
  }
  spnAverage1->setValue(s.average1);
  spnAverage2->setValue(s.average2);
  // The order puts this call after both average spins hold their restored values and before the
  // crossing spin is set.
  changeSpinValues();
  spnCrossing->setValue(s.crossing);
  chkRecentCrossing->setChecked(s.recentCrossing);
  lstPennies->setCurrentIndex(s.scope);
  chkRising->setChecked(s.rising);
  chkFalling->setChecked(s.falling);
  (s.simple ? optSimple : optExp)->setChecked(true);
  spnHighLow->setValue(s.highLow);
  spnMonths->setValue(s.months);
  chkShowGrid->setChecked(s.showGrid);
  // Without colour1, the colour, priceWithin and percentDiff keep their current values; without
  // colour2, the second colour and the high-low months do.
  if (!withColours) return;
  setFontColour(lblAvg1, fromRgb(s.average1Colour));
  chkPriceWithin->setChecked(s.priceWithin);
  spnPercentDiff->setValue(s.percentDiff);
  if (!withColour2) return;
  setFontColour(lblAvg2, fromRgb(s.average2Colour));
  spnHighLowMonths->setValue(s.highLowMonths);
}

FormSettings TForm1::currentSettings() const {
  FormSettings s;
  s.maximised = isMaximized() || (windowState() & Qt::WindowMaximized);
  s.average1 = spnAverage1->value();
  s.average2 = spnAverage2->value();
  s.crossing = spnCrossing->value();
  s.months = spnMonths->value();
  // frameGeometry includes the window frame, so width and height are the outer size.
  const QSize outer = frameGeometry().size();
  s.width = outer.width();
  s.height = outer.height();
  s.scope = lstPennies->currentIndex();
  s.rising = chkRising->isChecked();
  s.falling = chkFalling->isChecked();
  s.recentCrossing = chkRecentCrossing->isChecked();
  s.showGrid = chkShowGrid->isChecked();
  s.simple = optSimple->isChecked();
  s.highLow = spnHighLow->value();
  s.percentDiff = spnPercentDiff->value();
  s.priceWithin = chkPriceWithin->isChecked();
  s.average1Colour = toRgb(fontColour(lblAvg1));
  s.highLowMonths = spnHighLowMonths->value();
  s.average2Colour = toRgb(fontColour(lblAvg2));
  return s;
}

// All five keys are written every time, so the next restore finds the three it requires and both
// colours.
void TForm1::writeSettings() {
  const auto settings = openSettings();
  const FormSettings s = currentSettings();
  settings->setValue("defaults", packDefaults(s));
  settings->setValue("xy", packXy(s));
  settings->setValue("flags", packFlags(s));
  settings->setValue("colour1", packColour1(s));
  settings->setValue("colour2", packColour2(s));
  // sync pushes the values to storage before the settings object is destroyed.
  settings->sync();
}

}  // namespace tarnwick
