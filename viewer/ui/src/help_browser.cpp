/*
 * Shows HTML help pages in their own top-level window. The constructor builds a text browser and
 * points it at a help folder beside the program. ShowTopic loads <topic>.html from that folder;
 * when the file is absent it shows a short notice with the topic and folder HTML-escaped.
 */
#include "viewer_ui/help_browser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace viewer_ui {

THelpBrowser::THelpBrowser(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("Viewer Help"));
  browser_ = new QTextBrowser(this);
  browser_->setOpenLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  resize(640, 560);
  SetHelpFolder(DefaultHelpFolder());
}

// The folder is found relative to the executable's folder. With the program in /opt/app/bin the
// result is /opt/app/share/ followed by the rest of the relative path, once cleanPath has folded
// the '..'.
QString THelpBrowser::DefaultHelpFolder() {
  const QDir program(QCoreApplication::applicationDirPath());
  return QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../share/kestra-station/viewer/help")));
}

void THelpBrowser::SetHelpFolder(const QString& folder) {
  folder_ = folder;
  browser_->setSearchPaths({folder_});
}

bool THelpBrowser::ShowTopic(const QString& topicId) {
  topic_ = topicId;
  const QString page = QDir(folder_).absoluteFilePath(topicId + QStringLiteral(".html"));
  const bool found = QFileInfo::exists(page);
  if (found) {
    browser_->setSource(QUrl::fromLocalFile(page));
  } else {
    browser_->setHtml(QStringLiteral("<h2>Help</h2><p>No help page for the topic <b>%1</b> in %2.</p>")
                          .arg(topicId.toHtmlEscaped(), folder_.toHtmlEscaped()));
  }
  show();
  raise();
  return found;
}

QString THelpBrowser::PageText() const { return browser_->toPlainText(); }

}  // namespace viewer_ui
