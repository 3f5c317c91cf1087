// The task list of the main window: one row per step of the start-up or of
// a run, with the columns "Task", "Information", "Time left" and "Status".
// The rows live here; a window shows them through a StatusListView, and a
// headless run reads them directly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace scanner {

enum class TaskStatus : std::uint8_t { Executing = 0, Stopped = 1, Completed = 2, Skipped = 3, Failed = 4 };

// "Executing", "Stopped", "Completed", "Skipped" or "Failed".
std::string_view StatusText(TaskStatus status);

struct StatusRow {
  std::string task;
  std::string information;
  std::string timeLeft;
  std::string status;  // the status text, or a progress text written over it
  TaskStatus image = TaskStatus::Executing;
  bool operator==(const StatusRow&) const = default;
};

class TStatusList {
 public:
  // Called after every change except Clear: the window repaints the rows
  // and lets pending commands in (a Stop during a run arrives this way), so
  // callers must expect user commands to run inside these calls.
  std::function<void()> ProcessMessages;

  void AddTask(std::string_view caption, TaskStatus status);
  // On the last row; nothing when there is none.
  void SetInformation(std::string_view text);
  void SetTimeLeft(std::string_view text);
  void SetProgress(std::string_view text);
  void SetStatus(TaskStatus status);
  void Clear() { rows_.clear(); }

  const std::vector<StatusRow>& Rows() const { return rows_; }

 private:
  StatusRow* Last() { return rows_.empty() ? nullptr : &rows_.back(); }
  void Changed();

  std::vector<StatusRow> rows_;
};

}  // namespace scanner
