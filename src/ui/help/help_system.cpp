#include "ui/help/help_system.h"

#include <QFile>
#include <QTextBrowser>
#include <QWhatsThis>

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
QString topicPath(int context) { return QString(":/help/topics/%1.html").arg(context); }
}  // namespace

HelpSystem::HelpSystem(QWidget* owner) : owner_(owner) { registerHelpPages(); }

QString HelpSystem::topicHtml(int context) {
  registerHelpPages();
  QFile file(topicPath(context));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

void HelpSystem::showContents() { show("qrc:/help/contents.html"); }

void HelpSystem::showTopic(int context) { show("qrc" + topicPath(context)); }

void HelpSystem::showPopup(int context, const QPoint& globalPos) {
  const QString html = topicHtml(context);
  if (!html.isEmpty()) QWhatsThis::showText(globalPos, html, owner_);
}

// One help window for the whole run, raised again for every request.
void HelpSystem::show(const QString& page) {
  if (!window_) {
    window_ = new QTextBrowser(owner_);
    window_->setObjectName("HelpWindow");
    window_->setWindowFlag(Qt::Window);
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->setWindowTitle("Tarnwick Help");
    window_->setOpenLinks(true);
    window_->resize(520, 480);
  }
  window_->setSource(QUrl(page));
  window_->show();
  window_->raise();
  window_->activateWindow();
}

}  // namespace tarnwick
