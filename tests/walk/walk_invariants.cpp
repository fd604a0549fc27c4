#include "walk_invariants.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <set>

#include "core/portfolio/portfolio_file.h"
#include "core/store/prices_file.h"
#include "ui/download/download_dialog.h"
#include "ui/store_text.h"
#include "ui/widgets/list_box.h"

namespace tarnwick::walk {

namespace {

using Check = std::optional<Broken>;

Broken broken(const char* rule, const QString& detail) { return {rule, detail}; }

// Every name a non-blank printable text padded with blanks, no two the same; the price
// matrix one row per name; the delisted slots a part of them.
Check storeIsSound(const PriceStore& store) {
  if (store.NameBlock.size() % NameWidth != 0) return broken("store names", "the name block is cut");
  if (store.PriceMatrix.size() != std::size_t(store.ShareCount()) * DayCount)
    return broken(
        "store rows",
        QString("%1 price rows for %2 names").arg(store.PriceMatrix.size() / DayCount).arg(store.ShareCount()));
  if (store.DelistedCount > store.ShareCount())
    return broken("delisted count", QString("%1 delisted of %2").arg(store.DelistedCount).arg(store.ShareCount()));
  std::set<std::string> names;
  for (int slot = 0; slot < store.ShareCount(); ++slot) {
    const std::string name = shareName(store, slot);
    const auto end = name.find_last_not_of(' ');
    const bool printable = std::all_of(name.begin(), name.end(), [](char c) { return (unsigned char)c >= 0x20; });
    const bool padded = end != std::string::npos && name.find(' ') >= end;  // blanks only after the text
    if (name[0] == ' ' || !printable || !padded)
      return broken("store names", "slot " + QString::number(slot) + " is \"" + toQt(name) + '"');
    if (!names.insert(name).second) return broken("store names", "\"" + toQt(name) + "\" twice");
  }
  return std::nullopt;
}

// The Delisted? list holds exactly the delisted names, and its caption counts them.
Check delistedListShowsTheStore(const MainWindow& form) {
  const PriceStore& store = form.document().store();
  QStringList expected, shown;
  for (int slot = 0; slot < store.DelistedCount; ++slot) expected << toQt(shareName(store, slot));
  const auto* list = control<ListBox>(form, "lstDelisted");
  for (int row = 0; row < list->count(); ++row) shown << list->item(row)->text();
  expected.sort();
  shown.sort();
  if (shown != expected)
    return broken("Delisted? list", QString("lists %1 entries for %2 delisted shares (%3)")
                                        .arg(shown.size())
                                        .arg(expected.size())
                                        .arg(shown.mid(0, 5).join(", ")));
  const QString caption = control<QLabel>(form, "lblDelisted")->text();
  if (caption != QString("Delisted? (%1)").arg(store.DelistedCount))
    return broken("Delisted? caption", QString("\"%1\" with %2 delisted").arg(caption).arg(store.DelistedCount));
  return std::nullopt;
}

// The portfolio table shows the holdings of the document, each entered cell as it is held,
// with the empty row last.
Check portfolioTableShowsTheHoldings(const MainWindow& form) {
  const auto& holdings = form.document().portfolio().holdings;
  const auto* table = control<QTableWidget>(form, "grdPortfolio");
  if (table->rowCount() != int(holdings.size()) + 1)
    return broken("portfolio table", QString("%1 rows for %2 holdings").arg(table->rowCount()).arg(holdings.size()));
  for (int row = 0; row < int(holdings.size()); ++row)
    for (int column : {NameColumn, PricePaidColumn, PurchaseDateColumn, SharesColumn}) {
      const QTableWidgetItem* item = table->item(row, column);
      const QString held = toQt(holdings[std::size_t(row)][std::size_t(column)]);
      if (!item || item->text() != held)
        return broken("portfolio table", QString("cell (%1, %2) shows \"%3\" for \"%4\"")
                                             .arg(row)
                                             .arg(column)
                                             .arg(item ? item->text() : QString(), held));
    }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> fileBytes(const World& world, const std::string& file) {
  return readWholeFile(world.folder().path() / file);
}

// Each file on disk is a whole generation that its loader reads: tarnwick.dat always, the
// others when they are there.
Check filesLoad(const World& world) {
  const auto& folder = world.folder().path();
  if (!loadPricesFile(folder, "dat")) return broken("files load", "tarnwick.dat does not load");
  if (fileBytes(world, "tarnwick.bak") && !loadPricesFile(folder, "bak"))
    return broken("files load", "tarnwick.bak does not load");
  for (const char* extension : {".dat", ".bak"})
    for (int number : {1, 2}) {
      const std::string portfolio = portfolioBaseName(number) + extension;
      if (const auto bytes = fileBytes(world, portfolio); bytes && !parsePortfolioFile(*bytes))
        return broken("files load", QString::fromStdString(portfolio) + " does not load");
    }
  return std::nullopt;
}

// The holdings as their file would hold them, in a fixed order: a row's texts read back
// through the file's encoding, so "150p" and "150" are the same price.
std::optional<std::vector<PortfolioRow>> savedForm(const std::vector<PortfolioRow>& rows, const PriceStore& store) {
  const PortfolioEncoding encoded = encodePortfolioFile(PortfolioColumnMap(), rows);
  if (!encoded.ok()) return std::nullopt;
  auto decoded = decodePortfolioFile(encoded.bytes, store);
  if (!decoded || decoded->dropped != 0) return std::nullopt;
  std::sort(decoded->rows.begin(), decoded->rows.end());
  return decoded->rows;
}

// With nothing unsaved the document is what its files load. (A change undone by hand
// stays a change, so the other way round is not asked; a new order of the holdings alone
// is no change either.)
Check unsavedFlagsTellTheTruth(const World& world) {
  const MarketDocument& document = world.form().document();
  const auto& folder = world.folder().path();
  if (!document.pricesUnsaved() && loadPricesFile(folder, "dat") != document.store())
    return broken("prices unsaved", "the prices differ from tarnwick.dat, yet nothing is unsaved");
  const Portfolio& portfolio = document.portfolio();
  const auto shown = savedForm(portfolio.holdings, document.store());
  if (!shown) return broken("holdings savable", "a holding is no share of the store or does not encode");
  if (portfolio.unsaved) return std::nullopt;
  const PortfolioLoad load = loadPortfolio(folder, portfolioBaseName(portfolio.number), document.store());
  auto onDisk = load.portfolio.rows;
  std::sort(onDisk.begin(), onDisk.end());
  if (*shown != onDisk || load.portfolio.columns != portfolio.columns)
    return broken("portfolio unsaved",
                  QString("portfolio %1 (%2 holdings) differs from its file (%3), yet is not unsaved")
                      .arg(portfolio.number)
                      .arg(shown->size())
                      .arg(onDisk.size()));
  return std::nullopt;
}

Check saveButtonShowsUnsaved(const MainWindow& form) {
  const bool enabled = control<QPushButton>(form, "btnSave")->isEnabled();
  if (enabled != form.document().unsaved())
    return broken("Save button",
                  QString("Save is %1 while %2 is unsaved")
                      .arg(enabled ? "enabled" : "disabled", form.document().unsaved() ? "something" : "nothing"));
  return std::nullopt;
}

// Once an action is over no dialog, box or menu stays up; the help window and a help
// pop-up may.
Check noDialogLeftOver(const MainWindow& form) {
  if (form.findChild<DownloadDialog*>()) return broken("dialog left over", "the download dialog outlived its download");
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible() || top == &form || top == form.help().window()) continue;
    if (top->inherits("QWhatsThat") || top->inherits("QTipLabel")) continue;
    return broken("dialog left over",
                  QString("%1 \"%2\" is still up").arg(top->metaObject()->className(), top->objectName()));
  }
  return std::nullopt;
}

}  // namespace

std::optional<Broken> brokenRule(World& world) {
  if (auto noticed = world.takeNoticed()) return noticed;
  if (!world.started()) return Broken{"window starts", "the window did not start on the files left"};
  const MainWindow& form = world.form();
  for (const Check& check :
       {storeIsSound(form.document().store()), delistedListShowsTheStore(form), portfolioTableShowsTheHoldings(form),
        filesLoad(world), unsavedFlagsTellTheTruth(world), saveButtonShowsUnsaved(form), noDialogLeftOver(form)})
    if (check) return check;
  return std::nullopt;
}

}  // namespace tarnwick::walk
