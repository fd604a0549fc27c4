#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

class QStackedWidget;
class QStyleOptionTab;

namespace tarnwick {

// A tabbed page control whose tabs wrap onto further rows when they do not
// fit the width, as the classic Windows control does with multi-line tabs.
// Rows are filled left to right in page order and stretched to the full
// width once there is more than one; the row holding the current tab is
// always the one next to the page, the others keep their cyclic order above
// it. The tab under the mouse is hot-tracked.
//
// The owner positions the control with setGeometry(); the tab rows and the
// page area follow every resize. Mouse presses that do not land on a tab
// (an empty part of the tab strip, the frame, a page's background) are left
// unaccepted so that they reach the owner by the usual propagation.
class PageControl : public QWidget {
  Q_OBJECT

 public:
  explicit PageControl(QWidget* parent = nullptr);

  // Takes ownership of page. A "&&" in caption stands for a literal "&".
  // The first page added becomes current. Tab goes from the tabs into the
  // page shown: the page's controls follow the tabs, and the pages added
  // before, in the Tab order, in the order the page made them.
  int addPage(QWidget* page, const QString& caption);

  int count() const { return int(m_tabs.size()); }
  QWidget* page(int index) const;
  int currentIndex() const;
  QWidget* currentPage() const;

  int tabAt(QPoint pos) const;
  QRect tabRect(int index) const;
  // The caption as it reads on the tab ("Risers && Fallers" reads
  // "Risers & Fallers").
  QString tabText(int index) const;
  int rowCount() const { return m_rowCount; }

 public slots:
  void setCurrentIndex(int index);

 signals:
  // Any change of the current page: a click, setCurrentIndex(), or the
  // first page being added.
  void currentChanged(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The page `step` pages on, turning round at either end.
  void turnPage(int step);
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Tab {
    QString caption;
    int row = 0;  // in page order: row 0 holds the first tabs
    QRect rect;
  };

  void layoutTabs();
  void followInTabOrder(QWidget* page);
  int stripHeight() const { return m_rowCount * m_rowHeight; }
  QRect frameRect() const;
  QStyleOptionTab tabOption(int index) const;
  void setHotTab(int index);

  QStackedWidget* m_stack = nullptr;
  QList<Tab> m_tabs;
  int m_rowCount = 0;
  int m_rowHeight = 0;
  int m_hot = -1;
  QWidget* m_lastInTabOrder = this;  // the last control of the pages, or the tabs
};

}  // namespace tarnwick
