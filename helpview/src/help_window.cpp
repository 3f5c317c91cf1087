/*
 * Builds a top-level window holding a single QTextBrowser that fills it, and points the browser at
 * a help folder derived from the running program's folder. ShowTopic turns a topic id into
 * "<id>.html" in that folder and loads that page, or shows a note in its place. Either way it then
 * shows and raises the window. PageText reads back whatever the browser currently shows.
 */
#include "helpview/help_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace helpview {

THelpWindow::THelpWindow(const QString& title, const QString& program, QWidget* parent)
    : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(title);
  browser_ = new QTextBrowser(this);
  browser_->setOpenLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  resize(640, 560);
  SetHelpFolder(DefaultHelpFolder(program));
}

QString THelpWindow::DefaultHelpFolder(const QString& program) {
  const QDir folder(QCoreApplication::applicationDirPath());
  // For a program in /opt/x/bin and program "viewer", this gives
  // /opt/x/share/kestra-station/viewer/help; cleanPath removes the "..".
  return QDir::cleanPath(folder.absoluteFilePath(QStringLiteral("../share/kestra-station/%1/help").arg(program)));
}

void THelpWindow::SetHelpFolder(const QString& folder) {
  folder_ = folder;
  browser_->setSearchPaths({folder_});
}

bool THelpWindow::ShowTopic(const QString& topicId) {
  topic_ = topicId;
  const QString page = QDir(folder_).absoluteFilePath(topicId + QStringLiteral(".html"));
  const bool found = QFileInfo::exists(page);
  if (found) {
    browser_->setSource(QUrl::fromLocalFile(page));
  } else {
    // Both texts are HTML-escaped, so a topic id or folder containing '<' or '&' shows as written.
    browser_->setHtml(QStringLiteral("<h2>Help</h2><p>No help page for the topic <b>%1</b> in %2.</p>")
                          .arg(topicId.toHtmlEscaped(), folder_.toHtmlEscaped()));
  }
  show();
  raise();
  return found;
}

QString THelpWindow::PageText() const { return browser_->toPlainText(); }

}  // namespace helpview
