/*
 * Asks for a split of one share, as a new-for-old ratio and the first day priced in the new units,
 * and builds a RecordedSplit from the controls whenever split() is called. The constructor lists
 * the eligible days newest first. describe runs after every change to a spin box or to the day,
 * setting the Adjust button and the explanation together. The ratio is reduced to lowest terms
 * before use.
 */
#include "ui/shares/split_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <numeric>

#include "core/store/price_text.h"
#include "ui/store_text.h"

namespace tarnwick {

namespace {

QSpinBox* shareCountBox(QWidget* parent, const char* name, int value) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  // A lower limit of 1 keeps both counts above zero for the gcd and the ratio.
  box->setRange(1, 1000000);
  box->setValue(value);
  return box;
}

}  // namespace

SplitDialog::SplitDialog(const PriceStore& store, const std::string& share, QWidget* parent)
    : QDialog(parent), share_(share) {
  setObjectName("SplitDialog");
  setWindowTitle("Adjust for a Split");
  auto* form = new QFormLayout(this);
  form->addRow("Share:", new QLabel(toQt(share).trimmed(), this));

  spnNewShares = shareCountBox(this, "spnNewShares", 1);
  spnOldShares = shareCountBox(this, "spnOldShares", 10);
  auto* ratio = new QHBoxLayout;
  ratio->addWidget(spnNewShares);
  auto* forLabel = new QLabel("new shares &for", this);
  forLabel->setBuddy(spnOldShares);
  ratio->addWidget(forLabel);
  ratio->addWidget(spnOldShares);
  ratio->addWidget(new QLabel("old", this));
  ratio->addStretch();
  auto* ratioLabel = new QLabel("&Ratio:", this);
  ratioLabel->setBuddy(spnNewShares);
  form->addRow(ratioLabel, ratio);

  cboFirstDay = new QComboBox(this);
  cboFirstDay->setObjectName("cboFirstDay");
  // findShare's result is dereferenced as it stands, so the share must be one the store holds.
  const auto prices = store.row(*findShare(store, share));
  bool earlierPrice = false;
  for (int day = 0; day < DayCount; ++day) {
    const MarketDate date = store.DayDates[std::size_t(day)];
    // A day is offered only when some earlier dated day had a price, and each one is inserted on
    // top, so the list runs newest first; with prices 0, 5, 6, 7 on days 0 to 3, days 3 and 2 are
    // listed.
    if (date != 0 && earlierPrice) cboFirstDay->insertItem(0, QString::fromStdString(marketDateText(date)), date);
    // Updating after the insert keeps a day's own price from making that day eligible.
    earlierPrice = earlierPrice || (date != 0 && prices[std::size_t(day)] != 0);
  }
  // Index 0 is the latest eligible day; an empty combo has no current entry, and split() then
  // reads a date of 0.
  cboFirstDay->setCurrentIndex(0);
  auto* dayLabel = new QLabel("First day in the new &units:", this);
  dayLabel->setBuddy(cboFirstDay);
  form->addRow(dayLabel, cboFirstDay);

  lblEffect = new QLabel(this);
  lblEffect->setObjectName("lblEffect");
  lblEffect->setWordWrap(true);
  form->addRow(lblEffect);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  btnAdjust = buttons->addButton("&Adjust", QDialogButtonBox::AcceptRole);
  btnAdjust->setObjectName("btnAdjust");
  btnAdjust->setDefault(true);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  for (QSpinBox* box : {spnNewShares, spnOldShares})
    connect(box, &QSpinBox::valueChanged, this, &SplitDialog::describe);
  connect(cboFirstDay, &QComboBox::currentIndexChanged, this, &SplitDialog::describe);
  describe();
}

RecordedSplit SplitDialog::split() const {
  const auto newShares = std::uint32_t(spnNewShares->value()), oldShares = std::uint32_t(spnOldShares->value());
  // 10 new for 20 old becomes 1 for 2; 10 for 10 becomes 1 for 1, which describe refuses.
  const std::uint32_t common = std::gcd(newShares, oldShares);
  return {MarketDate(cboFirstDay->currentData().toUInt()), share_, {newShares / common, oldShares / common}};
}

// What the split will do, or why it cannot be applied.
void SplitDialog::describe() {
  const RecordedSplit chosen = split();
  const bool usable = chosen.ratio.newShares != chosen.ratio.oldShares && cboFirstDay->count() > 0;
  btnAdjust->setEnabled(usable);
  if (cboFirstDay->count() == 0) {
    lblEffect->setText("The share has no price before its latest day: there is nothing to adjust.");
    return;
  }
  if (!usable) {
    lblEffect->setText("A ratio of one share for one changes nothing.");
    return;
  }
  // A holding's shares scale by the inverse factor while prices scale by the ratio's own factor,
  // so the two cancel.
  const SplitRatio inverse{chosen.ratio.oldShares, chosen.ratio.newShares};
  lblEffect->setText(toQt(splitRatioText(chosen.ratio) + ": every price before " + marketDateText(chosen.date) + " " +
                          priceFactorText(chosen.ratio) + "; each holding bought before then: shares " +
                          priceFactorText(inverse) + ", price paid " + priceFactorText(chosen.ratio) +
                          ", so its cost stays the same."));
}

}  // namespace tarnwick
