// What every sheet of the page control is: a page that owns its controls, builds its
// lists from the document whenever the document says they changed, keeps the shown share
// selected in them, and keeps its slice of the settings and of the resize rules.
#pragma once

#include <QWidget>
#include <string>

#include "core/settings/form_layout.h"
#include "core/settings/form_settings.h"
#include "ui/window_part.h"

namespace tarnwick {

class ListBox;
class MarketDocument;

class Sheet : public QWidget {
  Q_OBJECT

 public:
  Sheet(const char* name, int helpContext, MarketDocument& document, const PartServices& services);

  // Rebuilds the sheet's lists from the document, keeping the shown share selected.
  virtual void refresh() {}
  // Selects the shown share in the sheet's lists, where they hold it.
  virtual void autoSelect() {}
  // The sheet has come into view.
  virtual void sheetShown() { autoSelect(); }

  // The sheet's controls as the settings hold them. The colour values come last in the
  // settings and may be missing; what the sheet keeps there is restored only with them.
  virtual void restoreSettings(const FormSettings&, bool /*withColour1*/, bool /*withColour2*/) {}
  virtual void saveSettings(FormSettings&) const {}
  // The stretching controls follow the window's size.
  virtual void applyLayout(const FormLayout&) {}

 signals:
  // The user chose a share in one of the sheet's lists (or its table).
  void shareChosen(const std::string& name);

 protected:
  // What the document announced: the lists follow the prices and the scope, the
  // controls that depend on it the share shown. A sheet adds what else it shows.
  virtual void documentChanged(DocumentChanges changes);
  // The share shown has changed; the sheet's controls that depend on it follow.
  virtual void shownShareChanged() {}
  const ShownShare& shown() const { return document_.shown(); }
  // An entry of `list` chosen by the user: its twin list on the sheet loses its
  // selection, and the share whose name opens the entry is shown.
  void shareClicked(ListBox* list, ListBox* twin);
  // A caption over its list.
  struct CaptionedList {
    QWidget* caption;
    ListBox* list;
  };
  // Two captioned lists side by side share the sheet's width: the left one stays put and
  // widens, the right one moves along and widens as much.
  static void placeListPair(const CaptionedList& left, const CaptionedList& right, const FormLayout& layout);

  MarketDocument& document_;
  PartServices services_;
};

}  // namespace tarnwick
