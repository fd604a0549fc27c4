#include "ui/help/help_system.h"

#include <QEvent>
#include <QFile>
#include <QShortcut>
#include <QTextBrowser>
#include <QWhatsThis>
#include <QWhatsThisClickedEvent>

// The help pages are a resource of the window library; a static library's resources are
// registered by hand, once, before the first page is read.
static void registerHelpPages() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(help);
    return true;
  }();
  (void)registered;
}

namespace tarnwick {

namespace {
const QString TopicsFolder = "qrc:/help/topics/";
QString topicPath(int context) { return QString(":/help/topics/%1.html").arg(context); }
}  // namespace

// A pop-up tells its owner of a clicked link; the owner's events pass through here.
HelpSystem::HelpSystem(QWidget* owner) : owner_(owner) {
  registerHelpPages();
  owner_->installEventFilter(this);
}

QString HelpSystem::topicHtml(int context) {
  registerHelpPages();
  QFile file(topicPath(context));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

void HelpSystem::showContents() { show(QUrl("qrc:/help/contents.html")); }

void HelpSystem::showTopic(int context) { show(QUrl("qrc" + topicPath(context))); }

void HelpSystem::showPopup(int context, const QPoint& globalPos) {
  const QString html = topicHtml(context);
  if (!html.isEmpty()) QWhatsThis::showText(globalPos, html, owner_);
}

// A link clicked in a pop-up ("Back to the contents") opens its page in the help window,
// read as the topic pages' links are, and the pop-up closes.
bool HelpSystem::eventFilter(QObject* watched, QEvent* event) {
  if (watched != owner_ || event->type() != QEvent::WhatsThisClicked) return false;
  show(QUrl(TopicsFolder).resolved(QUrl(static_cast<QWhatsThisClickedEvent*>(event)->href())));
  QWhatsThis::hideText();
  return true;
}

// One help window for the whole run, raised again for every request.
void HelpSystem::show(const QUrl& page) {
  if (!window_) {
    window_ = new QTextBrowser(owner_);
    window_->setObjectName("HelpWindow");
    window_->setWindowFlag(Qt::Window);
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->setWindowTitle("Tarnwick Help");
    window_->setOpenLinks(true);
    window_->resize(520, 480);
    // It opens over the middle of the window it helps with, not in a corner of the screen.
    window_->move(owner_->frameGeometry().center() - QPoint(260, 240));
    connect(new QShortcut(Qt::Key_Escape, window_), &QShortcut::activated, window_, &QWidget::close);
  }
  window_->setSource(page);
  window_->show();
  window_->raise();
  window_->activateWindow();
}

}  // namespace tarnwick
