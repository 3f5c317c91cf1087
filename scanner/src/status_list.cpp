/*
 * Keeps a list of task rows, each holding a caption, information, time left, status text and
 * status image. Every setter acts only on the most recently added row and then calls the optional
 * ProcessMessages callback so the display can refresh. With no rows the setters change nothing but
 * still fire the callback.
 */
#include "scanner/status_list.h"

namespace scanner {

std::string_view StatusText(TaskStatus status) {
  switch (status) {
    case TaskStatus::Executing:
      return "Executing";
    case TaskStatus::Stopped:
      return "Stopped";
    case TaskStatus::Completed:
      return "Completed";
    case TaskStatus::Skipped:
      return "Skipped";
    case TaskStatus::Failed:
      return "Failed";
  }
  return "";
}

void TStatusList::AddTask(std::string_view caption, TaskStatus status) {
  rows_.push_back({std::string(caption), "", "", std::string(StatusText(status)), status});
  Changed();
}

void TStatusList::SetInformation(std::string_view text) {
  if (StatusRow* row = Last()) row->information = text;
  Changed();
}

void TStatusList::SetTimeLeft(std::string_view text) {
  if (StatusRow* row = Last()) row->timeLeft = text;
  Changed();
}

void TStatusList::SetProgress(std::string_view text) {
  // Progress text replaces the shown status text but leaves the status image as it was.
  if (StatusRow* row = Last()) row->status = text;
  Changed();
}

void TStatusList::SetStatus(TaskStatus status) {
  if (StatusRow* row = Last()) {
    row->image = status;
    row->status = StatusText(status);
  }
  Changed();
}

void TStatusList::Changed() {
  if (ProcessMessages) ProcessMessages();
}

}  // namespace scanner
