// The help file, compiled into the program: the contents and the topics in a help
// window, and a topic as a small pop-up beside the pointer. A link in a pop-up opens its
// page in the help window; Escape closes the help window.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTextBrowser>
class QWidget;

namespace tarnwick {

class HelpSystem : public QObject {
  Q_OBJECT

 public:
  explicit HelpSystem(QWidget* owner);
  void showContents();
  // A topic by its help context number, in the help window.
  void showTopic(int context);
  // A topic by its help context number, as a pop-up at a point of the screen.
  void showPopup(int context, const QPoint& globalPos);
  // The text of a topic; empty when there is none.
  static QString topicHtml(int context);
  QTextBrowser* window() const { return window_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show(const QUrl& page);
  QWidget* owner_;
  QPointer<QTextBrowser> window_;
};

}  // namespace tarnwick
