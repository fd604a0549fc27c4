// The shares panel: the search box, the scope filter and the Shares list, through which
// every list and the portfolio table choose the share the document shows.
#pragma once

#include <QObject>
#include <string>

#include "core/settings/form_layout.h"
#include "core/settings/form_settings.h"
#include "ui/window_part.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace tarnwick {

class ListBox;
class MarketDocument;

class SharesPanel : public QObject {
  Q_OBJECT

 public:
  SharesPanel(QWidget* window, MarketDocument& document);

  // The one way every list and the portfolio choose the share to show: it is selected in
  // the Shares list when the list holds it.
  void updateRightControls(const std::string& name);
  // Selects the entry of that name, if the list holds it, and takes it as a click would.
  void chooseInList(const std::string& name);

  // A share may be dragged out of the Shares list while `allowed` answers true.
  void allowDrag(std::function<bool()> allowed);

  // The search box, for the window's Tab order: it comes between Revert and Help.
  QWidget* searchBox() const;

  void restoreSettings(const FormSettings& settings);
  void saveSettings(FormSettings& settings) const;
  void applyLayout(const FormLayout& layout);

 signals:
  // The user chose an entry of the Shares list (after the document shows it).
  void sharesListClicked();

 private:
  // Fills the Shares list with the market average and the shares in scope, and shows the
  // market average; the name of the share chosen last stays for the other lists. Done
  // whenever the shares of the store or the scope change.
  void fill();
  void showChosenShare();
  void edtSearchKeyDown();
  void scopeChanged();

  MarketDocument& document_;
  QLabel *lblSearch, *lblScope, *lblAllShares;
  QLineEdit* edtSearch;
  QComboBox* lstPennies;
  ListBox* lstAllShares;
};

}  // namespace tarnwick
