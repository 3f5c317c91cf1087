#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace viewer_ui {

// The help window: one HTML page per topic id, shipped beside the program
// in share/kestra-station/viewer/help/. Every "&Help" button opens its
// topic here.
class THelpBrowser : public QWidget {
  Q_OBJECT

 public:
  explicit THelpBrowser(QWidget* parent = nullptr);

  // Where the pages are; the default is found from the program's folder.
  static QString DefaultHelpFolder();
  void SetHelpFolder(const QString& folder);
  QString HelpFolder() const { return folder_; }

  // Shows and raises the window with the topic's page; a topic without a
  // page shows the contents page with a note naming the topic.
  // Returns false when the topic has no page.
  bool ShowTopic(const QString& topicId);
  QString CurrentTopic() const { return topic_; }
  QString PageText() const;

 private:
  QTextBrowser* browser_;
  QString folder_;
  QString topic_;
};

}  // namespace viewer_ui
