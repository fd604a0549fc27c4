// The window asks and tells through this seam, so that tests can script the answers
// instead of blocking on a modal box.
#pragma once

#include <QString>

class QWidget;

namespace tarnwick {

class MessageBoxes {
 public:
  enum class Answer { Yes, No, Cancel };
  virtual ~MessageBoxes() = default;
  // A confirmation box with Yes and No, and Cancel when `withCancel`; closing it is Cancel
  // (or No where there is no Cancel).
  virtual Answer confirm(QWidget* parent, const QString& text, bool withCancel = false) = 0;
  // An error box with an OK button.
  virtual void error(QWidget* parent, const QString& text) = 0;
  // An error box with a button that does `action` ("Price Service Settings...") and a
  // Close button; true when the user chose `action`.
  virtual bool errorOffering(QWidget* parent, const QString& text, const QString& action) = 0;
  // A warning box that offers a way on, `action` ("Open Read-Only"), or `otherwise`
  // ("Quit"), which Escape and closing the box choose; true when the user chose `action`.
  virtual bool offer(QWidget* parent, const QString& text, const QString& action, const QString& otherwise) = 0;
  // An information box with an OK button.
  virtual void inform(QWidget* parent, const QString& text) = 0;
  // A plain box with an OK button and no icon.
  virtual void tell(QWidget* parent, const QString& text) = 0;
};

// The real modal message boxes.
class QtMessageBoxes final : public MessageBoxes {
 public:
  Answer confirm(QWidget* parent, const QString& text, bool withCancel) override;
  void error(QWidget* parent, const QString& text) override;
  bool errorOffering(QWidget* parent, const QString& text, const QString& action) override;
  bool offer(QWidget* parent, const QString& text, const QString& action, const QString& otherwise) override;
  void inform(QWidget* parent, const QString& text) override;
  void tell(QWidget* parent, const QString& text) override;
};

}  // namespace tarnwick
