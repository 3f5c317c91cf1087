#pragma once

#include <QStringList>
#include <deque>

#include "viewer_ui/operator_dialogs.h"

namespace viewer_ui::testing {

// Answers file dialogs from a queue and warnings with warningAnswer, and
// keeps every message shown.
class ScriptedDialogs final : public OperatorDialogs {
 public:
  void Information(const QString& text) override { informations.push_back(text); }
  void Error(const QString& text) override { errors.push_back(text); }
  bool WarningYesNo(const QString& text) override {
    warnings.push_back(text);
    return warningAnswer;
  }
  std::optional<QString> OpenFileName(const QString&, const QString& folder, const QString&) override {
    askedFolders.push_back(folder);
    return Next();
  }
  std::optional<QString> SaveFileName(const QString&, const QString&, const QString&) override { return Next(); }

  std::deque<QString> fileAnswers;
  QStringList informations;
  QStringList errors;
  QStringList warnings;
  bool warningAnswer = true;
  QStringList askedFolders;

 private:
  // Answers are used once each, front first; once the queue is empty, both file dialogs return
  // nullopt.
  std::optional<QString> Next() {
    if (fileAnswers.empty()) return std::nullopt;
    QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
  }
};

}  // namespace viewer_ui::testing
