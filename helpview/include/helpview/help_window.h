// A program's help window: one HTML page per topic id, shipped beside the
// program in share/kestra-station/PROGRAM/help/. Every "&Help" button opens
// its topic here.
#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace helpview {

class THelpWindow : public QWidget {
  Q_OBJECT

 public:
  // program: the folder name of the program's pages ("viewer", "scanner").
  THelpWindow(const QString& title, const QString& program, QWidget* parent = nullptr);

  // Where a program's pages are, found from the running program's folder.
  static QString DefaultHelpFolder(const QString& program);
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

}  // namespace helpview
