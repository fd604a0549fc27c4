#include "ui/widgets/page_control.h"

#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <algorithm>

namespace tarnwick {

namespace {

// The page sits this far inside the frame on every side, as a tab sheet does
// in the classic control.
constexpr int kPageInset = 4;

// Blank space above and below a caption within its tab.
constexpr int kCaptionVPad = 4;

// Blank space either side of a caption: about half a line, which is what the
// classic control leaves at the usual font sizes.
int captionHPad(const QFontMetrics& fm) { return std::max(4, fm.height() / 2); }

}  // namespace

PageControl::PageControl(QWidget* parent) : QWidget(parent), m_stack(new QStackedWidget(this)) {
  setMouseTracking(true);  // for hot-tracking
  // The tabs take the keyboard's focus by Tab, and the arrow keys then turn the pages;
  // Ctrl+Tab and Ctrl+PgDn (Ctrl+Shift+Tab and Ctrl+PgUp back) turn them from anywhere
  // in the window.
  setFocusPolicy(Qt::TabFocus);
  for (const auto& [keys, step] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                   {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                   {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                                   {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
                                   {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, step = step] { turnPage(step); });
  }
  // Moving from a tab straight onto a page never leaves this widget, so the
  // highlight is dropped when the pointer enters the page area instead.
  m_stack->installEventFilter(this);
  layoutTabs();
}

int PageControl::addPage(QWidget* page, const QString& caption) {
  m_tabs.append(Tab{caption, 0, QRect()});
  const int index = m_stack->addWidget(page);  // the first page becomes current
  followInTabOrder(page);
  layoutTabs();
  if (count() == 1) emit currentChanged(0);
  return index;
}

// A page joins the window's focus chain at its end, after whatever the window made
// before it; its controls move up behind the tabs, or behind the pages before it. Only
// the page shown is visible, so Tab passes over the others'. The parts of a compound
// control (a spin edit's text) move with it.
void PageControl::followInTabOrder(QWidget* page) {
  const auto insideControl = [page](const QWidget* w) {
    for (const QWidget* parent = w->parentWidget(); parent != page; parent = parent->parentWidget())
      if (parent->focusPolicy() != Qt::NoFocus) return true;
    return false;
  };
  QList<QWidget*> controls;
  for (QWidget* w = page->nextInFocusChain(); w != page && page->isAncestorOf(w); w = w->nextInFocusChain())
    if (w->focusPolicy() != Qt::NoFocus && !insideControl(w)) controls.append(w);
  for (QWidget* control : controls) {
    setTabOrder(m_lastInTabOrder, control);
    m_lastInTabOrder = control;
  }
}

QWidget* PageControl::page(int index) const { return m_stack->widget(index); }

int PageControl::currentIndex() const { return m_stack->currentIndex(); }

QWidget* PageControl::currentPage() const { return m_stack->currentWidget(); }

void PageControl::setCurrentIndex(int index) {
  if (index < 0 || index >= count() || index == currentIndex()) return;
  m_stack->setCurrentIndex(index);
  layoutTabs();  // the current tab's row moves next to the page
  if (underMouse()) setHotTab(tabAt(mapFromGlobal(QCursor::pos())));
  emit currentChanged(index);
}

int PageControl::tabAt(QPoint pos) const {
  for (int i = 0; i < count(); ++i)
    if (m_tabs[i].rect.contains(pos)) return i;
  return -1;
}

QRect PageControl::tabRect(int index) const { return index >= 0 && index < count() ? m_tabs[index].rect : QRect(); }

QString PageControl::tabText(int index) const {
  if (index < 0 || index >= count()) return {};
  // Mnemonic markers as Qt reads them: "&&" is an ampersand, a single "&"
  // only underlines the next character.
  const QString& caption = m_tabs[index].caption;
  QString shown;
  shown.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && ++i == caption.size()) break;
    shown.append(caption[i]);
  }
  return shown;
}

void PageControl::layoutTabs() {
  const QFontMetrics fm = fontMetrics();
  const int hPad = captionHPad(fm);
  const int stripWidth = std::max(1, width());
  m_rowHeight = fm.height() + 2 * kCaptionVPad;

  // Fill rows left to right; a tab too wide for the whole strip gets a row
  // of its own and is cut to the width.
  QList<int> widths(count());
  QList<QList<int>> rows;
  int used = 0;
  for (int i = 0; i < count(); ++i) {
    const int natural = fm.size(Qt::TextShowMnemonic, m_tabs[i].caption).width() + 2 * hPad;
    widths[i] = std::min(natural, stripWidth);
    if (rows.isEmpty() || (used + widths[i] > stripWidth && !rows.back().isEmpty())) {
      rows.emplaceBack();
      used = 0;
    }
    rows.back().append(i);
    used += widths[i];
  }
  m_rowCount = int(rows.size());

  // With several rows every row is stretched to the full width.
  for (int r = 0; r < m_rowCount; ++r) {
    const QList<int>& row = rows[r];
    int spare = 0;
    if (m_rowCount > 1) {
      spare = stripWidth;
      for (int i : row) spare -= widths[i];
    }
    const int n = int(row.size());
    int x = 0;
    for (int k = 0; k < n; ++k) {
      const int w = widths[row[k]] + spare / n + (k < spare % n ? 1 : 0);
      m_tabs[row[k]].row = r;
      m_tabs[row[k]].rect = QRect(x, 0, w, m_rowHeight);
      x += w;
    }
  }

  // The current tab's row lies against the page; the rest follow it upward
  // in cyclic order.
  const int current = currentIndex();
  const int front = current >= 0 ? m_tabs[current].row : 0;
  for (Tab& tab : m_tabs) {
    const int distance = (tab.row - front + m_rowCount) % m_rowCount;
    tab.rect.moveTop(stripHeight() - (distance + 1) * m_rowHeight);
  }

  m_stack->setGeometry(frameRect().adjusted(kPageInset, kPageInset, -kPageInset, -kPageInset));
  update();
}

QRect PageControl::frameRect() const {
  if (count() == 0) return rect();
  // The front row of tabs reaches over the frame's top edge, so that the
  // current tab opens onto its page.
  const int overlap = std::clamp(style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this), 0, 3);
  const int top = stripHeight() - overlap;
  return QRect(0, top, width(), height() - top);
}

QStyleOptionTab PageControl::tabOption(int index) const {
  const Tab& tab = m_tabs[index];
  const int current = currentIndex();

  QStyleOptionTab option;
  option.initFrom(this);
  option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
  if (index == current) option.state |= QStyle::State_Selected;
  if (index == m_hot) option.state |= QStyle::State_MouseOver;
  option.rect = tab.rect;
  option.shape = QTabBar::RoundedNorth;
  option.text = tab.caption;
  option.row = (stripHeight() - tab.rect.bottom() - 1) / std::max(1, m_rowHeight);

  const bool first = index == 0 || m_tabs[index - 1].row != tab.row;
  const bool last = index == count() - 1 || m_tabs[index + 1].row != tab.row;
  option.position = first && last ? QStyleOptionTab::OnlyOneTab
                    : first       ? QStyleOptionTab::Beginning
                    : last        ? QStyleOptionTab::End
                                  : QStyleOptionTab::Middle;
  option.selectedPosition = QStyleOptionTab::NotAdjacent;
  if (!last && index + 1 == current)
    option.selectedPosition = QStyleOptionTab::NextIsSelected;
  else if (!first && index - 1 == current)
    option.selectedPosition = QStyleOptionTab::PreviousIsSelected;

  // Hot-tracking: the caption under the mouse takes the link colour.
  if (index == m_hot) option.palette.setColor(QPalette::WindowText, option.palette.color(QPalette::Link));
  return option;
}

void PageControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyle* const st = style();
  const int current = currentIndex();

  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  frame.rect = frameRect();
  frame.shape = QTabBar::RoundedNorth;
  frame.lineWidth = st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  frame.tabBarSize = QSize(width(), stripHeight());
  frame.tabBarRect = QRect(0, 0, width(), stripHeight());
  frame.selectedTabRect = tabRect(current);
  st->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);

  // Back rows first, the current tab last so that it lies on top.
  QList<int> order(count());
  for (int i = 0; i < count(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if ((a == current) != (b == current)) return b == current;
    return m_tabs[a].rect.top() < m_tabs[b].rect.top();
  });

  for (int index : order) {
    const QStyleOptionTab option = tabOption(index);
    // Styles may paint a current tab well below its rect, relying on a
    // tab bar widget's edge to cut it off; the clip stands in for that.
    painter.setClipRect(option.rect);
    st->drawControl(QStyle::CE_TabBarTabShape, &option, &painter, this);

    // The caption is drawn here rather than by CE_TabBarTabLabel, whose
    // padding is the style's and could cut it; the tab was sized for it.
    QRect textRect = option.rect;
    if (index != current) textRect.translate(0, st->pixelMetric(QStyle::PM_TabBarTabShiftVertical, &option, this));
    int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
    if (!st->styleHint(QStyle::SH_UnderlineShortcut, &option, this)) flags |= Qt::TextHideMnemonic;
    st->drawItemText(&painter, textRect, flags, option.palette, option.state & QStyle::State_Enabled, option.text,
                     QPalette::WindowText);
    if (index == current && hasFocus()) {  // where the arrow keys act
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = textRect.adjusted(3, 3, -3, -2);
      st->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
  }
}

void PageControl::turnPage(int step) {
  if (count() > 0) setCurrentIndex((currentIndex() + step + count()) % count());
}

void PageControl::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      return turnPage(-1);
    case Qt::Key_Right:
    case Qt::Key_Down:
      return turnPage(1);
    case Qt::Key_Home:
      return setCurrentIndex(0);
    case Qt::Key_End:
      return setCurrentIndex(count() - 1);
    default:
      QWidget::keyPressEvent(event);
  }
}

void PageControl::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void PageControl::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void PageControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutTabs();
}

void PageControl::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) layoutTabs();
}

void PageControl::mousePressEvent(QMouseEvent* event) {
  const int index = event->button() == Qt::LeftButton ? tabAt(event->position().toPoint()) : -1;
  if (index < 0) {
    event->ignore();  // let the owner have it
    return;
  }
  setCurrentIndex(index);
  event->accept();
}

void PageControl::mouseMoveEvent(QMouseEvent* event) {
  setHotTab(tabAt(event->position().toPoint()));
  QWidget::mouseMoveEvent(event);
}

void PageControl::leaveEvent(QEvent* event) {
  setHotTab(-1);
  QWidget::leaveEvent(event);
}

bool PageControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_stack && event->type() == QEvent::Enter) setHotTab(-1);
  return QWidget::eventFilter(watched, event);
}

void PageControl::setHotTab(int index) {
  if (index == m_hot) return;
  m_hot = index;
  update();
}

}  // namespace tarnwick
