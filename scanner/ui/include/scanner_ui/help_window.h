// The scanner's help window: one HTML page per topic id, shipped beside
// the program in share/kestra-station/scanner/help/.
#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace scanner_ui {

class THelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit THelpWindow(QWidget* parent = nullptr);

  // Where the pages are, found from the program's folder.
  static QString DefaultHelpFolder();
  void SetHelpFolder(const QString& folder);

  // Shows and raises the window with the topic's page; a topic without a
  // page shows a note naming it. False when the topic has no page.
  bool ShowTopic(const QString& topicId);
  QString CurrentTopic() const { return topic_; }
  QString PageText() const;

 private:
  QTextBrowser* browser_;
  QString folder_;
  QString topic_;
};

}  // namespace scanner_ui
